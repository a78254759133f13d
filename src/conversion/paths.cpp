/*
 * Formats chunk numbers padded with zeros to three digits, as "007" for 7.
 */
#include "conversion/paths.h"

#include <cstdio>

namespace quillon {

std::string ChunkNumber(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", number);
    return buffer;
}

}  // namespace quillon
