/*
 * Byte-level text helpers: ASCII lowercasing, escaping control bytes so they show as text, and
 * splitting at one separator byte. Each works byte by byte, so UTF-8 sequences pass through
 * unchanged; the one exception is that EscapeControls escapes the two-byte C1 controls.
 */
#include "base/text.h"

namespace quillon {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string text) {
    for (char& c : text) c = LowerAscii(c);
    return text;
}

std::string EscapeControls(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    // Writes one byte as "\x" and two lowercase hex digits, high nibble first: the byte 0x1b
    // becomes "\x1b".
    auto escaped = [&](unsigned char b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        // A backslash in the text is doubled, so an escape made here can always be told apart from
        // the text's own backslashes.
        if (b == '\\') {
            out += "\\\\";
        } else if (b == '\n') {
            out += "\\n";
        } else if (b == '\r') {
            out += "\\r";
        } else if (b == '\t') {
            out += "\\t";
        } else if (b < 0x20 || b == 0x7f) {
            escaped(b);
        } else if (b == 0xc2 && k + 1 < text.size() &&
                   static_cast<unsigned char>(text[k + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[k + 1]) < 0xa0) {
            // A C1 control in UTF-8: some terminals take U+0085 for a line end.
            escaped(b);
            // Both bytes of the pair are escaped and the index steps past the second one: U+0085
            // comes out as "\xc2\x85".
            escaped(static_cast<unsigned char>(text[++k]));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(separator, start);
        // When no separator is left, at is npos and at - start wraps round; substr then takes the
        // rest of the text. "a,,b" gives "a", "", "b", and a trailing separator gives a last empty
        // part.
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace quillon
