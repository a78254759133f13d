#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/translation.h"

// The subtitle files written beside the audio: one record per format, in one
// table. Adding a format is one file with its record and one row in
// subtitle_format.cpp.
namespace quillon {

struct SubtitleCue {
    double start = 0;  // seconds into the audio
    double end = 0;
    std::string text;
};

struct SubtitleFormat {
    const char* name;    // "srt": the option's and the setting's word, the file's extension
    const char* choice;  // "SRT": the window's words for it
    // The cues as a file, with the document's title and author where the
    // format keeps them. No cue's words are ever read as timing or a tag.
    std::string (*write)(const std::vector<SubtitleCue>& cues, const std::string& title,
                         const std::string& author);
};

// The setting's and option's word for no subtitles.
inline constexpr const char* kNoSubtitles = "none";
// The window's words for it.
inline constexpr const char* kNoSubtitlesChoice = QUILLON_TR_NOOP("AudioFormat", "None");

const std::vector<const SubtitleFormat*>& SubtitleFormats();
// The format a word names ("srt", in any case); none for "none" or another word.
const SubtitleFormat* FindSubtitleFormat(std::string_view name);
// "srt, lrc or none": the words the option and the setting take.
std::string SubtitleFormatWords(const char* conjunction = "or");

// One line of a cue's words: control characters and runs of white space as
// single spaces, none at either end.
std::string OneLine(std::string_view text);

// The cues as a SubRip file, and as an LRC file (with the title and author in
// its header when given).
std::string SrtText(const std::vector<SubtitleCue>& cues);
std::string LrcText(const std::vector<SubtitleCue>& cues, const std::string& title,
                    const std::string& author);

}  // namespace quillon
