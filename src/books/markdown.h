#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "books/book_text.h"

// Markdown read with cmark, the CommonMark reference library. A parser of
// untrusted files: only the book reader links it.
namespace quillon {

// The text a reader hears in a Markdown document, one line per paragraph,
// heading, list item or quoted paragraph, as the word processor saves a
// document's text: the marks of headings, lists, emphasis, links and code are
// not spoken, a link says its text, an image its description; raw HTML says
// nothing.
std::string MarkdownToText(std::string_view markdown);

// That text with its "#" and underlined headings, each on its own line.
struct MarkdownBook {
    std::string text;
    std::vector<TextHeading> headings;
};
MarkdownBook MarkdownToBook(std::string_view markdown);

// A Markdown file's text and headings, in UTF-8, UTF-16 (with its mark) or
// Windows-1252 as its bytes tell. Throws Failure with a one-line reason.
inline constexpr std::uintmax_t kMaxMarkdownBytes = 128 << 20;
BookText MarkdownFileText(const std::string& path);

}  // namespace quillon
