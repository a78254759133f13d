// Placeholders so the window builds while the real engines are being written.
#include "app/failure.h"
#include "platform/process.h"
#include "platform/real_platform.h"
#include "platform/speech_engine.h"
#include "platform/word_processor.h"

namespace quillon {

namespace {
// Reports zero voices, and both asking for a description and creating a voice throw, so callers
// meet the failures they would see without an engine.
class NoSpeech : public SpeechEngine {
public:
    int VoiceCount() override { return 0; }
    std::string VoiceDescription(int) override { throw Failure(5, "no voices"); }
    std::unique_ptr<SpeechVoice> CreateVoice() override { throw Failure(429, "ActiveX component can't create object"); }
};
class NoWord : public WordProcessor {
public:
    // Every attempt to create an instance fails with 429, the failure WordProcessor documents for
    // that case.
    std::unique_ptr<WordApplication> CreateApplication() override { throw Failure(429, "ActiveX component can't create object"); }
};
class NoProcesses : public ProcessRunner {
public:
    // Every start fails with 53, the same failure PosixProcessRunner throws when a program cannot
    // be found.
    std::unique_ptr<RunningProcess> Start(const ProcessSpec&) override { throw Failure(53, "File not found"); }
};
}  // namespace

// Each factory returns a new stub that the caller owns.
std::unique_ptr<SpeechEngine> MakeSpeechEngine() { return std::make_unique<NoSpeech>(); }
std::unique_ptr<WordProcessor> MakeWordProcessor() { return std::make_unique<NoWord>(); }
std::unique_ptr<ProcessRunner> MakeProcessRunner() { return std::make_unique<NoProcesses>(); }

}  // namespace quillon
