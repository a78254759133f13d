#include "books/text_helpers.h"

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

std::string ExtensionOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const auto dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return LowerAscii(path.substr(dot));
}

}  // namespace quillon
