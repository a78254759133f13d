// SubRip: a numbered cue, its times, its words.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/subtitle_format.h"

namespace quillon {

namespace {

// "01:02:03,457".
std::string clock(double seconds) {
    const long long total = std::llround(std::max(0.0, seconds) * 1000.0);
    const long long whole = total / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", whole / 3600, whole / 60 % 60,
                  whole % 60, total % 1000);
    return text;
}

// A cue's words as a line that stays text: with "-->" in it, players take it
// for a timing line and the cue's words vanish. A zero-width space is not
// seen, and breaks the arrow.
std::string words(std::string line) {
    for (size_t at = 0; (at = line.find("-->", at)) != std::string::npos; at += 3)
        line.insert(at + 2, "\xE2\x80\x8B");
    return line;
}

std::string write(const std::vector<SubtitleCue>& cues, const std::string&, const std::string&) {
    return SrtText(cues);
}

}  // namespace

std::string SrtText(const std::vector<SubtitleCue>& cues) {
    std::string text;
    int number = 0;
    for (const SubtitleCue& cue : cues) {
        text += std::to_string(++number) + "\n" + clock(cue.start) + " --> " + clock(cue.end) +
                "\n" + words(OneLine(cue.text)) + "\n\n";
    }
    return text;
}

extern const SubtitleFormat kSrtFormat;
const SubtitleFormat kSrtFormat = {.name = "srt", .choice = "SRT", .write = write};

}  // namespace quillon
