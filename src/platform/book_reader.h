#pragma once

#include <string>

namespace quillon {

// The program that reads EPUB and PDF books and word-processor headings, so
// that no such untrusted file is ever parsed in the converter's own process:
//   quillon-read --text TEXT_OUT --headings HEADINGS_OUT BOOK     (.epub, .pdf)
//   quillon-read --headings HEADINGS_OUT DOCUMENT                 (.docx, .odt, ...)
// TEXT_OUT: a UTF-8 byte-order mark, then a line per paragraph, heading or item.
// HEADINGS_OUT: "<line>\t<title>\n" per heading (the line in TEXT_OUT's text,
// from 0), or "-\t<title>\n" for a document's headings.
inline constexpr const char* kBookReaderName = "quillon-read";

// Its exit statuses besides 0.
inline constexpr int kReaderFailed = 1;  // the reason is the last line on standard error
inline constexpr int kReaderUsage = 2;   // the arguments were wrong

// Where the reader is, found as the speech worker is (see PackageProgram).
std::string BookReaderProgram();
void SetBookReaderForTesting(const std::string& path);

}  // namespace quillon
