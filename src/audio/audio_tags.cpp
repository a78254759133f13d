/*
 * Builds the text that goes into an audio file's tag: chapter titles cleaned and cut to length, an
 * ISO 639-2 language code taken from a language tag, and the string recording a document's size
 * and modification time.
 */
#include "audio/audio_tags.h"

#include <QLocale>
#include <QString>
#include <cstdio>

#include "core/codepage.h"

namespace quillon {

std::string ChapterTitle(const std::string& heading, int number) {
    QString title;
    bool space = false;
    for (const QChar c :
         QString::fromUtf8(heading.data(), static_cast<qsizetype>(heading.size()))) {
        const auto category = c.category();
        // Control characters are dropped unless they count as white space. Tabs and newlines fall
        // through to the space handling below.
        if (category == QChar::Other_Control && !c.isSpace()) continue;
        if (category == QChar::Other_Format) continue;
        if (c.isSpace()) {
            // A space is owed only after some text, so leading white space is dropped and runs
            // collapse: "  a \t b " gives "a b".
            space = !title.isEmpty();
            continue;
        }
        if (space) title += u' ';
        space = false;
        title += c;
    }
    std::string text = title.toStdString();
    if (text.empty()) return "Chapter " + std::to_string(number);
    if (text.size() <= kChapterTitleBytes) return text;
    const std::string ellipsis = "\u2026";
    // The ellipsis takes 3 bytes in UTF-8, so at most 117 bytes are kept, moved back to a
    // character's start. Trailing spaces are then trimmed before the ellipsis is added.
    std::string cut = text.substr(0, Utf8CharStart(text, kChapterTitleBytes - ellipsis.size()));
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut + ellipsis;
}

std::string Iso639Part2(const std::string& languageTag) {
    // "de_AT" becomes "de-AT", and only the primary subtag "de" is looked up.
    QString tag = QString::fromStdString(languageTag).replace(u'_', u'-');
    const QLocale::Language language = QLocale::codeToLanguage(tag.section(u'-', 0, 0));
    if (language == QLocale::AnyLanguage || language == QLocale::C) return "";
    return QLocale::languageToCode(language, QLocale::ISO639Part2).toStdString();
}

std::string SourceStateOf(const FileIdentity& identity) {
    char nanoseconds[16];
    // Nanoseconds are zero-padded to nine digits, so 5000 prints as "000005000" after the dot.
    std::snprintf(nanoseconds, sizeof nanoseconds, "%09lld", identity.changedNanoseconds);
    return "size=" + std::to_string(identity.size) +
           " modified=" + std::to_string(identity.changedSeconds) + "." + nanoseconds;
}

}  // namespace quillon
