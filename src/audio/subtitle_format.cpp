/*
 * Keeps the table of subtitle formats and the helpers that read it. Each format's record is
 * defined in its own file; SubtitleFormats gathers their addresses in one fixed order.
 * FindSubtitleFormat and SubtitleFormatWords both walk that list, so a format appears in both once
 * it is added to the list. OneLine flattens a cue's words before a format writes them.
 */
#include "audio/subtitle_format.h"

#include "core/text.h"

namespace quillon {

// Each format's record, in a file of its own.
extern const SubtitleFormat kSrtFormat;
extern const SubtitleFormat kLrcFormat;

const std::vector<const SubtitleFormat*>& SubtitleFormats() {
    // Built on the first call and kept; this order is the order of the names in
    // SubtitleFormatWords.
    static const std::vector<const SubtitleFormat*> formats = {&kSrtFormat, &kLrcFormat};
    return formats;
}

const SubtitleFormat* FindSubtitleFormat(std::string_view name) {
    // Lowering first lets "SRT" or "Srt" match the record's "srt". The word "none" matches no
    // record, so it gives null like any unknown word.
    const std::string word = LowerAscii(std::string(name));
    for (const SubtitleFormat* format : SubtitleFormats()) {
        if (word == format->name) return format;
    }
    return nullptr;
}

std::string SubtitleFormatWords(const char* conjunction) {
    std::string words;
    for (const SubtitleFormat* format : SubtitleFormats())
        words += std::string(format->name) + ", ";
    // Drops the last ", ", which needs at least one format in the list. With srt and lrc the
    // result is "srt, lrc or none".
    words.erase(words.size() - 2);
    return words + " " + conjunction + " " + kNoSubtitles;
}

std::string OneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Every byte below a space, DEL and the space itself count as blank. Bytes of 0x80 and
        // above pass untouched, so UTF-8 characters survive.
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ';
        if (blank) {
            // No space is added while the output is empty, and none follows another, so "\t a\n\n
            // b " gives "a b" once the trailing space is popped.
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace quillon
