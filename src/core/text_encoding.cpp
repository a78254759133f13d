#include "core/text_encoding.h"

#include <fstream>
#include <vector>

#include "core/codepage.h"
#include "core/failure.h"
#include "core/input_file.h"

namespace quillon {

namespace {

bool startsWith(std::string_view bytes, std::string_view mark) {
    return bytes.substr(0, mark.size()) == mark;
}

std::string_view kUtf8Mark = "\xEF\xBB\xBF";
std::string_view kUtf16LeMark = "\xFF\xFE";
std::string_view kUtf16BeMark = "\xFE\xFF";

// Counts what a UTF-8 reading of the bytes finds.
struct Utf8Tally {
    Utf8Decoder decoder;
    long multiByte = 0;
    long controls = 0;
    long characters = 0;

    void put(unsigned char b) {
        decoder.put(b, [&](char32_t c) { count(c); });
    }
    void finish() {
        decoder.finish([&](char32_t c) { count(c); });
    }
    void count(char32_t c) {
        ++characters;
        if (c >= 0x80 && c != U'\uFFFD') ++multiByte;
        if (isControl(c)) ++controls;
    }
    bool readsAsUtf8() const { return decoder.errors() == 0 || multiByte > decoder.errors(); }

    // Controls that never stand in text; tab, line, page ends and escape do.
    static bool isControl(char32_t c) {
        if (c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || c == 0x1B)
            return false;
        return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
    }
};

// At most one odd character in a hundred; random bytes give about one in eight.
bool fewOdd(long odd, long characters) {
    return odd * 100 <= characters;
}

bool utf16LooksLikeText(std::string_view bytes, bool bigEndian) {
    auto unitAt = [&](size_t at) {
        const auto hi = static_cast<unsigned char>(bytes[at + (bigEndian ? 0 : 1)]);
        const auto lo = static_cast<unsigned char>(bytes[at + (bigEndian ? 1 : 0)]);
        return static_cast<char32_t>(hi << 8 | lo);
    };
    long odd = 0;
    long characters = 0;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
        const char32_t unit = unitAt(at);
        ++characters;
        if (unit >= 0xD800 && unit <= 0xDBFF && at + 3 < bytes.size()) {
            const char32_t low = unitAt(at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                continue;
            }
        }
        // Controls, lone surrogates, non-characters and the private-use area
        // are rare in text and make up a sixth of random units.
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        const bool privateUse = unit >= 0xE000 && unit <= 0xF8FF;
        if (Utf8Tally::isControl(unit) || surrogate || privateUse || unit >= 0xFFFE) ++odd;
    }
    return fewOdd(odd, characters);
}

}  // namespace

TextEncoding DetectTextEncoding(std::istream& in) {
    std::vector<char> block(64 * 1024);
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    size_t got = static_cast<size_t>(in.gcount());
    const std::string_view first(block.data(), got);
    if (startsWith(first, kUtf8Mark)) return TextEncoding::Utf8;
    if (startsWith(first, kUtf16LeMark)) return TextEncoding::Utf16LittleEndian;
    if (startsWith(first, kUtf16BeMark)) return TextEncoding::Utf16BigEndian;

    Utf8Tally tally;
    while (got > 0) {
        for (size_t i = 0; i < got; ++i) tally.put(static_cast<unsigned char>(block[i]));
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        got = static_cast<size_t>(in.gcount());
    }
    tally.finish();
    return tally.readsAsUtf8() ? TextEncoding::Utf8 : TextEncoding::Windows1252;
}

TextEncoding DetectFileEncoding(const std::string& path) {
    std::ifstream in;
    try {
        const InputFile file(path, "the document", kAnySize);
        in.open(file.Path(), std::ios::binary);
    } catch (const Failure&) {
        return TextEncoding::Utf8;
    }
    if (!in) return TextEncoding::Utf8;
    return DetectTextEncoding(in);
}

bool LooksLikeText(std::string_view head) {
    if (startsWith(head, kUtf16LeMark)) return utf16LooksLikeText(head.substr(2), false);
    if (startsWith(head, kUtf16BeMark)) return utf16LooksLikeText(head.substr(2), true);
    if (startsWith(head, kUtf8Mark)) head.remove_prefix(kUtf8Mark.size());
    if (head.find('\0') != std::string_view::npos) return false;
    Utf8Tally tally;
    for (const char c : head) tally.put(static_cast<unsigned char>(c));
    // The head may end inside a character: that is not an error.
    // A few bad bytes in UTF-8 are dropped when it is read; controls are not.
    if (tally.readsAsUtf8()) return fewOdd(tally.controls, tally.characters);
    long odd = 0;
    for (const char c : head) {
        const char32_t point = AnsiToCodePoint(static_cast<unsigned char>(c));
        if (Utf8Tally::isControl(point)) ++odd;
    }
    return fewOdd(odd, static_cast<long>(head.size()));
}

}  // namespace quillon
