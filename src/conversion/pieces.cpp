#include "conversion/pieces.h"

#include <QString>
#include <algorithm>
#include <cctype>

#include "core/codepage.h"

namespace quillon {

namespace {

// True when a sentence or a paragraph ends just before `k`.
bool endsAt(std::string_view text, size_t k) {
    if (text[k - 1] == '\n') return true;
    if (k < 2 || text[k - 1] != ' ') return false;
    const char before = text[k - 2];
    return before == '.' || before == '?' || before == '!';
}

// About one sentence end in eight is marked, by the words just before it alone.
bool marked(std::string_view text, size_t k) {
    const size_t from = k > 48 ? k - 48 : 0;
    uint32_t hash = 2166136261u;  // FNV-1a
    for (size_t i = from; i < k; ++i) {
        hash ^= static_cast<unsigned char>(text[i]);
        hash *= 16777619u;
    }
    return (hash >> 16 & 7) == 0;
}

}  // namespace

size_t PieceLength(std::string_view text, size_t limit) {
    if (limit == 0) limit = 1;
    if (text.size() <= limit) return text.size();
    // The first marked end past a quarter of the limit: where a piece ends
    // depends on the words there, not on where it began, so an edit moves the
    // ends after it only up to the next marked one, and the pieces beyond are
    // as before (and found in the piece cache).
    for (size_t k = std::max<size_t>(2, limit / 4); k <= limit; ++k) {
        if (endsAt(text, k) && marked(text, k)) return k;
    }
    size_t blank = 0;
    for (size_t k = limit; k >= 2; --k) {
        if (text[k - 1] == '\n') return k;  // a paragraph's end
        if (text[k - 1] != ' ') continue;
        const char before = text[k - 2];
        if (before == '.' || before == '?' || before == '!') return k;
        if (blank == 0) blank = k;
    }
    if (blank != 0) return blank;
    // No blank at all: cut before a character's first byte, never inside it.
    const size_t k = Utf8CharStart(text, limit);
    return k > 0 ? k : limit;
}

PieceReader::PieceReader(const std::string& path, size_t limit)
    : in_(path, std::ios::binary), limit_(limit), opened_(static_cast<bool>(in_)) {}

bool PieceReader::next(std::string& piece) {
    constexpr size_t kBlock = 64 * 1024;
    while (carry_.size() - at_ <= limit_ && in_) {
        carry_.erase(0, at_);
        at_ = 0;
        const size_t held = carry_.size();
        carry_.resize(held + kBlock);
        in_.read(carry_.data() + held, static_cast<std::streamsize>(kBlock));
        carry_.resize(held + static_cast<size_t>(in_.gcount()));
    }
    if (at_ >= carry_.size()) return false;
    std::string_view rest(carry_.data() + at_, carry_.size() - at_);
    while (cut_ < cuts_.size() && cuts_[cut_] <= lines_) ++cut_;
    if (cut_ < cuts_.size()) {
        // Where the next cut line begins, when this piece could reach it.
        int ends = cuts_[cut_] - lines_;
        const size_t reach = std::min(rest.size(), limit_);
        for (size_t k = 0; k < reach; ++k) {
            if (rest[k] == '\n' && --ends == 0) {
                rest = rest.substr(0, k + 1);
                break;
            }
        }
    }
    const size_t length = PieceLength(rest, limit_);
    piece.assign(rest.substr(0, length));
    at_ += length;
    lines_ += static_cast<int>(std::count(piece.begin(), piece.end(), '\n'));
    atLineStart_ = !piece.empty() && piece.back() == '\n';
    return true;
}

bool HasSpeakableCharacters(std::string_view text) {
    bool nonAscii = false;
    for (const unsigned char c : text) {
        if (std::isalnum(c)) return true;
        nonAscii = nonAscii || c >= 0x80;
    }
    if (!nonAscii) return false;
    // Letters of other scripts; bytes of another encoding are given the benefit.
    for (const QChar c : QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))) {
        if (c.isLetterOrNumber() || c == QChar::ReplacementCharacter) return true;
    }
    return false;
}

}  // namespace quillon
