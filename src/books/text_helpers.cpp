#include "books/text_helpers.h"

#include <map>

#include "books/book_text.h"
#include "core/text.h"

namespace quillon {

namespace {

bool invisible(char16_t c) {
    // Soft hyphens, zero-width spaces and stray byte-order marks are never heard.
    return c == 0x00AD || c == 0x200B || c == 0xFEFF;
}

}  // namespace

Failure Unreadable(const std::string& reason) {
    return Failure(errors::kInvalidArgument, reason);
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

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
    };
    const QString base = language.section(u'-', 0, 0).toLower();
    const auto found = kWords.find(base);
    return found != kWords.end() ? found->second : kWords.at("en");
}

void KeepCover(BookText& book, std::string bytes) {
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
    return bytes.rfind("\xFF\xD8\xFF", 0) == 0 || bytes.rfind("\x89PNG\r\n\x1A\n", 0) == 0;
}

std::string ExtensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerAscii(path.substr(dot));
}

}  // namespace quillon
