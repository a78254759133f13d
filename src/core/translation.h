#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Texts users read go through here, so they can be shown in the user's
// language; the English text is the source and what shows without a
// translation. This layer has no Qt: the program that shows the texts installs
// the translation (app/translations.h).
//
// lupdate finds these calls by the aliases the build gives it: Tr and TrN as
// QCoreApplication::translate, QUILLON_TR_NOOP as QT_TRANSLATE_NOOP.

// Marks a text kept in a constant for the translators; Tr translates it where
// it is shown, in the same context.
#define QUILLON_TR_NOOP(context, text) text

namespace quillon {

// The text in the user's language.
std::string Tr(const char* context, const char* source);

// A text with a count: `plural` holds %n and is the source translators see,
// with `singular` beside it for them; without a translation English picks
// `singular` for 1 and `plural` otherwise. %n becomes the count.
std::string TrN(const char* context, const char* plural, const char* singular, long long n);

// Puts each argument in for its %1, %2, ... in one pass, so an argument's own
// "%2" stays as it is.
std::string Arg(std::string_view pattern, std::initializer_list<std::string_view> arguments);

// What translates, as QCoreApplication::translate does: the context, the source
// text, its disambiguation (TrN's English singular) and the count (or -1); the
// source itself, its %n filled in, when there is no translation.
using Translator = std::string (*)(const char* context, const char* source,
                                   const char* disambiguation, int n);
void SetTranslator(Translator translator);

}  // namespace quillon
