#pragma once

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/conversion_state.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/failure.h"
#include "documents/word_processor.h"
#include "settings/settings_store.h"
#include "speech/speech_engine.h"
#include "support/scripted_dialogs.h"
#include "system/process.h"

namespace quillon::test {

// A speech engine with a fixed voice list; what is spoken is recorded.
class FakeSpeechEngine : public SpeechEngine {
  public:
    std::vector<std::string> voices;
    bool unreachable = false;
    std::set<int> unreadable;  // voices whose description cannot be read
    std::vector<std::string> spoken;
    std::vector<int> rates;  // as each voice object was given them
    int rereads = 0;
    void RereadVoices() override { ++rereads; }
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
        void SetRate(int rate) override { engine_.rates.push_back(rate); }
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
    std::string sandboxProblem;  // why it runs without its sandbox
    std::string SandboxProblem() override { return sandboxProblem; }
    std::unique_ptr<WordApplication> CreateApplication() override {
        if (missing)
            throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
        return std::make_unique<App>();
    }

  private:
    class App : public WordApplication {
      public:
        std::unique_ptr<WordDocument> Open(const std::string&, const WordRun&) override {
            throw Failure(errors::kFileNotFound, "File not found");
        }
        void Quit() override {}
    };
};

class NoProcessRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation&) override {
        throw Failure(errors::kFileNotFound, "File not found");
    }
};

// Starts nothing: records each program it is asked for, with what its standard
// input holds, and has it end at once as told.
class FakeProcessRunner : public ProcessRunner {
  public:
    struct Started {
        Invocation invocation;
        std::string input;
    };
    std::vector<Started> started;
    int exitCode = 0;
    int signal = 0;  // ends by this signal instead

    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        std::string input;
        if (invocation.stdinFd >= 0) {
            std::ifstream in("/proc/self/fd/" + std::to_string(invocation.stdinFd),
                             std::ios::binary);
            input.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        started.push_back({invocation, input});
        return std::make_unique<Ended>(signal != 0 ? 128 + signal : exitCode, signal);
    }

    // The value given after `option` in the n-th start's arguments; "" when absent.
    std::string argument(size_t n, const std::string& option) const {
        const auto& args = started.at(n).invocation.args;
        for (size_t k = 0; k + 1 < args.size(); ++k) {
            if (args[k] == option) return args[k + 1];
        }
        return "";
    }

  private:
    class Ended : public RunningProcess {
      public:
        Ended(int code, int signal) : code_(code), signal_(signal) {}
        bool Finished() override { return true; }
        int ExitCode() override { return code_; }
        int TermSignal() override { return signal_; }

      private:
        int code_;
        int signal_;
    };
};

// Window state for handlers that only read and set a few values.
class FakeHost : public ConversionState {
  public:
    FakeHost() {
        rate = -3;
        place = OutputPlace::IntoFolder;
    }
};

// The voice, volume and rate the host shows.
inline SpeechChoice ChoiceOf(const ConversionState& host) {
    return {host.voice, host.volume, host.rate};
}

// Every outside thing faked, for the handlers' unit tests.
struct FakeServices {
    ScriptedDialogs dialogs;
    MemorySettingsStore settings;
    FakeSpeechEngine speech;
    FakeWordProcessor word;
    FakeProcessRunner processes;
    Services services{dialogs, settings, speech, word, processes};
};

}  // namespace quillon::test
