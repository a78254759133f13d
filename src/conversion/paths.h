#pragma once

#include <string>

#include "core/path_names.h"

namespace quillon {

// Chunk number formatted with "000": at least three digits.
std::string ChunkNumber(int number);

// "<run folder>/<name>" for the fixed temporary names: each run keeps them in
// its own folder.
std::string TempPath(const std::string& name);

}  // namespace quillon
