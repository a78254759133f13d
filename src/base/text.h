#pragma once

#include <string>
#include <vector>

namespace quillon {

// ASCII letters in lower case; every other byte unchanged.
char LowerAscii(char c);
std::string LowerAscii(std::string text);

// The parts of the text between separators, in order; an empty text is one
// empty part.
std::vector<std::string> SplitAt(const std::string& text, char separator);

}  // namespace quillon
