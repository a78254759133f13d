#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/headings.h"

namespace quillon {

// True for the names of Markdown files: ".md" and ".markdown", any case.
bool IsMarkdownName(const std::string& path);

// The text a reader hears in a Markdown document, one line per paragraph,
// heading, list item or quoted paragraph, as the word processor saves a
// document's text: the marks of headings, lists, emphasis, links and code are
// not spoken, a link says its text, an image its description; raw HTML says
// nothing. Read with cmark, the CommonMark reference library.
std::string MarkdownToText(std::string_view markdown);

// That text with its "#" and underlined headings, each on its own line.
struct MarkdownBook {
    std::string text;
    std::vector<TextHeading> headings;
};
MarkdownBook MarkdownToBook(std::string_view markdown);

}  // namespace quillon
