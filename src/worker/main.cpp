// quillon-speak: speaks one piece of text and ends. The converter runs one for
// every piece, so no text can take the converter down with the engine and no
// piece's speech depends on what an engine spoke before it.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/combined_engine.h"
#include "platform/espeak_engine.h"
#include "platform/flite_engine.h"
#include "platform/speech_worker.h"

int main(int argc, char** argv) {
    using namespace quillon;
    std::signal(SIGPIPE, SIG_IGN);  // a reader that went away is a write error, said as one
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf(
            "Usage: %s [--voice KEY] [--volume 0..100] [--rate -10..10] [--play]\n"
            "Speaks the UTF-8 text on standard input into a 22,050 Hz 16-bit mono WAV on\n"
            "standard output, or plays it with --play. Run by Quillon Converter.\n",
            kSpeechWorkerName);
        return 0;
    }
    std::string error;
    const auto request = ParseSpeechWorkerArguments(args, error);
    if (!request) {
        std::fprintf(stderr, "%s: %s\n", kSpeechWorkerName, error.c_str());
        return kWorkerUsage;
    }
    // espeak-ng's voices keep their indices; Flite's follow them, as in the converter.
    CombinedEngine engine(std::make_unique<EspeakEngine>(), std::make_unique<FliteEngine>());
    const int status = RunSpeechWorker(*request, engine, STDIN_FILENO, STDOUT_FILENO, error);
    if (status != 0) std::fprintf(stderr, "%s\n", error.c_str());
    return status;
}
