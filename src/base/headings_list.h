#pragma once

#include <string>
#include <vector>

// The list of a saved text's headings, as the book reader writes it and the
// converter reads it: one "<line>\t<title>" a line, or "-\t<title>" where only
// the titles are known (a word-processor document's, put on lines later).
namespace quillon {

// A heading of a document's saved text: the line it stands on (counted from 0,
// lines ending at "\n") and its words, which name its chapter.
struct TextHeading {
    int line = 0;
    std::string title;
};

// The list of a saved text's headings lives beside it.
std::string HeadingsPathOf(const std::string& textPath);

// The list's bytes; a tab or line break in a title becomes a space.
std::string FormatHeadings(const std::vector<TextHeading>& headings);
std::string FormatHeadingTitles(const std::vector<std::string>& titles);

// Writes the list; false when it cannot be written whole.
bool WriteHeadings(const std::string& path, const std::vector<TextHeading>& headings);

// The list, in line order; empty when there is none. Lines that are not
// headings of the list's form are left out.
std::vector<TextHeading> ReadHeadings(const std::string& path);

// The titles of a list, whatever stands before each tab.
std::vector<std::string> ReadHeadingTitles(const std::string& path);

}  // namespace quillon
