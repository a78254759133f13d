/*
 * Passes user-facing text through an optional translator installed at run time. It falls back to
 * English, substitutes counts for %n and fills positional %1 to %9 arguments.
 */
#include "core/translation.h"

#include <atomic>

namespace quillon {

namespace {

// An atomic pointer lets one thread install the translator while other threads read it.
std::atomic<Translator> g_translator{nullptr};

std::string withCount(std::string text, long long n) {
    const std::string count = std::to_string(n);
    for (size_t at = text.find("%n"); at != std::string::npos; at = text.find("%n", at)) {
        text.replace(at, 2, count);
        // Searching again after the inserted count keeps its digits from being rescanned.
        at += count.size();
    }
    return text;
}

}  // namespace

void SetTranslator(Translator translator) {
    g_translator = translator;
}

std::string Tr(const char* context, const char* source) {
    const Translator translate = g_translator.load();
    return translate != nullptr ? translate(context, source, nullptr, -1) : source;
}

std::string TrN(const char* context, const char* plural, const char* singular, long long n) {
    const std::string english = withCount(plural, n);
    if (const Translator translate = g_translator.load()) {
        // The translator gets both forms and n. A result equal to the English plural counts as
        // untranslated, so for n = 1 with "%n files" and "%n file" the result falls back to "1
        // file".
        std::string text = translate(context, plural, singular, static_cast<int>(n));
        // A translation never reads as the English plural does.
        if (text != english) return text;
    }
    return n == 1 ? withCount(singular, n) : english;
}

std::string Arg(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
    std::string text;
    text.reserve(pattern.size());
    for (size_t k = 0; k < pattern.size(); ++k) {
        const char c = pattern[k];
        // Only %1 to %9 that fall within the list are replaced: Arg("%1 of %3", {"a","b"}) gives
        // "a of %3".
        if (c == '%' && k + 1 < pattern.size() && pattern[k + 1] >= '1' && pattern[k + 1] <= '9') {
            const size_t index = static_cast<size_t>(pattern[k + 1] - '1');
            if (index < arguments.size()) {
                text += *(arguments.begin() + index);
                ++k;
                continue;
            }
        }
        text += c;
    }
    return text;
}

}  // namespace quillon
