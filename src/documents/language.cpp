#include "documents/language.h"

#include <cld2/public/compact_lang_det.h>
#include <cld2/public/encodings.h>

#include <cstdio>  // the detector's header uses FILE without including it
// The code of a language is declared only among the detector's own headers.
#include <cld2/internal/lang_script.h>

#include "core/codepage.h"
#include "core/text.h"

namespace quillon {

std::string DetectTextLanguage(std::string_view text) {
    // Enough text for a sure answer, cut before a character's first byte.
    constexpr size_t kSample = 64 * 1024;
    if (text.size() > kSample) text = text.substr(0, Utf8CharStart(text, kSample));
    bool reliable = false;
    const CLD2::Language language =
        CLD2::DetectLanguage(text.data(), static_cast<int>(text.size()), true, &reliable);
    if (!reliable || language == CLD2::UNKNOWN_LANGUAGE) return "";
    std::string tag = LowerAscii(CLD2::LanguageCode(language));
    // The detector keeps a few retired codes.
    if (tag == "iw") tag = "he";
    if (tag == "in") tag = "id";
    if (tag == "ji") tag = "yi";
    return tag;
}

}  // namespace quillon
