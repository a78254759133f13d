#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/speech_engine.h"

namespace quillon {

// What the voice order needs to know of one engine voice.
struct VoiceEntry {
    std::string name;        // display name
    std::string identifier;  // what selects it in the engine
    // Languages in the engine's order, each with its priority (lower is better).
    std::vector<std::pair<int, std::string>> languages;
};

// The user's language from LC_ALL, LC_MESSAGES or LANG (the first one set), as
// a lower-case tag such as "en-us" or "de"; "en" when none names a language.
std::string UserLanguageTag();

// The engine library's version ("1.51").
std::string EspeakVersion();

// The position of the best voice for a language: the exact tag, else its main
// language ("pt" for "pt-br"), each by the engine's priority; -1 when none.
int BestVoiceForLanguage(const std::vector<VoiceEntry>& voices, const std::string& languageTag);

// The engine's voices with the best voice for the language first (exact tag,
// then its main language, then English), all others in the engine's order.
std::vector<VoiceEntry> OrderVoicesForLanguage(std::vector<VoiceEntry> voices,
                                               const std::string& languageTag);

// The engine's speed in words per minute for a rate of -10..10, the one mapping
// for every synthesis (conversion and Test Speed): the engine's normal speed at
// 0, geometric on each side, its slowest at -10 and its fastest at +10 (one
// below its nominal maximum, where it would speak more slowly), each position a
// different speed.
int EspeakSpeedForRate(int rate);

// The speech engine on libespeak-ng.
class EspeakEngine : public SpeechEngine {
  public:
    void RereadVoices() override;
    int VoiceCount() override;
    std::string VoiceDescription(int index) override;
    std::string VoiceKey(int index) override;
    std::string VoiceLanguage(int index) override;
    int VoiceForLanguage(const std::string& languageTag) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;
    bool AudioOutputAvailable() override;
};

}  // namespace quillon
