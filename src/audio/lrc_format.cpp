// LRC: a line per cue behind its time, the title and author in the header.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/subtitle_format.h"

namespace quillon {

namespace {

// "62:03.46".
std::string clock(double seconds) {
    const long long total = std::llround(std::max(0.0, seconds) * 100.0);
    const long long whole = total / 100;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", whole / 60, whole % 60, total % 100);
    return text;
}

// A cue's words as a line that stays text: words that begin with "[" would
// read as one more time ("[00:01.00]") or a tag ("[ti:"). A zero-width space
// in front is not seen.
std::string words(const std::string& line) {
    return !line.empty() && line[0] == '[' ? "\xE2\x80\x8B" + line : line;
}

}  // namespace

std::string LrcText(const std::vector<SubtitleCue>& cues, const std::string& title,
                    const std::string& author) {
    std::string text;
    if (!title.empty()) text += "[ti:" + OneLine(title) + "]\n";
    if (!author.empty()) text += "[ar:" + OneLine(author) + "]\n";
    for (const SubtitleCue& cue : cues)
        text += "[" + clock(cue.start) + "]" + words(OneLine(cue.text)) + "\n";
    // The last line goes when the speech does.
    if (!cues.empty()) text += "[" + clock(cues.back().end) + "]\n";
    return text;
}

extern const SubtitleFormat kLrcFormat;
const SubtitleFormat kLrcFormat = {.name = "lrc", .choice = "LRC", .write = LrcText};

}  // namespace quillon
