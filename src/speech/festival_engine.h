#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/found_voices_engine.h"
#include "speech/speech_engine.h"

namespace quillon {

// A Festival voice installed on the system, as its files say.
struct FestivalVoiceFiles {
    std::string name;      // "cmu_us_slt_arctic_hts": its voice_ command's name
    std::string language;  // "en-US"; empty when its files do not say
    std::string folder;    // its folder, whose files make its identity
    bool hts = false;      // a statistical (HTS) voice; else diphone or unit selection
};

// The Festival voices in `voicesFolder` (Debian's /usr/share/festival/voices:
// LANGUAGE/NAME/festvox/NAME.scm), in name order; their language from the
// voice's own proclaim_voice (language and dialect).
std::vector<FestivalVoiceFiles> FestivalVoicesIn(const std::string& voicesFolder);

// Festival's version as the module was built with it.
std::string FestivalVersion();

// Festival's voices installed with Debian's festvox packages: "English (US)
// cmu_us_slt_arctic_hts — Festival", key "festival:cmu_us_slt_arctic_hts".
// The speech worker speaks them through the Festival module (loaded only
// then), a sentence at a time, resampled to 22,050 Hz.
class FestivalEngine : public FoundVoicesEngine<FestivalVoiceFiles> {
  public:
    FestivalEngine();
    std::string VoiceDescription(int index) override;
    int VoiceNaturalness(int index) override;
    int VoiceForLanguage(const std::string& languageTag) override;
    std::string VoiceFilesIdentity(const std::string& key) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;

  private:
    std::vector<FestivalVoiceFiles> findVoices() override;
};

}  // namespace quillon
