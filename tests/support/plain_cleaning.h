#pragma once

#include <QChar>
#include <QString>
#include <string>

namespace quillon::test {

// The cleaning rule for one line, written plainly to check the single pass
// against: "&#xa0;" removed in one scan from the left, Unicode lower-casing, then
// each character judged by its neighbours; a line break adds one space. Gives the
// cleaned UTF-8 text and adds its length in characters to `characters`.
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
    for (char32_t& c : text) c = QChar::toLower(c);
    // The nearest character before i that is not a combining mark.
    auto base = [&](size_t i) -> char32_t {
        while (i > 0 && QChar::isMark(text[i - 1])) --i;
        return i > 0 ? text[i - 1] : U' ';
    };
    std::u32string cleaned = text;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        bool keep =
            QChar::isLetterOrNumber(c) || std::u32string(U" .,?!;").find(c) != std::u32string::npos;
        if (QChar::isMark(c)) keep = QChar::isLetterOrNumber(base(i));
        if (c == U'\'' || c == U'\u2019') {
            keep = QChar::isLetter(base(i)) && i + 1 < text.size() && QChar::isLetter(text[i + 1]);
        }
        if (!keep) cleaned[i] = U' ';
    }
    if (lineBreak) cleaned += U'\n';
    characters += static_cast<long>(cleaned.size());
    return QString::fromStdU32String(cleaned).toStdString();
}

}  // namespace quillon::test
