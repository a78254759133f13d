#pragma once

#include <string>

namespace quillon {

// Windows-1252 plays the role of the system's ANSI code page. Program texts are
// UTF-8; the text files the program exchanges with the word processor and
// the speech engine (extracted text, chunks, the join file) hold one
// Windows-1252 byte per character.

// UTF-8 to Windows-1252. A character the code page cannot represent becomes "?".
std::string ToAnsi(const std::string& utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined map to
// the control characters of the same value, so every byte survives a round trip.
std::string FromAnsi(const std::string& ansi);

// The Unicode code point of an ANSI byte.
char32_t AnsiToCodePoint(unsigned char byte);

// The ANSI byte of a code point, or -1 when the code page has none.
int CodePointToAnsi(char32_t codePoint);

// Decodes UTF-8 into code points (malformed bytes give U+FFFD).
std::u32string DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::u32string& text);
std::string EncodeUtf8(char32_t codePoint);

}  // namespace quillon
