#pragma once

#include <string>
#include <vector>

namespace quillon {

// Writes an ID3v2.4 tag with the title and the voice (a "Voice" user text frame
// and the comment, which players show) at the front of the MP3 open on `fd`.
// The descriptor stays open and its own. Empty on success, otherwise why not.
// With chapters, the tag also holds a CHAP frame for each (its title as TIT2)
// and a CTOC frame listing them in order.
struct Mp3Chapter {
    std::string title;
    unsigned startMs = 0;
    unsigned endMs = 0;
};
std::string TagMp3(int fd, const std::string& title, const std::string& voice,
                   const std::vector<Mp3Chapter>& chapters = {});

// True when the file begins with an ID3v2 tag.
bool StartsWithTag(const std::string& path);

}  // namespace quillon
