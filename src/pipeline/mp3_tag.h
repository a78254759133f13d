#pragma once

#include <string>

namespace quillon {

// Writes an ID3v2.4 tag with the title and the voice (a "Voice" user text frame
// and the comment, which players show) at the front of the MP3 open on `fd`.
// The descriptor stays open and its own. Empty on success, otherwise why not.
std::string TagMp3(int fd, const std::string& title, const std::string& voice);

// True when the file begins with an ID3v2 tag.
bool StartsWithTag(const std::string& path);

}  // namespace quillon
