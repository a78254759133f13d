#pragma once

#include <optional>
#include <string>

#include "audio/audio_tags.h"
#include "core/problem.h"

// The ID3v2 tag of an MP3.
namespace quillon {

// Writes an ID3v2.4 tag at the front of the MP3 open on `fd` (which stays open
// and its own): the title, the voice (a "Voice" user text frame and the
// comment, which players show), the album, artist, language (TLAN, ISO 639-2)
// and front cover, the source state (a "Source State" user text frame), and for
// chapters a CHAP frame each (its title as TIT2) and a CTOC frame listing them
// in order. Empty on success, otherwise why not.
Problem TagMp3(int fd, const AudioTags& tags);

// The source state the MP3's tag keeps; none when it keeps none or cannot be read.
std::optional<std::string> ReadMp3SourceState(const std::string& path);

// True when the file begins with an ID3v2 tag.
bool StartsWithTag(const std::string& path);

}  // namespace quillon
