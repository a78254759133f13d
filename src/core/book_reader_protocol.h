#pragma once

// How the converter and the book reader, quillon-read, speak to each other, so
// that no untrusted book or document is ever parsed in the converter's own
// process:
//   quillon-read --text TEXT_OUT --headings HEADINGS_OUT [--notes NOTES_OUT] BOOK
//   quillon-read --headings HEADINGS_OUT [--notes NOTES_OUT] DOCUMENT
//   quillon-read --headings-folder FOLDER DOCUMENT...
// TEXT_OUT: a UTF-8 byte-order mark, then a line per paragraph, heading or item.
// HEADINGS_OUT: "<line>\t<title>\n" per heading (the line in TEXT_OUT's text,
// from 0), or "-\t<title>\n" for a document's headings (see headings_list.h).
// NOTES_OUT: what could not be read as it stands, a line each.
namespace quillon {

inline constexpr const char* kBookReaderName = "quillon-read";

// Its exit statuses besides 0.
inline constexpr int kReaderFailed = 1;  // the reason is the last line on standard error
inline constexpr int kReaderUsage = 2;   // the arguments were wrong

}  // namespace quillon
