#pragma once

#include <string>

namespace quillon {

// Empty when the file's content can be the format its extension names;
// otherwise the reason it is refused before any work, such as "not a valid
// .docx document" or "not a document" for media, images, archives and programs.
std::string CheckDocumentContent(const std::string& path);

}  // namespace quillon
