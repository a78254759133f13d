#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "core/input_file.h"

// What an audio file keeps beside its sound, whatever its format.
namespace quillon {

// A chapter of the audio: its title and where it begins and ends.
struct AudioChapter {
    std::string title;
    unsigned startMs = 0;
    unsigned endMs = 0;
};
inline unsigned ChapterMilliseconds(double seconds) {
    return static_cast<unsigned>(std::llround(seconds * 1000));
}

// The tag of a document's audio, each part left out when empty: the document's
// name as the title, the voice that spoke it, what the document says of
// itself (its own title as the album, its author as the artist, the language
// it declares, "de-AT", and its cover, a JPEG or PNG), the state the document
// was read in (SourceStateOf), and the chapters.
struct AudioTags {
    std::string title;
    std::string voice;
    std::string album;
    std::string artist;
    std::string language;
    std::string cover;
    std::string sourceState;
    std::vector<AudioChapter> chapters;
};

// A language tag's ISO 639-2 code ("de-AT" -> "ger"); empty when it has none.
std::string Iso639Part2(const std::string& languageTag);

// A heading's words as a chapter's title: control and invisible format
// characters (bidirectional overrides, zero-width marks) left out, white space
// made single spaces, and cut at a character's start to at most
// kChapterTitleBytes bytes with "…" (players that read the tag drop a chapter
// whose title is longer). An empty one is "Chapter N".
inline constexpr size_t kChapterTitleBytes = 120;
std::string ChapterTitle(const std::string& heading, int number);

// What a document was when its words were read, as its audio's tag keeps it
// ("size=N modified=S.NNNNNNNNN"), so a later run can tell whether the audio
// still speaks the document as it is.
std::string SourceStateOf(const FileIdentity& identity);

}  // namespace quillon
