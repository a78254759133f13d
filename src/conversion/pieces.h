#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace quillon {

// The longest piece of speech one encoder takes, in bytes of cleaned text:
// about two minutes of speech at the normal rate.
inline constexpr size_t kPieceBytes = 2000;

// How long the first piece of `text` is. A text within `limit` is one piece;
// otherwise the piece ends after the first sentence or paragraph end (". ",
// "? ", "! ", a line break) past a quarter of the limit that the words just
// before it mark (about one in eight), failing that after the last such end within
// the limit, failing that after the last blank, failing that at the last
// character boundary. It depends on the text alone, so every run cuts alike,
// and an edit changes the pieces only up to the next marked end after it.
size_t PieceLength(std::string_view text, size_t limit = kPieceBytes);

// Reads a chunk file piece by piece, never holding more than a block and a piece.
class PieceReader {
  public:
    explicit PieceReader(const std::string& path, size_t limit = kPieceBytes);
    bool opened() const { return opened_; }
    // The next piece; false at the end.
    bool next(std::string& piece);
    // A piece also ends before each of these lines (counted from 0 in the file),
    // so a chapter's speech begins with a piece of its own.
    void cutBefore(std::vector<int> lines) { cuts_ = std::move(lines); }
    // The lines the pieces so far have ended.
    int lines() const { return lines_; }
    // True when the next piece begins a line.
    bool atLineStart() const { return atLineStart_; }

  private:
    std::ifstream in_;
    size_t limit_;
    bool opened_ = false;
    std::string carry_;
    size_t at_ = 0;
    std::vector<int> cuts_;
    size_t cut_ = 0;
    int lines_ = 0;
    bool atLineStart_ = true;
};

// True when the text holds a letter or digit of any script to speak.
bool HasSpeakableCharacters(std::string_view text);

}  // namespace quillon
