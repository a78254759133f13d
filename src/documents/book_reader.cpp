#include "documents/book_reader.h"

#include "system/programs.h"

namespace quillon {

namespace {

std::string g_readerOverride;

}  // namespace

std::string BookReaderProgram() {
    if (!g_readerOverride.empty()) return g_readerOverride;
    return PackageProgram(kBookReaderName);
}

void SetBookReaderForTesting(const std::string& path) {
    g_readerOverride = path;
}

}  // namespace quillon
