#include "books/symbol_fonts.h"

namespace quillon {

namespace {

// Symbol's characters from 0x20 to 0xFF, as Unicode; 0 for none.
constexpr char16_t kSymbol[224] = {
    // 0x20
    u' ', u'!', 0x2200, u'#', 0x2203, u'%', u'&', 0x220B, u'(', u')', 0x2217, u'+', u',', 0x2212,
    u'.', u'/',
    // 0x30
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, u'[',
    0x2234, u']', 0x22A5, u'_',
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, u'{',
    u'|', u'}', 0x223C, 0,
    // 0x80 to 0x9F: nothing
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0};

// The Wingdings signs Unicode has and documents use most: bullets, boxes,
// ticks, crosses, hands and arrows.
char16_t wingding(char16_t code) {
    switch (code) {
        case 0x22:
            return 0x2702;  // scissors
        case 0x28:
            return 0x260E;  // telephone
        case 0x2A:
            return 0x2709;  // envelope
        case 0x3F:
            return 0x270D;  // writing hand
        case 0x46:
            return 0x261E;  // pointing right
        case 0x4A:
            return 0x263A;  // smiling face
        case 0x4C:
            return 0x2639;  // frowning face
        case 0x6C:
            return 0x25CF;  // black circle
        case 0x6D:
            return 0x274D;
        case 0x6E:
            return 0x25A0;  // black square
        case 0x6F:
            return 0x25A1;  // white square
        case 0x71:
            return 0x2751;
        case 0x72:
            return 0x2752;
        case 0x73:
            return 0x2B27;
        case 0x74:
            return 0x29EB;
        case 0x75:
            return 0x25C6;  // black diamond
        case 0x76:
            return 0x2756;
        case 0x77:
            return 0x2B25;
        case 0x9F:
            return 0x2022;  // bullet
        case 0xA1:
            return 0x25CB;  // white circle
        case 0xA7:
            return 0x25AA;  // small black square
        case 0xA8:
            return 0x25FB;
        case 0xAB:
            return 0x2605;  // black star
        case 0xD8:
            return 0x27A2;  // arrowhead
        case 0xE0:
            return 0x2192;
        case 0xE8:
            return 0x2794;
        case 0xEF:
            return 0x21E6;
        case 0xF0:
            return 0x21E8;
        case 0xFB:
            return 0x2717;  // ballot x
        case 0xFC:
            return 0x2714;  // check mark
        case 0xFD:
            return 0x2612;  // ballot box with x
        case 0xFE:
            return 0x2611;  // ballot box with check
        default:
            return 0;
    }
}

}  // namespace

SymbolFont SymbolFontNamed(const QString& family) {
    QString name = family.trimmed().toLower();
    name.remove(u'\'').remove(u'"');
    if (name == u"symbol" || name == u"opensymbol symbol") return SymbolFont::kSymbol;
    if (name.startsWith(u"wingdings") || name.startsWith(u"webdings") || name == u"zapf dingbats" ||
        name == u"zapfdingbats")
        return SymbolFont::kWingdings;
    return SymbolFont::kNone;
}

QString ShownBySymbolFont(const QString& text, SymbolFont font) {
    if (font == SymbolFont::kNone) return text;
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        char16_t code = c.unicode();
        if (code >= 0xF020 && code <= 0xF0FF) code -= 0xF000;
        if (code < 0x20 || code > 0xFF) {
            shown += c;  // a character of its own: a space, a line's end, a real sign
            continue;
        }
        const char16_t sign = font == SymbolFont::kSymbol ? kSymbol[code - 0x20] : wingding(code);
        shown += sign != 0 ? QChar(sign) : QChar(u' ');
    }
    return shown;
}

}  // namespace quillon
