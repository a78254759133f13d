#pragma once

#include <string>
#include <vector>

#include "core/failure.h"
#include "speech/speech_engine.h"

namespace quillon {

// An engine whose voices are files found on the system (each with a name and
// a language), looked for once and again after RereadVoices; its keys are
// the voices' names after the engine's prefix ("piper:en_US-lessac-medium").
template <class Files>
class FoundVoicesEngine : public SpeechEngine {
  public:
    void RereadVoices() override { read_ = false; }
    int VoiceCount() override { return static_cast<int>(voices().size()); }
    std::string VoiceKey(int index) override { return keyPrefix_ + at(index).name; }
    std::string VoiceLanguage(int index) override { return at(index).language; }

  protected:
    explicit FoundVoicesEngine(const char* keyPrefix) : keyPrefix_(keyPrefix) {}

    // The voices as the system has them now.
    virtual std::vector<Files> findVoices() = 0;

    const std::vector<Files>& voices() {
        if (!read_) {
            voices_ = findVoices();
            read_ = true;
        }
        return voices_;
    }

    const Files& at(int index) {
        const std::vector<Files>& all = voices();
        if (index < 0 || index >= static_cast<int>(all.size()))
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        return all[static_cast<size_t>(index)];
    }

    // The voice a key names; none for another engine's key or a voice gone.
    const Files* withKey(const std::string& key) {
        if (key.rfind(keyPrefix_, 0) != 0) return nullptr;
        for (const Files& voice : voices()) {
            if (keyPrefix_ + voice.name == key) return &voice;
        }
        return nullptr;
    }

  private:
    std::string keyPrefix_;
    std::vector<Files> voices_;
    bool read_ = false;
};

}  // namespace quillon
