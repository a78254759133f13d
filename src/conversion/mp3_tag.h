#pragma once

#include <cmath>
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
inline unsigned ChapterMilliseconds(double seconds) {
    return static_cast<unsigned>(std::llround(seconds * 1000));
}
// What the document says of itself, for the tag: its title as the album (the
// title frame keeps the document's name), its author as the artist, the
// language it declares ("de-AT", as TLAN's ISO 639-2 code, "ger"), and its cover
// (JPEG or PNG) as the front cover picture. Each is left out when empty.
struct Mp3Book {
    std::string album;
    std::string artist;
    std::string language;
    std::string cover;
};
// `sourceState` (source_state.h), when given, goes in a user text frame of its own.
[[nodiscard]] std::string TagMp3(int fd, const std::string& title, const std::string& voice,
                                 const std::vector<Mp3Chapter>& chapters = {},
                                 const Mp3Book& book = {}, const std::string& sourceState = "");

// A language tag's ISO 639-2 code ("de-AT" -> "ger"); empty when it has none.
std::string Iso639Part2(const std::string& languageTag);

// A heading's words as a chapter's title: control and invisible format
// characters (bidirectional overrides, zero-width marks) left out, white space
// made single spaces, and cut at a character's start to at most
// kChapterTitleBytes bytes with "…" (players that read the tag drop a chapter
// whose title is longer). An empty one is "Chapter N".
inline constexpr size_t kChapterTitleBytes = 120;
std::string ChapterTitle(const std::string& heading, int number);

// True when the file begins with an ID3v2 tag.
bool StartsWithTag(const std::string& path);

}  // namespace quillon
