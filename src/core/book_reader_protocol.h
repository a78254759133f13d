#pragma once

// How the converter and the book reader, quillon-read, speak to each other, so
// that no untrusted book or document is ever parsed in the converter's own
// process:
//   quillon-read --text TEXT_OUT --headings HEADINGS_OUT [--notes NOTES_OUT]
//                [--language LANGUAGE_OUT] BOOK
//   quillon-read --word-texts SAVED.odt...
// TEXT_OUT: a UTF-8 byte-order mark, then a line per paragraph, heading or item.
// HEADINGS_OUT: "<line>\t<title>\n" per heading (the line in TEXT_OUT's text,
// from 0; see text_side_files.h).
// NOTES_OUT: what could not be read as it stands, a line each.
// LANGUAGE_OUT: the language the book declares ("en-US"), or an empty line.
// --word-texts: each OpenDocument text the word processor saved, read as a
// BOOK into SAVED.txt with the others beside it (SAVED.txt.headings, .notes,
// .language); one that cannot be read gets a line "<number from 1>: <reason>".
namespace quillon {

inline constexpr const char* kBookReaderName = "quillon-read";

// Its exit statuses besides 0.
inline constexpr int kReaderFailed = 1;  // the reason is the last line on standard error
inline constexpr int kReaderUsage = 2;   // the arguments were wrong

}  // namespace quillon
