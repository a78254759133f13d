#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// ASCII letters in lower case; every other byte unchanged.
char LowerAscii(char c);
std::string LowerAscii(std::string text);

// The text with its control characters written out, so a path prints as one
// line that says what it holds: "\n", "\r", "\t", "\xHH" for the other C0 and
// C1 controls and DEL, and "\\" for a backslash, so the escapes read one way.
std::string EscapeControls(const std::string& text);

// True when every byte belongs to a well-formed UTF-8 character (no overlong
// forms, no surrogates, nothing past U+10FFFF). File names need not be.
bool IsValidUtf8(std::string_view text);

// The parts of the text between separators, in order; an empty text is one
// empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator);

}  // namespace quillon
