#pragma once

#include <string>

#include "core/book_reader_protocol.h"

namespace quillon {

// Where the book reader (core/book_reader_protocol.h) is, found as the speech worker is (see
// PackageProgram).
std::string BookReaderProgram();
// For a test: another reader in its place; gives back the one it replaces.
std::string SetBookReaderForTesting(const std::string& path);

}  // namespace quillon
