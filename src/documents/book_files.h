#pragma once

#include <string>

#include "core/document_kinds.h"

namespace quillon {

// True for a document the book reader reads rather than the word processor:
// an EPUB or PDF by its content (its first kBookHeadBytes), whatever its
// name, or a Markdown file by its name (core/document_kinds.h).
bool ForBookReader(const std::string& path);

}  // namespace quillon
