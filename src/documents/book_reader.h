#pragma once

#include <string>

#include "core/book_reader_protocol.h"

namespace quillon {

// Where the book reader (core/book_reader_protocol.h) is, found as the speech worker is (see
// PackageProgram).
std::string BookReaderProgram();
void SetBookReaderForTesting(const std::string& path);

}  // namespace quillon
