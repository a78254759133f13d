#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The language a text is written in, as a lower-case tag the speech engines
// know ("fr", "el", "pt"), read by CLD2 from its first few thousand words; ""
// when the text gives no reliable answer.
std::string DetectTextLanguage(std::string_view text);

}  // namespace quillon
