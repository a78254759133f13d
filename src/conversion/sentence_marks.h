#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The text a speech engine is given for a piece of cleaned, lower-case text.
// Engines take a full stop before a lower-case word for an abbreviation and a
// line break for a space, so without this a listener hears sentences and
// paragraphs run together: every sentence start gets its capital back, and a
// line (a paragraph, a heading, a list item) that ends without a mark of its
// own ends with a full stop. Nothing else changes.
std::string MarkSentences(std::string_view text);

}  // namespace quillon
