#pragma once

#include <string>

// PDFs place right-to-left words as they are seen: a line's words from left to
// right, each word's letters too. Read aloud they must be in the order they
// are written.
namespace quillon {

// A line of text in the order it is seen, in the order it is written: by the
// Unicode bidirectional algorithm, the line's direction that of most of its
// letters. A line without right-to-left letters is returned as it is.
std::string WrittenOrder(const std::string& seenLine);

}  // namespace quillon
