#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "audio/subtitle_format.h"
#include "speech/speech_engine.h"

// Subtitles that follow the speech: one cue per sentence, timed by the marks the
// speech engine gives while it speaks, showing the sentence as the document
// has it (capitals, punctuation), not the cleaned text the engine was given.
namespace quillon {

// A sentence longer than this many words is shown in cues of about this many.
inline constexpr int kCueWords = 20;

// The words of a text: runs of letters and digits with their combining marks,
// as the speech's cleaning keeps them (a soft hyphen or joiner inside one
// stays inside it), so a line and its cleaned form count the same words.
struct WordSpan {
    size_t begin = 0;  // byte offsets
    size_t end = 0;
};
std::vector<WordSpan> WordsOf(std::string_view text);

// What the document shows of the words [first, last) of `line`: from the
// first word's opening marks to the last word's closing ones.
std::string ShownWords(std::string_view line, const std::vector<WordSpan>& words, size_t first,
                       size_t last);

class SubtitleTrack {
  public:
    // `shownText`: the document's text as read, one line per paragraph; the
    // spoken pieces' lines count from its first line, 0.
    // `language`: the voice's, whose spoken forms the pieces were given.
    SubtitleTrack(const std::string& shownText, const std::string& language);

    // A piece as it was appended: the line its text begins on, the text the
    // speech engine spoke, its marks (empty: timed by its length alone), where
    // it begins in the audio and how long it lasts there.
    void Add(int line, std::string_view spoken, const std::vector<SpeechMark>& marks, double offset,
             double seconds);

    // The cues so far, each ending where the next begins, the last at the
    // audio's end.
    std::vector<SubtitleCue> Cues() const;

  private:
    const std::string& shownLine(int line);
    void mapWords();
    size_t shownWordAt(size_t spoken) const;

    std::ifstream shown_;
    int shownAt_ = -1;  // the line held in shownLine_
    std::string shownLine_;
    std::string language_;
    std::vector<WordSpan> shownWords_;
    std::vector<size_t> spokenStarts_;  // per spoken word of the line: its shown word
    int line_ = 0;                      // where the next piece's words are in the document
    size_t word_ = 0;                   // in that line
    double audioEnd_ = 0;
    std::vector<SubtitleCue> cues_;
};

}  // namespace quillon
