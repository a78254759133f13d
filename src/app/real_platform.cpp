#include "app/real_platform.h"

#include "documents/libreoffice_word.h"
#include "speech/combined_engine.h"
#include "speech/espeak_engine.h"
#include "speech/flite_engine.h"
#include "system/posix_process.h"

namespace quillon {

namespace {
PosixProcessRunner& sharedRunner() {
    static PosixProcessRunner runner;
    return runner;
}
}  // namespace

// espeak-ng's voices keep their indices; Flite's follow them.
std::unique_ptr<SpeechEngine> MakeSpeechEngine() {
    return std::make_unique<CombinedEngine>(std::make_unique<EspeakEngine>(),
                                            std::make_unique<FliteEngine>());
}
std::unique_ptr<WordProcessor> MakeWordProcessor() {
    return std::make_unique<LibreOfficeWordProcessor>(sharedRunner());
}
std::unique_ptr<ProcessRunner> MakeProcessRunner() {
    return std::make_unique<PosixProcessRunner>();
}

}  // namespace quillon
