#pragma once

#include <QChar>
#include <QString>
#include <string>

#include "conversion/plain_forms.h"

namespace quillon::test {

// The cleaning rule for one line, written plainly to check the single pass
// against: "&#xa0;" removed in one scan from the left, the plain forms, then
// each character judged by its neighbours; a line break adds one. Gives the
// cleaned UTF-8 text and adds the line's length in characters to `characters`.
inline std::string PlainCleanLine(const std::string& line, bool lineBreak, long& characters) {
    std::string kept;
    for (size_t at = 0; at < line.size();) {
        if (line.compare(at, 6, "&#xa0;") == 0) {
            at += 6;
        } else {
            kept += line[at++];
        }
    }
    std::u32string text = QString::fromUtf8(kept).toStdU32String();
    std::u32string plain;
    for (const char32_t c : text) {
        if (const auto form = PlainFormForSpeech(c))
            plain += *form;
        else
            plain += c;
    }
    text = plain;
    const std::u32string signs = U"%$&+=€£¥¢°§−×÷±‰";
    const std::u32string spacedMarks = U"。．｡！？、，､：；";
    const std::u32string spacedAs = U"...!?,,,,;";
    const std::u32string plainMarks = U"،؛؟।॥።։۔";
    const std::u32string plainAs = U",;?.....";
    // The nearest character before i that is not a combining mark nor a soft hyphen.
    auto base = [&](size_t i) -> char32_t {
        while (i > 0 && (QChar::isMark(text[i - 1]) || text[i - 1] == U'\u00AD')) --i;
        return i > 0 ? text[i - 1] : U' ';
    };
    std::u32string cleaned;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        const char32_t next = i + 1 < text.size() ? text[i + 1] : U' ';
        if (c == U'\u00AD') continue;
        if (const size_t m = spacedMarks.find(c); m != std::u32string::npos) {
            cleaned += spacedAs[m];
            cleaned += U' ';
            continue;
        }
        if (const size_t m = plainMarks.find(c); m != std::u32string::npos) {
            cleaned += plainAs[m];
            continue;
        }
        if (c == U'-' && !QChar::isLetterOrNumber(base(i)) && QChar::isNumber(next)) {
            cleaned += U'−';
            continue;
        }
        if (c == U':' && QChar::isLetter(base(i))) {
            cleaned += U',';
            continue;
        }
        bool keep = QChar::isLetterOrNumber(c) || signs.find(c) != std::u32string::npos ||
                    std::u32string(U" .,?!;").find(c) != std::u32string::npos;
        if (QChar::isMark(c)) keep = QChar::isLetterOrNumber(base(i));
        if (c == U'\'' || c == U'\u2019') keep = QChar::isLetter(base(i)) && QChar::isLetter(next);
        cleaned += keep ? c : U' ';
    }
    if (lineBreak) cleaned += U'\n';
    characters += static_cast<long>(text.size()) + (lineBreak ? 1 : 0);
    return QString::fromStdU32String(cleaned).toStdString();
}

}  // namespace quillon::test
