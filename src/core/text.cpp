/*
 * Byte-level text helpers: ASCII case folding, escaping of control bytes so text prints on one
 * line, a strict UTF-8 check and a plain splitter, none of them locale-dependent.
 */
#include "core/text.h"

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
    // Writes a byte as \x and two lowercase hex digits, so 0x1b gives "\x1b".
    auto escaped = [&](unsigned char b) {
        out += "\\x";
        out += hex[b >> 4];
        out += hex[b & 15];
    };
    for (size_t k = 0; k < text.size(); ++k) {
        const auto b = static_cast<unsigned char>(text[k]);
        // The backslash is doubled first, so a literal "\x41" in a name stays distinct from an
        // escape.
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
            // Both bytes of the pair are escaped, and ++k steps past the second byte so it is not
            // read again.
            escaped(static_cast<unsigned char>(text[++k]));
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    size_t k = 0;
    while (k < text.size()) {
        const auto b = static_cast<unsigned char>(text[k]);
        if (b < 0x80) {
            ++k;
            continue;
        }
        // The lead byte sets the length. 0xc0, 0xc1 and 0xf5 and above are refused, since they can
        // only start overlong or too-large forms.
        const size_t length = b >= 0xc2 && b <= 0xdf   ? 2
                              : b >= 0xe0 && b <= 0xef ? 3
                              : b >= 0xf0 && b <= 0xf4 ? 4
                                                       : 0;
        if (length == 0 || k + length > text.size()) return false;
        // Keeps only the lead byte's payload bits: 0x1f for two bytes, 0x0f for three and 0x07 for
        // four.
        unsigned long code = b & (0xff >> (length + 1));
        for (size_t j = 1; j < length; ++j) {
            const auto c = static_cast<unsigned char>(text[k + j]);
            if ((c & 0xc0) != 0x80) return false;
            code = code << 6 | (c & 0x3f);
        }
        // Rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800, so it fails.
        const unsigned long least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
        if (code < least || code > 0x10ffff || (code >= 0xd800 && code <= 0xdfff)) return false;
        k += length;
    }
    return true;
}

std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        // At npos, at - start still reaches past the end, so the last part runs to the end: "a,,b"
        // gives "a", "" and "b".
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace quillon
