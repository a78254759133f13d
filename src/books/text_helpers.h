#pragma once

#include <QString>
#include <string>

#include "core/failure.h"

// What the book reader's parsers share: their failure and the text of a line.
namespace quillon {

// A file that cannot be read as the book it claims to be; the reason is one line.
Failure Unreadable(const std::string& reason);

std::string Utf8(const QString& text);
QString Qstr(const std::string& text);

// The text on one line: runs of spaces and controls made one space, ends
// trimmed; soft hyphens, zero-width spaces and stray byte-order marks dropped.
QString Collapsed(const QString& text);

// The words that introduce a note and a picture's description, in the
// language a document declares ("de-AT"); English for one not listed.
struct Introductions {
    QString footnote, endnote, picture;
};
Introductions IntroductionsFor(const QString& language);

// "1", "b", "III": `number` as a list writes it in `format` ("1", "a", "A",
// "i", "I"); empty for any other format.
QString ListNumber(int number, const QString& format);

// True for a picture's description that only names its file ("cover.jpg",
// "images/fig 2.png" is not: it has a blank), which says nothing to a listener.
bool IsOnlyAFileName(const QString& text);

// True for the bytes of a JPEG or a PNG picture.
bool IsJpegOrPng(const std::string& bytes);

// A path's extension, lower case, with its dot; empty when it has none.
std::string ExtensionOf(const std::string& path);

}  // namespace quillon
