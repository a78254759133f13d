#include "conversion/paths.h"

#include <cstdio>

#include "system/environment.h"

namespace quillon {

std::string ChunkNumber(int number) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%03d", number);
    return buffer;
}

std::string TempPath(const std::string& name) {
    return CurrentRunFolder() + "/" + name;
}

}  // namespace quillon
