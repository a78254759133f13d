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

// Short names do not exist here: the path comes back unchanged.
std::string ShortPathOf(const std::string& path);

// Chunk number formatted with "000": at least three digits.
std::string ChunkNumber(int number);

// "<run folder>/<name>" for the fixed temporary names: each run keeps them in
// its own folder.
std::string TempPath(const std::string& name);

}  // namespace quillon
