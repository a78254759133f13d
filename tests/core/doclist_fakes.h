#pragma once

#include <memory>
#include <string>

#include "app/conversion_state.h"
#include "conversion/services.h"
#include "core/failure.h"
#include "documents/word_processor.h"
#include "settings/settings_store.h"
#include "speech/speech_engine.h"
#include "support/scripted_dialogs.h"
#include "system/event_pump.h"
#include "system/process.h"

namespace quillon::test {

// The window state the list handlers read: only the pointer matters to them.
class PointerHost : public ConversionState {
  public:
    void SetMousePointer(int value) override {
        ConversionState::SetMousePointer(value);
        if (value == pointer::kHourglass) ++hourglassShown;
    }

    int hourglassShown = 0;
};

// Services whose engines the list never touches.
class NoSpeech : public SpeechEngine {
  public:
    int VoiceCount() override { return 0; }
    std::string VoiceDescription(int) override { return ""; }
    std::unique_ptr<SpeechVoice> CreateVoice() override { return nullptr; }
};
class NoWord : public WordProcessor {
  public:
    std::unique_ptr<WordApplication> CreateApplication() override { return nullptr; }
};
class NoProcesses : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation&) override { return nullptr; }
};

struct ListServices {
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    NoSpeech speech;
    NoWord word;
    NoProcesses processes;
    Services services{dialogs, settings, speech, word, processes};
};

// Counts the yields and lets a test act in the middle of long work.
class CountingPump : public EventPump {
  public:
    CountingPump() { SetEventPump(this); }
    ~CountingPump() override { SetEventPump(nullptr); }
    void yield() override {
        ++count;
        if (onYield) onYield();
    }
    int count = 0;
    std::function<void()> onYield;
};

}  // namespace quillon::test
