#pragma once

#include <string>

namespace quillon {

// Product configuration values.
inline constexpr const char* kMakerWord = "Tarnwell";
inline constexpr const char* kProductName = "Quillon Converter Software";
inline constexpr const char* kSupportEmail = "support@tarnwell.example";
inline constexpr const char* kMakerWebAddress = "www.tarnwell.example";
inline constexpr const char* kVersion = QUILLON_VERSION;
inline constexpr const char* kVoicesWebAddress = "https://huggingface.co/rhasspy/piper-voices";
inline constexpr const char* kLanguagesWebAddress =
    "https://github.com/espeak-ng/espeak-ng/blob/master/docs/languages.md";

// Location strings of the error report start with the project word and build date.
inline constexpr const char* kLocationPrefix = "Quillon2021/08/31.";
inline constexpr const char* kWalkLocationPrefix = "Marrowby2021/08/31.";

// The product name cut at its last space, repeated while longer than 40 characters.
std::string ApplicationTitleFor(const std::string& productName);

// Sets the title that untitled message boxes carry.
void SetApplicationTitle();
const std::string& ApplicationTitle();

}  // namespace quillon
