#pragma once

#include <string>

#include "core/path_names.h"

namespace quillon {

// Chunk number formatted with "000": at least three digits.
std::string ChunkNumber(int number);

}  // namespace quillon
