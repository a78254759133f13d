#pragma once

#include <string>
#include <vector>

#include "core/text_side_files.h"

// A PDF's outline (its bookmarks), read with poppler's GLib interface, which
// opens one level of the tree at a time: an outline too deep or too large is
// never built in full, and costs no more than the part of it that is read.
namespace quillon {

inline constexpr int kDeepestOutline = 64;
inline constexpr size_t kMostOutlineEntries = 10000;

struct PdfOutline {
    std::vector<TextHeading> entries;  // titles and levels in reading order; no lines
    std::vector<std::string> notes;    // what of it was left unread
};

// The outline of the PDF open at `fd` (which stays the caller's); none when it
// has none or cannot be read.
PdfOutline ReadPdfOutline(int fd);

}  // namespace quillon
