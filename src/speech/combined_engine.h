#pragma once

#include <memory>
#include <string>
#include <vector>

#include "speech/speech_engine.h"

namespace quillon {

// Several engines as one: their voices in one list, each engine's after the
// ones before it, so the first engine's voices keep their indices. An engine
// that cannot be reached adds no voices, and the others' stay.
class CombinedEngine : public SpeechEngine {
  public:
    explicit CombinedEngine(std::vector<std::unique_ptr<SpeechEngine>> engines);
    void RereadVoices() override;
    int VoiceCount() override;
    std::string VoiceDescription(int index) override;
    std::string VoiceKey(int index) override;
    std::string VoiceLanguage(int index) override;
    int VoiceNaturalness(int index) override;
    // The most natural voice any engine has for the language; of two alike,
    // the earlier engine's.
    int VoiceForLanguage(const std::string& languageTag) override;
    std::string VoiceFilesIdentity(const std::string& key) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;
    bool AudioOutputAvailable() override;

  private:
    std::vector<SpeechEngine*> engines();
    std::vector<std::unique_ptr<SpeechEngine>> engines_;
};

// How many voices an engine adds: none when it cannot be reached.
int CountVoices(SpeechEngine& engine);

}  // namespace quillon
