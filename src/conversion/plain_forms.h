#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The plain forms of characters that are another's look: full-width and
// half-width forms (＝＋％ＡＢＣ１０), ligatures, Arabic presentation forms,
// circled and squared ones. The engines are given the plain form; what the
// document shows (its subtitles) keeps the look. Superscripts, subscripts and
// fractions keep their own forms, which the engines say as such.
namespace quillon {

// The plain form of `c`, or nothing when it is its own.
std::optional<std::u32string> PlainFormForSpeech(char32_t c);

// A UTF-8 line in plain forms; `origin`, when given, gets for each byte of the
// result the byte of `line` its character came from (and one more entry, the
// line's end).
std::string PlainLineForSpeech(std::string_view line, std::vector<size_t>* origin = nullptr);

}  // namespace quillon
