#pragma once

#include <string>

namespace quillon {

// The part after the last separator; the whole text when there is none.
std::string FileNameOf(const std::string& path, char separator = '/');

// The part up to and including the last separator; empty when there is none.
std::string FolderOf(const std::string& path, char separator = '/');

// The name without its last extension, when its last "." stands at position 2 or
// later: "report.final.docx" gives "report.final"; ".docx" and "notes" stay.
std::string RemoveExtension(const std::string& name);

// The path without trailing "/"s; "/" stays.
std::string WithoutTrailingSlashes(std::string path);

// A chunk's or piece's number as its files' names give it: at least three
// digits, "007".
std::string ChunkNumber(int number);

}  // namespace quillon
