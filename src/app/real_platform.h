#pragma once

#include <memory>

namespace quillon {

class SpeechEngine;
class WordProcessor;
class ProcessRunner;

// This platform's stand-ins: espeak-ng with Flite, LibreOffice headless, posix_spawn.
std::unique_ptr<SpeechEngine> MakeSpeechEngine();
std::unique_ptr<WordProcessor> MakeWordProcessor();
std::unique_ptr<ProcessRunner> MakeProcessRunner();

}  // namespace quillon
