#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Program texts and the text files the program exchanges with the word
// processor and the speech engine (extracted text, chunks, the join file) are
// UTF-8. Windows-1252 stays where stored settings rely on its codes (the
// samples record) and for plain-text documents written in it.

// UTF-8 to Windows-1252. A character the code page cannot represent becomes "?".
std::string ToAnsi(const std::string& utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined map to
// the control characters of the same value, so every byte survives a round trip.
std::string FromAnsi(const std::string& ansi);

// The Unicode code point of an ANSI byte.
char32_t AnsiToCodePoint(unsigned char byte);

// The ANSI byte of a code point, or -1 when the code page has none.
int CodePointToAnsi(char32_t codePoint);

// Decodes UTF-8 fed one byte at a time, so a text can stream through in blocks.
// A malformed or cut-short sequence gives one U+FFFD and counts as an error;
// overlong forms, surrogates and values past U+10FFFF are malformed.
class Utf8Decoder {
  public:
    template <class Sink>
    void put(unsigned char b, Sink&& sink) {
        if (need_ > 0) {
            if ((b & 0xC0) == 0x80) {
                cp_ = (cp_ << 6) | (b & 0x3F);
                if (--need_ == 0) {
                    const bool valid =
                        cp_ >= min_ && cp_ <= 0x10FFFF && (cp_ < 0xD800 || cp_ > 0xDFFF);
                    sink(valid ? cp_ : bad());
                }
                return;
            }
            need_ = 0;
            sink(bad());
        }
        if (b < 0x80) {
            sink(static_cast<char32_t>(b));
        } else if (b >= 0xC2 && b <= 0xDF) {
            start(1, b & 0x1F, 0x80);
        } else if ((b & 0xF0) == 0xE0) {
            start(2, b & 0x0F, 0x800);
        } else if (b >= 0xF0 && b <= 0xF4) {
            start(3, b & 0x07, 0x10000);
        } else {
            sink(bad());
        }
    }

    // Ends the text: an unfinished sequence gives U+FFFD.
    template <class Sink>
    void finish(Sink&& sink) {
        if (need_ == 0) return;
        need_ = 0;
        sink(bad());
    }

    long errors() const { return errors_; }

  private:
    void start(int need, char32_t bits, char32_t min) {
        need_ = need;
        cp_ = bits;
        min_ = min;
    }
    char32_t bad() {
        ++errors_;
        return U'\uFFFD';
    }

    int need_ = 0;
    char32_t cp_ = 0;
    char32_t min_ = 0;
    long errors_ = 0;
};

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(const std::string& bytes);

// Decodes UTF-8 into code points (malformed bytes give U+FFFD).
std::u32string DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::u32string& text);
std::string EncodeUtf8(char32_t codePoint);

// Where the UTF-8 character that holds byte `at` begins, so a cut there never
// splits a character; 0 when no character start comes before.
inline size_t Utf8CharStart(std::string_view text, size_t at) {
    while (at > 0 && at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    return at;
}

}  // namespace quillon
