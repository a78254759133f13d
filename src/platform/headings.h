#pragma once

#include <string>
#include <vector>

namespace quillon {

// A heading of a document's saved text: the line it stands on (counted from 0,
// lines ending at "\n") and its words, which name its chapter.
struct TextHeading {
    int line = 0;
    std::string title;
};

// The list of a saved text's headings lives beside it, one "<line>\t<title>" a line.
std::string HeadingsPathOf(const std::string& textPath);

// Writes the list; false when it cannot be written whole.
bool WriteHeadings(const std::string& path, const std::vector<TextHeading>& headings);

// The list, in line order; empty when there is none. Lines that are not
// headings of the list's form are left out.
std::vector<TextHeading> ReadHeadings(const std::string& path);

// The titles of a list, whatever stands before each tab.
std::vector<std::string> ReadHeadingTitles(const std::string& path);

// True for an EPUB or a PDF by its content (the book reader's documents).
bool IsBookFile(const std::string& path);

// True for the word-processor files whose headings the book reader can name
// (Word's .docx family and OpenDocument text).
bool MayHaveWordHeadings(const std::string& path);

// Each title put on the first line at or after the one before it that reads the
// same (spaces collapsed, case ignored), or that ends with it after a number
// like "2.1" (a numbered heading). A title with no such line is left out.
std::vector<TextHeading> PlaceHeadings(const std::string& textPath,
                                       const std::vector<std::string>& titles);

}  // namespace quillon
