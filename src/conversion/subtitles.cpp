#include "conversion/subtitles.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/codepage.h"

namespace quillon {

namespace {

constexpr double kSampleRate = 22050.0;
constexpr char32_t kSoftHyphen = 0x00AD;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Calls `each(char32_t, begin, end)` for every character of a UTF-8 text.
template <class Each>
void forEachCharacter(std::string_view text, Each&& each) {
    Utf8Decoder decoder;
    size_t begin = 0;
    size_t at = 0;
    for (; at < text.size(); ++at) {
        decoder.put(static_cast<unsigned char>(text[at]), [&](char32_t c) {
            each(c, begin, at + 1);
            begin = at + 1;
        });
    }
    decoder.finish([&](char32_t c) { each(c, begin, at); });
}

// The seconds into a piece at which the speech of its byte `at` begins: the
// mark there (a word's or a sentence's first byte), else between the marks
// around it as the bytes go.
double timeAt(size_t at, const std::vector<SpeechMark>& marks, size_t bytes, double seconds) {
    size_t fromByte = 0;
    double fromTime = 0;
    for (const SpeechMark& mark : marks) {
        const double time = mark.sample / kSampleRate;
        if (mark.byte == at) return time;
        if (mark.byte > at) {
            const double share = static_cast<double>(at - fromByte) /
                                 static_cast<double>(std::max<size_t>(1, mark.byte - fromByte));
            return fromTime + share * (time - fromTime);
        }
        fromByte = mark.byte;
        fromTime = time;
    }
    const double share =
        static_cast<double>(at - std::min(at, fromByte)) /
        static_cast<double>(std::max<size_t>(1, bytes - std::min(bytes, fromByte)));
    return fromTime + std::min(1.0, share) * (seconds - fromTime);
}

// One line of a subtitle: control characters and runs of blanks made single spaces.
std::string oneLine(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const bool blank = static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == ' ';
        if (blank) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// A zero-width space: not seen, yet no player reads the words after it as
// timing or a tag.
constexpr char kUnseen[] = "\xE2\x80\x8B";

// A cue's words as an SRT line that stays text: with "-->" in it, players
// take it for a timing line and the cue's words vanish.
std::string srtWords(std::string words) {
    for (size_t at = 0; (at = words.find("-->", at)) != std::string::npos; at += 3)
        words.insert(at + 2, kUnseen);
    return words;
}

// The same for LRC: words that begin with "[" would read as one more time
// ("[00:01.00]") or a tag ("[ti:").
std::string lrcWords(const std::string& words) {
    return !words.empty() && words[0] == '[' ? kUnseen + words : words;
}

std::string clock(double seconds, char fraction, int digits) {
    const long long total = std::llround(std::max(0.0, seconds) * (digits == 3 ? 1000.0 : 100.0));
    const long long unit = digits == 3 ? 1000 : 100;
    const long long whole = total / unit;
    char text[48];
    if (fraction == ',') {
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld,%03lld", whole / 3600,
                      whole / 60 % 60, whole % 60, total % unit);
    } else {
        std::snprintf(text, sizeof text, "%02lld:%02lld.%02lld", whole / 60, whole % 60,
                      total % unit);
    }
    return text;
}

}  // namespace

std::string SubtitleExtension(SubtitleFormat format) {
    switch (format) {
        case SubtitleFormat::Srt:
            return "srt";
        case SubtitleFormat::Lrc:
            return "lrc";
        case SubtitleFormat::None:
            break;
    }
    return "";
}

SubtitleFormat SubtitleFormatNamed(const std::string& name) {
    if (name == "srt") return SubtitleFormat::Srt;
    if (name == "lrc") return SubtitleFormat::Lrc;
    return SubtitleFormat::None;
}

std::vector<WordSpan> WordsOf(std::string_view text) {
    std::vector<WordSpan> words;
    bool inWord = false;
    forEachCharacter(text, [&](char32_t c, size_t begin, size_t end) {
        const bool core = QChar::isLetterOrNumber(c);
        const bool joins =
            inWord && (QChar::isMark(c) || c == kSoftHyphen || c == 0x200C || c == 0x200D);
        if (core || joins) {
            if (!inWord) words.push_back({begin, end});
            words.back().end = end;
            inWord = true;
        } else {
            inWord = false;
        }
    });
    return words;
}

std::string ShownWords(std::string_view line, const std::vector<WordSpan>& words, size_t first,
                       size_t last) {
    if (first >= last || last > words.size()) return "";
    // Opening marks ("«", "(", "¿") stand right before the word; closing ones
    // (".", "»", ")") right after it, up to a blank or the next word.
    const size_t floor = first > 0 ? words[first - 1].end : 0;
    size_t begin = words[first].begin;
    while (begin > floor && !isBlank(line[begin - 1])) --begin;
    const size_t ceiling = last < words.size() ? words[last].begin : line.size();
    size_t end = words[last - 1].end;
    while (end < ceiling && !isBlank(line[end])) ++end;
    return oneLine(line.substr(begin, end - begin));
}

SubtitleTrack::SubtitleTrack(const std::string& shownText) : shown_(shownText, std::ios::binary) {}

const std::string& SubtitleTrack::shownLine(int line) {
    while (shownAt_ < line) {
        if (!std::getline(shown_, shownLine_)) shownLine_.clear();
        if (shownAt_ < 0 && shownLine_.rfind("\xEF\xBB\xBF", 0) == 0) shownLine_.erase(0, 3);
        if (!shownLine_.empty() && shownLine_.back() == '\r') shownLine_.pop_back();
        ++shownAt_;
        shownWords_ = WordsOf(shownLine_);
    }
    return shownLine_;
}

void SubtitleTrack::Add(int line, std::string_view spoken, const std::vector<SpeechMark>& marks,
                        double offset, double seconds) {
    if (line > line_) {
        line_ = line;
        word_ = 0;
    }
    audioEnd_ = std::max(audioEnd_, offset + seconds);
    // The piece's sentences, each with its words' first bytes.
    size_t sentenceStart = 0;
    auto sentenceEnds = [&](size_t end, bool lineEnds) {
        const std::string_view sentence = spoken.substr(sentenceStart, end - sentenceStart);
        std::vector<WordSpan> words = WordsOf(sentence);
        const size_t count = words.size();
        if (count > 0) {
            const std::string& shown = shownLine(line_);
            const size_t parts = (count + kCueWords - 1) / kCueWords;
            const size_t size = (count + parts - 1) / parts;
            for (size_t first = 0; first < count; first += size) {
                const size_t last = std::min(count, first + size);
                SubtitleCue cue;
                cue.start = offset + timeAt(sentenceStart + words[first].begin, marks,
                                            spoken.size(), seconds);
                if (word_ + last <= shownWords_.size()) {
                    cue.text = ShownWords(shown, shownWords_, word_ + first, word_ + last);
                }
                if (cue.text.empty()) {
                    // Words the document does not have there (a pronunciation
                    // replaced them): the words spoken.
                    cue.text = oneLine(sentence.substr(words[first].begin,
                                                       words[last - 1].end - words[first].begin));
                }
                if (!cues_.empty()) cue.start = std::max(cue.start, cues_.back().start);
                cues_.push_back(std::move(cue));
            }
            word_ += count;
        }
        sentenceStart = end;
        if (lineEnds) {
            ++line_;
            word_ = 0;
        }
    };
    for (size_t k = 0; k < spoken.size(); ++k) {
        const char c = spoken[k];
        if (c == '\n') {
            sentenceEnds(k + 1, true);
        } else if ((c == '.' || c == '?' || c == '!') &&
                   (k + 1 == spoken.size() || isBlank(spoken[k + 1]))) {
            sentenceEnds(k + 1, false);
        }
    }
    if (sentenceStart < spoken.size()) sentenceEnds(spoken.size(), false);
}

std::vector<SubtitleCue> SubtitleTrack::Cues() const {
    std::vector<SubtitleCue> cues = cues_;
    for (size_t k = 0; k < cues.size(); ++k) {
        cues[k].end = k + 1 < cues.size() ? cues[k + 1].start : std::max(audioEnd_, cues[k].start);
    }
    return cues;
}

std::string SrtText(const std::vector<SubtitleCue>& cues) {
    std::string text;
    int number = 0;
    for (const SubtitleCue& cue : cues) {
        text += std::to_string(++number) + "\n" + clock(cue.start, ',', 3) + " --> " +
                clock(cue.end, ',', 3) + "\n" + srtWords(oneLine(cue.text)) + "\n\n";
    }
    return text;
}

std::string LrcText(const std::vector<SubtitleCue>& cues, const std::string& title,
                    const std::string& author) {
    std::string text;
    if (!title.empty()) text += "[ti:" + oneLine(title) + "]\n";
    if (!author.empty()) text += "[ar:" + oneLine(author) + "]\n";
    for (const SubtitleCue& cue : cues)
        text += "[" + clock(cue.start, '.', 2) + "]" + lrcWords(oneLine(cue.text)) + "\n";
    // The last line goes when the speech does.
    if (!cues.empty()) text += "[" + clock(cues.back().end, '.', 2) + "]\n";
    return text;
}

}  // namespace quillon
