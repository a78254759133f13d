/*
 * Splits and reshapes path and file-name text by plain string search; no call touches the file
 * system.
 */
#include "core/path_names.h"

#include <cstdio>

namespace quillon {

std::string FileNameOf(const std::string& path, char separator) {
    const auto at = path.rfind(separator);
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string FolderOf(const std::string& path, char separator) {
    const auto at = path.rfind(separator);
    return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

std::string RemoveExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    // A dot at index 0 keeps a hidden name whole: ".docx" stays, while "a.b" gives "a".
    if (name.empty() || dot == std::string::npos || dot < 1) return name;
    return name.substr(0, dot);
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string ChunkNumber(int number) {
    char buffer[16];
    // Pads to at least three digits: 7 gives "007", and 1234 stays "1234".
    std::snprintf(buffer, sizeof buffer, "%03d", number);
    return buffer;
}

}  // namespace quillon
