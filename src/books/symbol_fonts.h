#pragma once

#include <QString>

// Fonts whose letters draw other signs: a document in Symbol writes "a" for
// α and "Ú" for ∨; in Wingdings "l" is a round bullet. Their characters are
// read as what they show.
namespace quillon {

enum class SymbolFont { kNone, kSymbol, kWingdings };

// The kind of a font family's name ("Symbol", "Wingdings 2", "'Wingdings'").
SymbolFont SymbolFontNamed(const QString& family);

// The text as its font shows it: Symbol's letters as the Greek letters and
// signs they draw; the Wingdings signs there are characters for, and a space
// for the others (pictures a listener is not read). Characters a program put
// in the private range for the font (U+F020 to U+F0FF) count as their last
// byte; others stay as they are.
QString ShownBySymbolFont(const QString& text, SymbolFont font);

}  // namespace quillon
