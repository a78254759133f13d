/*
 * Converts text between Windows-1252 bytes, Unicode code points and UTF-8. The 32-entry table
 * covers only bytes 0x80 to 0x9F, and every other byte below 0x100 is its own code point. The
 * conversions to ANSI decode UTF-8 first and then map each code point. The conversions back go
 * byte by byte through AnsiToCodePoint and EncodeUtf8.
 */
#include "core/codepage.h"

namespace quillon {

namespace {
// 0x80..0x9F of Windows-1252; zero marks the undefined bytes.
constexpr char32_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
}  // namespace

// Only bytes 0x80 to 0x9F with a nonzero table entry change value. Every other byte, the undefined
// ones included, comes back as the code point of the same number.
char32_t AnsiToCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0) return kHigh[byte - 0x80];
    return byte;
}

int CodePointToAnsi(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    // A defined byte in this range stands for another character, so the code point of the same
    // number has no byte. An undefined one maps back to itself, which keeps the round trip whole.
    if (cp >= 0x80 && cp <= 0x9F) return kHigh[cp - 0x80] == 0 ? static_cast<int>(cp) : -1;
    // Any code point left over can only come from the table, so its index gives the byte.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == cp) return 0x80 + i;
    }
    return -1;
}

std::u32string DecodeUtf8(const std::string& s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int extra = -1;
        // The top bits of the lead byte decide how many continuation bytes follow, from 0 to 3. A
        // lead byte matching none of the patterns is left at -1.
        if (c < 0x80)
            extra = 0;
        else if ((c >> 5) == 6)
            extra = 1;
        else if ((c >> 4) == 14)
            extra = 2;
        else if ((c >> 3) == 30)
            extra = 3;
        if (extra < 0) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        // The lead byte keeps its 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes.
        char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // On a bad or missing continuation, only the lead byte is consumed, so the bytes after it
        // are decoded again as new lead bytes.
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += extra + 1;
    }
    return out;
}

// The stream decoder's characters are thrown away. Its error count decides the result, and
// finish() counts a cut-short tail as an error.
bool IsValidUtf8(const std::string& bytes) {
    Utf8Decoder decoder;
    auto ignore = [](char32_t) {};
    for (const char c : bytes) decoder.put(static_cast<unsigned char>(c), ignore);
    decoder.finish(ignore);
    return decoder.errors() == 0;
}

std::string EncodeUtf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string EncodeUtf8(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t cp : text) out += EncodeUtf8(cp);
    return out;
}

std::string ToAnsi(const std::string& utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : DecodeUtf8(utf8)) {
        const int b = CodePointToAnsi(cp);
        // Any code point the code page cannot hold becomes a single "?", whatever its UTF-8
        // length.
        out += b < 0 ? '?' : static_cast<char>(b);
    }
    return out;
}

std::string FromAnsi(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size());
    for (char c : ansi) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // For example, byte 0xE9 becomes U+00E9 and then the two bytes C3 A9.
            out += EncodeUtf8(AnsiToCodePoint(b));
        }
    }
    return out;
}

}  // namespace quillon
