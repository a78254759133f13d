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

}  // namespace quillon
