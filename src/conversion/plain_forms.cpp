/*
 * Maps look-alike Unicode characters to their compatibility-normalized plain forms for the speech
 * engines, and rewrites a UTF-8 line that way, optionally recording where each output byte came
 * from.
 */
#include "conversion/plain_forms.h"

#include <QChar>
#include <QString>
#include <string_view>

#include "core/codepage.h"

namespace quillon {

std::optional<std::u32string> PlainFormForSpeech(char32_t c) {
    // ASCII and the C1 controls, everything below U+00A0, are their own forms.
    if (c < 0xA0) return std::nullopt;
    // Marks the cleaning turns into a mark and a space, as in the text around them.
    if (std::u32string_view(U"．｡！？，､：；").find(c) != std::u32string_view::npos)
        return std::nullopt;
    switch (QChar::decompositionTag(c)) {
        case QChar::Wide:
        case QChar::Narrow:
        case QChar::Compat:
        case QChar::Font:
        case QChar::Initial:
        case QChar::Medial:
        case QChar::Final:
        case QChar::Isolated:
        case QChar::Small:
        case QChar::Square:
        case QChar::Circle:
            break;
        default:
            return std::nullopt;
    }
    const char32_t one[] = {c};
    // NFKC of one character: full-width "Ａ" gives "A", and the ligature "ﬁ" gives "fi".
    return QString::fromUcs4(one, 1).normalized(QString::NormalizationForm_KC).toStdU32String();
}

std::string PlainLineForSpeech(std::string_view line, std::vector<size_t>* origin) {
    std::string out;
    out.reserve(line.size());
    if (origin) origin->clear();
    Utf8Decoder decoder;
    size_t begin = 0;
    size_t at = 0;
    auto put = [&](char32_t c, size_t from) {
        const auto plain = PlainFormForSpeech(c);
        const size_t before = out.size();
        out += plain ? EncodeUtf8(*plain) : EncodeUtf8(c);
        // Every output byte of a character maps to that character's first input byte: "ﬁ" starting
        // at byte 5 yields two bytes, both recorded as 5.
        if (origin) origin->insert(origin->end(), out.size() - before, from);
    };
    for (; at < line.size(); ++at) {
        decoder.put(static_cast<unsigned char>(line[at]), [&](char32_t c) {
            put(c, begin);
            // begin moves past the byte that completed a character, so the next character's origin
            // is its own first byte.
            begin = at + 1;
        });
    }
    // Flushes whatever the decoder still holds at the line's end.
    decoder.finish([&](char32_t c) { put(c, begin); });
    if (origin) origin->push_back(line.size());
    return out;
}

}  // namespace quillon
