#include "conversion/sentence_marks.h"

#include <QChar>

#include "core/codepage.h"

namespace quillon {

namespace {

bool endsSentence(char c) {
    return c == '.' || c == '?' || c == '!';
}

}  // namespace

std::string MarkSentences(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    bool capitalNext = true;  // at a sentence's start: the next letter is its first
    Utf8Decoder decoder;
    auto put = [&](char32_t c) {
        if (c == '\n') {
            size_t end = out.size();
            while (end > 0 && out[end - 1] == ' ') --end;
            if (end > 0 && out[end - 1] != '\n' && !endsSentence(out[end - 1])) {
                // A clause mark at a paragraph's end becomes its full stop.
                if (out[end - 1] == ',' || out[end - 1] == ';') --end;
                out.resize(end);
                out += '.';
            } else {
                out.resize(end);
            }
            out += '\n';
            capitalNext = true;
            return;
        }
        if (c == ' ' && !out.empty() && endsSentence(out.back())) capitalNext = true;
        if (capitalNext && QChar::isLetterOrNumber(c)) {
            capitalNext = false;
            c = QChar::toUpper(c);
        }
        out += EncodeUtf8(c);
    };
    for (const char c : text) decoder.put(static_cast<unsigned char>(c), put);
    decoder.finish(put);
    return out;
}

}  // namespace quillon
