#pragma once

#include <set>
#include <string>

#include "conversion/batch_types.h"

// Where each document's MP3 goes and what it is called.
namespace quillon {

// The MP3 path of a document under the settings' output place.
std::string OutputPathFor(const std::string& documentPath, const BatchSettings& settings);

// The output path, or when an earlier document of the batch claimed it, the
// same with " (2)", " (3)", ... before the extension. The result is claimed.
// Names are compared without regard to case, as folders that ignore case do;
// a name that is not UTF-8 by its bytes.
std::string ClaimOutputPath(const std::string& path, std::set<std::string>& claimed);

}  // namespace quillon
