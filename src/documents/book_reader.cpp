/*
 * Finds the book reader's program: the test override when one is set, otherwise the packaged
 * program.
 */
#include "documents/book_reader.h"

#include <utility>

#include "system/programs.h"

namespace quillon {

namespace {

std::string g_readerOverride;

}  // namespace

std::string BookReaderProgram() {
    if (!g_readerOverride.empty()) return g_readerOverride;
    return PackageProgram(kBookReaderName);
}

std::string SetBookReaderForTesting(const std::string& path) {
    // The previous override is returned so a test can put it back; an empty path restores the
    // packaged lookup.
    return std::exchange(g_readerOverride, path);
}

}  // namespace quillon
