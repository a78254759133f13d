#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "speech/speech_engine.h"

namespace quillon {

// The signs Flite would pass over in silence (€ £ ° § − × ÷ ...) in English
// words; it says % $ + = itself.
std::string FliteWordsForSigns(const std::string& text);

// The engine library's version ("2.2").
std::string FliteVersion();

// Flite's duration stretch for a rate of -10..10: the speeds of the espeak-ng
// mapping relative to its normal speed (1 at 0, larger is slower), so a rate
// position means the same pace with every voice.
double FliteDurationStretch(int rate);

// The English voices built into Debian's libflite: "English (US) slt — Flite",
// rms, awb and kal16. File mode writes 22,050 Hz 16-bit mono WAV like espeak-ng.
class FliteEngine : public SpeechEngine {
  public:
    int VoiceCount() override;
    std::string VoiceDescription(int index) override;
    std::string VoiceKey(int index) override;
    std::string VoiceLanguage(int index) override;
    int VoiceNaturalness(int index) override;
    int VoiceForLanguage(const std::string& languageTag) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;
};

}  // namespace quillon
