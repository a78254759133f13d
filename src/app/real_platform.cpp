/*
 * Builds this platform's speech engine, word processor and process runner for callers that hold
 * only the abstract interfaces.
 */
#include "app/real_platform.h"

#include "documents/libreoffice_word.h"
#include "speech/engines.h"
#include "system/posix_process.h"

namespace quillon {

namespace {
// Every word processor made here shares this one runner, which lives until the program ends.
PosixProcessRunner& sharedRunner() {
    static PosixProcessRunner runner;
    return runner;
}
}  // namespace

std::unique_ptr<SpeechEngine> MakeSpeechEngine() {
    return MakeSpeechEngines();
}
std::unique_ptr<WordProcessor> MakeWordProcessor() {
    return std::make_unique<LibreOfficeWordProcessor>(sharedRunner());
}
std::unique_ptr<ProcessRunner> MakeProcessRunner() {
    // Each caller gets a runner of its own.
    return std::make_unique<PosixProcessRunner>();
}

}  // namespace quillon
