#include "conversion/subtitle_track.h"

#include <QChar>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "conversion/chunking.h"
#include "conversion/plain_forms.h"
#include "conversion/spoken_forms.h"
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

// A mark that opens what follows it, whichever script it is in.
bool isOpeningMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Punctuation_Open || category == QChar::Punctuation_InitialQuote ||
           c == U'¿' || c == U'¡';
}

// Where the marks closing one word end in the gap [from, to) before the next:
// at the gap's first blank; without one (scripts written without spaces), at
// the first opening mark, else at the next word, so a "。" stays with the
// sentence it ends.
size_t closingEnd(std::string_view line, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
        if (isBlank(line[k])) return k;
    size_t split = to;
    forEachCharacter(line.substr(from, to - from), [&](char32_t c, size_t begin, size_t) {
        if (split == to && isOpeningMark(c)) split = from + begin;
    });
    return split;
}

// Where the marks opening the word at `to` begin in the gap [from, to).
size_t openingStart(std::string_view line, size_t from, size_t to) {
    size_t k = to;
    while (k > from && !isBlank(line[k - 1])) --k;
    return k > from ? k : closingEnd(line, from, to);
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

}  // namespace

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
    // (".", "»", ")") right after it.
    const size_t floor = first > 0 ? words[first - 1].end : 0;
    const size_t begin = openingStart(line, floor, words[first].begin);
    const size_t ceiling = last < words.size() ? words[last].begin : line.size();
    const size_t end = closingEnd(line, words[last - 1].end, ceiling);
    return OneLine(line.substr(begin, end - begin));
}

SubtitleTrack::SubtitleTrack(const std::string& shownText, const std::string& language)
    : shown_(shownText, std::ios::binary), language_(language) {}

const std::string& SubtitleTrack::shownLine(int line) {
    while (shownAt_ < line) {
        if (!std::getline(shown_, shownLine_)) shownLine_.clear();
        if (shownAt_ < 0 && shownLine_.rfind("\xEF\xBB\xBF", 0) == 0) shownLine_.erase(0, 3);
        if (!shownLine_.empty() && shownLine_.back() == '\r') shownLine_.pop_back();
        ++shownAt_;
        mapWords();
    }
    return shownLine_;
}

// The shown line's words as the engine was given them (in plain forms, which
// may join or part words) and where each spoken word's written one begins:
// "12,50 €" is two words shown and three spoken ("12 euros 50").
void SubtitleTrack::mapWords() {
    std::vector<size_t> origin;
    const std::string plain = PlainLineForSpeech(shownLine_, &origin);
    shownWords_ = WordsOf(plain);
    // Back to the shown line's bytes: from its first character to the end of
    // its last (one character may give several: "⑴" is "(1)").
    for (WordSpan& word : shownWords_) {
        size_t end = origin[word.end - 1] + 1;
        while (end < shownLine_.size() &&
               (static_cast<unsigned char>(shownLine_[end]) & 0xC0) == 0x80)
            ++end;
        word = {origin[word.begin], end};
    }
    spokenStarts_.clear();
    if (!HasSpokenForms(language_)) {
        for (size_t k = 0; k < shownWords_.size(); ++k) spokenStarts_.push_back(k);
        return;
    }
    size_t shown = 0;
    for (const SpokenWord& token : SpokenWordsOf(plain, language_)) {
        const size_t said = WordsOf(CleanText(token.said)).size();
        spokenStarts_.insert(spokenStarts_.end(), said, shown);
        shown += WordsOf(token.written).size();
    }
}

size_t SubtitleTrack::shownWordAt(size_t spoken) const {
    if (spoken < spokenStarts_.size()) return spokenStarts_[spoken];
    return shownWords_.size() + (spoken - spokenStarts_.size());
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
                const size_t shownFirst = shownWordAt(word_ + first);
                const size_t shownLast = shownWordAt(word_ + last);
                if (shownLast <= shownWords_.size()) {
                    cue.text = ShownWords(shown, shownWords_, shownFirst, shownLast);
                }
                if (cue.text.empty()) {
                    // Words the document does not have there (a pronunciation
                    // replaced them): the words spoken.
                    cue.text = OneLine(sentence.substr(words[first].begin,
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

}  // namespace quillon
