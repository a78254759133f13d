#pragma once

#include <string>

namespace quillon {

// Empty when the file's content can be the format its extension names;
// otherwise the reason it is refused before any work, such as "not a valid
// .docx document", "not a document" for media, images, archives and programs,
// or "not a text document" for a text or HTML name (or a UTF-16 byte-order
// mark) on bytes that are not text.
[[nodiscard]] std::string CheckDocumentContent(const std::string& path);

}  // namespace quillon
