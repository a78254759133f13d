#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a person says for what is written, in the voice's language: money with
// the amount first, units after numbers, fractions, times, ISO dates, number
// ranges, e-mail and web addresses, roman numerals after Chapter and the
// like and after names, and common abbreviations. English, German, French
// and Spanish; in other languages a line stays as it is, as the engine says
// it. The user's pronunciation list is applied before, so it wins.
namespace quillon {

// The words of a line as written, each with what is said for it: a pattern
// over two words ("12,50 €", "5 km/h", "Chapter IV") says all of it on its
// first word and nothing on the second, so every written word keeps its place.
struct SpokenWord {
    std::string written;
    std::string said;
};

// The line's words (split at blanks) and what is said for each; the blanks
// between them are single spaces in the said text. `language` is a tag
// ("en-GB", "de"); only its main language counts.
std::vector<SpokenWord> SpokenWordsOf(std::string_view line, const std::string& language);

// The line as the engine should be given it.
std::string SpokenForms(std::string_view line, const std::string& language);

// True for a language whose spoken forms are known.
bool HasSpokenForms(const std::string& language);

}  // namespace quillon
