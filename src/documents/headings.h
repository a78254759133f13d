#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/headings_list.h"

namespace quillon {

// True for an EPUB or a PDF by its content (the book reader's documents):
// told from the file's first kBookHeadBytes, read here or already in hand.
constexpr size_t kBookHeadBytes = 128;
bool IsBookFile(const std::string& path);
bool IsBookHead(std::string head);

// True for the names of Markdown files: ".md" and ".markdown", any case. The
// book reader reads them too.
bool IsMarkdownName(const std::string& path);

// True for the word-processor files whose headings the book reader can name
// (Word's .docx family and OpenDocument text).
bool MayHaveWordHeadings(const std::string& path);

// Each title put on the first line at or after the one before it that reads the
// same (spaces collapsed, case ignored), or that ends with it after a number
// like "2.1" (a numbered heading). A title with no such line is left out.
std::vector<TextHeading> PlaceHeadings(const std::string& textPath,
                                       const std::vector<std::string>& titles);

}  // namespace quillon
