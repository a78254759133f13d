#pragma once

#include <set>
#include <string>
#include <vector>

#include "conversion/batch_types.h"

// Leaving out the documents whose MP3 is already there and newer than they are.
namespace quillon {

// Each document's MP3 path in a batch of these documents: the second and later
// documents of one MP3 name get " (2)", " (3)", ...
std::vector<std::string> BatchOutputPaths(const std::vector<std::string>& documents,
                                          const BatchSettings& settings);

// The positions of the documents whose MP3s (`named`, as the batch names them)
// are up to date. Documents that share an MP3 name are numbered in batch order,
// so a group sharing a name is left out whole or not at all: otherwise a
// converted one would take the name of an MP3 left out and overwrite it.
std::set<size_t> UpToDateDocuments(const std::vector<std::string>& documents,
                                   const BatchSettings& settings,
                                   const std::vector<std::string>& named);

}  // namespace quillon
