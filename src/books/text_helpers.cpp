/*
 * Shared helpers for the book reader's parsers: the failure they throw, conversion between UTF-8
 * std::string and QString, one-line text, note and picture words by language, list numbers,
 * picture and file-name checks, and path extensions. Each function stands alone; the only state is
 * function-local static tables, built on first use and then only read.
 */
#include "books/text_helpers.h"

#include <QRegularExpression>
#include <map>

#include "books/book_text.h"
#include "core/text.h"

namespace quillon {

namespace {

// Checked before the blank test in Collapsed, so these characters vanish without ever becoming a
// space.
bool invisible(char16_t c) {
    // Soft hyphens, zero-width spaces and stray byte-order marks are never heard.
    return c == 0x00AD || c == 0x200B || c == 0xFEFF;
}

}  // namespace

// Returns the Failure rather than throwing it, so callers write "throw Unreadable(...)".
Failure Unreadable(const std::string& reason) {
    return Failure(errors::kInvalidArgument, reason);
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

// The explicit length means the whole string is converted, even past an embedded NUL byte.
QString Qstr(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Collapsed(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        if (invisible(c.unicode())) continue;
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            space = !out.isEmpty();
            continue;
        }
        if (space) out += u' ';
        space = false;
        out += c;
    }
    return out;
}

Introductions IntroductionsFor(const QString& language) {
    static const std::map<QString, Introductions> kWords = {
        {"en", {"Footnote", "Endnote", "Picture"}},
        {"de", {"Fußnote", "Endnote", "Bild"}},
        {"fr", {"Note", "Note de fin", "Image"}},
        {"es", {"Nota", "Nota final", "Imagen"}},
        {"it", {"Nota", "Nota di chiusura", "Immagine"}},
        {"pt", {"Nota", "Nota final", "Imagem"}},
        {"nl", {"Voetnoot", "Eindnoot", "Afbeelding"}},
        {"sv", {"Fotnot", "Slutnot", "Bild"}},
        {"da", {"Fodnote", "Slutnote", "Billede"}},
        {"nb", {"Fotnote", "Sluttnote", "Bilde"}},
        {"pl", {"Przypis", "Przypis końcowy", "Obraz"}},
        {"cs", {"Poznámka pod čarou", "Vysvětlivka", "Obrázek"}},
        {"ru", {"Сноска", "Концевая сноска", "Изображение"}},
        {"uk", {"Виноска", "Кінцева виноска", "Зображення"}},
        {"ca", {"Nota al peu", "Nota final", "Imatge"}},
        {"ro", {"Notă de subsol", "Notă de final", "Imagine"}},
        {"fi", {"Alaviite", "Loppuviite", "Kuva"}},
        {"hu", {"Lábjegyzet", "Végjegyzet", "Kép"}},
        {"tr", {"Dipnot", "Son not", "Resim"}},
        {"el", {"Υποσημείωση", "Σημείωση τέλους", "Εικόνα"}},
        {"ar", {"حاشية", "تعليق ختامي", "صورة"}},
        {"fa", {"پانویس", "یادداشت پایانی", "تصویر"}},
        {"he", {"הערת שוליים", "הערת סיום", "תמונה"}},
        {"hi", {"पादटिप्पणी", "अंतिम टिप्पणी", "चित्र"}},
        {"id", {"Catatan kaki", "Catatan akhir", "Gambar"}},
        {"vi", {"Chú thích", "Chú thích cuối", "Hình ảnh"}},
        {"ja", {"脚注", "文末脚注", "画像"}},
        {"zh", {"脚注", "尾注", "图片"}},
        {"ko", {"각주", "미주", "그림"}},
    };
    // Only the part before the first '-' or '_' counts, lowered: "de-AT" gives "de", "pt_BR" gives
    // "pt", and "" matches nothing.
    QString base = language.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
    if (base == u"iw") base = QStringLiteral("he");  // the old code some books still give
    if (base == u"no" || base == u"nn") base = QStringLiteral("nb");
    const auto found = kWords.find(base);
    // "en" is in the table, so at() cannot throw here; any language not listed gets the English
    // words.
    return found != kWords.end() ? found->second : kWords.at("en");
}

QString ListNumber(int number, const QString& format) {
    // Decimal takes any number, zero and negatives included.
    if (format == u"1") return QString::number(number);
    if ((format == u"a" || format == u"A") && number > 0) {
        QString letters;
        // Bijective base 26: for 28, (28-1)%26 is 1, giving 'b'; n becomes 27/26 = 1, giving 'a'
        // in front, so "ab". 26 gives "z" and 27 gives "aa".
        for (int n = number; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'a' + (n - 1) % 26));
        return format == u"A" ? letters.toUpper() : letters;
    }
    // Roman numerals are written only from 1 to 3999; anything outside, or a letter format with
    // number 0 or below, falls through to an empty string.
    if ((format == u"i" || format == u"I") && number > 0 && number < 4000) {
        static const std::pair<int, const char*> kRoman[] = {
            {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
            {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
        QString roman;
        int n = number;
        for (const auto& [value, letters] : kRoman) {
            // Greedy from the largest value: 1994 gives "m", "cm", "xc", "iv", so "mcmxciv".
            for (; n >= value; n -= value) roman += QLatin1String(letters);
        }
        return format == u"I" ? roman.toUpper() : roman;
    }
    return {};
}

bool IsOnlyAFileName(const QString& text) {
    // The text before the extension may hold no whitespace at all; the text is trimmed first, so
    // blanks at the ends don't count.
    static const QRegularExpression kFileName(
        QStringLiteral("^[^\\s]*\\.(jpe?g|png|gif|svg|webp|bmp|tiff?|emf|wmf|avif)$"),
        QRegularExpression::CaseInsensitiveOption);
    return kFileName.match(text.trimmed()).hasMatch();
}

void KeepCover(BookText& book, std::string bytes) {
    // No bytes means no cover and no note.
    if (bytes.empty()) return;
    if (!IsJpegOrPng(bytes)) {
        book.notes.push_back("its cover picture is not a JPEG or PNG and was left out");
    } else if (bytes.size() > kMostCoverBytes) {
        book.notes.push_back("its cover picture is over " + std::to_string(kMostCoverBytes >> 20) +
                             " MB and was left out");
    } else {
        book.cover = std::move(bytes);
    }
}

bool IsJpegOrPng(const std::string& bytes) {
    // rfind at position 0 is a prefix test: JPEG data starts FF D8 FF, PNG data with its
    // eight-byte signature.
    return bytes.rfind("\xFF\xD8\xFF", 0) == 0 || bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0;
}

std::string ExtensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    // A dot before the last slash belongs to a directory: "dir.v2/readme" gives "", while
    // "a.tar.gz" gives ".gz" and ".bashrc" gives ".bashrc".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerAscii(path.substr(dot));
}

}  // namespace quillon
