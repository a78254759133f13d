#pragma once

#include <memory>
#include <string>

#include "app/failure.h"
#include "pipeline/conversion_host.h"
#include "pipeline/services.h"
#include "platform/event_pump.h"
#include "platform/process.h"
#include "platform/scripted_dialogs.h"
#include "platform/settings_store.h"
#include "platform/speech_engine.h"
#include "platform/word_processor.h"

namespace quillon::test {

// The window state the list handlers read: only the pointer matters to them.
class PointerHost : public ConversionHost {
  public:
    int RowCount() override { return 0; }
    std::string RowText(int) override { throw Failure(35600, "Index out of bounds"); }
    int VoiceIndex() override { return 0; }
    int Volume() override { return 100; }
    int Rate() override { return 0; }
    bool Option1() override { return true; }
    bool Option2() override { return false; }
    std::string FolderText() override { return ""; }
    int ProgressValue() override { return 0; }
    void SetProgressValue(int) override {}
    std::string ProgressText() override { return ""; }
    void SetProgressText(const std::string&) override {}
    int MousePointer() override { return pointer; }
    void SetMousePointer(int value) override {
        pointer = value;
        if (value == pointer::kHourglass) ++hourglassShown;
    }
    bool ConversionRunning() override { return false; }
    void SetConversionRunning(bool) override {}

    int pointer = pointer::kDefault;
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
    std::unique_ptr<RunningProcess> Start(const ProcessSpec&) override { return nullptr; }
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
