#include "documents/book_reader.h"

#include "system/programs.h"

#include <utility>

namespace quillon {

namespace {

std::string g_readerOverride;

}  // namespace

std::string BookReaderProgram() {
    if (!g_readerOverride.empty()) return g_readerOverride;
    return PackageProgram(kBookReaderName);
}

std::string SetBookReaderForTesting(const std::string& path) {
    return std::exchange(g_readerOverride, path);
}

}  // namespace quillon
