#pragma once

#include <memory>
#include <string>

#include "speech/speech_engine.h"

namespace quillon {

// Two engines in one voice list: every voice of the first at its own index,
// then the second's after them.
class CombinedEngine : public SpeechEngine {
  public:
    CombinedEngine(std::unique_ptr<SpeechEngine> first, std::unique_ptr<SpeechEngine> second);
    void RereadVoices() override;
    int VoiceCount() override;
    std::string VoiceDescription(int index) override;
    std::string VoiceKey(int index) override;
    int VoiceForLanguage(const std::string& languageTag) override;
    std::unique_ptr<SpeechVoice> CreateVoice() override;
    bool AudioOutputAvailable() override;

  private:
    int secondCount();
    std::unique_ptr<SpeechEngine> first_;
    std::unique_ptr<SpeechEngine> second_;
};

}  // namespace quillon
