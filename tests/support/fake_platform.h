#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/failure.h"
#include "pipeline/conversion_host.h"
#include "platform/process.h"
#include "platform/speech_engine.h"
#include "platform/word_processor.h"

namespace quillon::test {

// A speech engine with a fixed voice list; what is spoken is recorded.
class FakeSpeechEngine : public SpeechEngine {
  public:
    std::vector<std::string> voices;
    bool unreachable = false;
    std::set<int> unreadable;  // voices whose description cannot be read
    std::vector<std::string> spoken;

    int VoiceCount() override {
        if (unreachable) throw Failure(errors::kCannotCreateObject, "engine unreachable");
        return static_cast<int>(voices.size());
    }
    std::string VoiceDescription(int index) override {
        if (unreadable.count(index) != 0) throw Failure(errors::kInvalidArgument, "unreadable");
        return voices.at(static_cast<size_t>(index));
    }
    std::unique_ptr<SpeechVoice> CreateVoice() override {
        if (unreachable) {
            throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
        }
        return std::make_unique<Voice>(*this);
    }

  private:
    class Voice : public SpeechVoice {
      public:
        explicit Voice(FakeSpeechEngine& engine) : engine_(engine) {}
        void SelectVoice(int) override {}
        void SetVolume(int) override {}
        void SetRate(int) override {}
        void OpenWavStream(const std::string&) override {}
        void SpeakFile(const std::string& path) override { engine_.spoken.push_back(path); }
        void SpeakText(const std::string& text) override { engine_.spoken.push_back(text); }
        void CloseStream() override {}

      private:
        FakeSpeechEngine& engine_;
    };
};

class FakeWordProcessor : public WordProcessor {
  public:
    bool missing = false;
    std::unique_ptr<WordApplication> CreateApplication() override {
        if (missing)
            throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
        return std::make_unique<App>();
    }

  private:
    class App : public WordApplication {
      public:
        std::unique_ptr<WordDocument> Open(const std::string&) override {
            throw Failure(errors::kFileNotFound, "File not found");
        }
        void Quit() override {}
    };
};

class NoProcessRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const ProcessSpec&) override {
        throw Failure(errors::kFileNotFound, "File not found");
    }
};

// Window state for handlers that only read and set a few values.
class FakeHost : public ConversionHost {
  public:
    int RowCount() override { return 0; }
    std::string RowText(int) override { throw Failure(35600, "Index out of bounds"); }
    int VoiceIndex() override { return voiceIndex; }
    int Volume() override { return volume; }
    int Rate() override { return rate; }
    bool Option1() override { return true; }
    bool Option2() override { return false; }
    std::string FolderText() override { return ""; }
    int ProgressValue() override { return 0; }
    void SetProgressValue(int) override {}
    std::string ProgressText() override { return ""; }
    void SetProgressText(const std::string&) override {}
    int MousePointer() override { return pointer; }
    void SetMousePointer(int value) override { pointer = value; }
    bool ConversionRunning() override { return running; }
    void SetConversionRunning(bool value) override { running = value; }

    int voiceIndex = 0;
    int volume = 100;
    int rate = -3;
    int pointer = 0;
    bool running = false;
};

}  // namespace quillon::test
