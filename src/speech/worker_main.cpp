// quillon-speak: speaks one piece of text and ends. The converter runs one for
// every piece, so no text can take the converter down with the engine and no
// piece's speech depends on what an engine spoke before it.
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "speech/engines.h"
#include "speech/speech_worker.h"

namespace {
bool g_plays = false;
}  // namespace

// espeak-ng 1.51 opens an audio device whenever its output is set up, even to
// speak into memory: it looks for a sound server and leaves that server's state
// in the home and temporary folders. This program's own definition comes first,
// so the worker opens a device only when it plays.
extern "C" void* create_audio_device_object(const char* device, const char* application,
                                            const char* description) {
    if (!g_plays) return nullptr;
    using Create = void* (*)(const char*, const char*, const char*);
    static const auto real =
        reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "create_audio_device_object"));
    return real != nullptr ? real(device, application, description) : nullptr;
}

int main(int argc, char** argv) {
    using namespace quillon;
    std::signal(SIGPIPE, SIG_IGN);  // a reader that went away is a write error, said as one
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::printf(
            "Usage: %s [--voice KEY] [--volume 0..100] [--rate -10..10] [--play]\n"
            "       [--marks FILE]\n"
            "Speaks the UTF-8 text on standard input into a 22,050 Hz 16-bit mono WAV on\n"
            "standard output, or plays it with --play. --marks writes where the text's\n"
            "words (or sentences) begin in the speech: one \"BYTE SAMPLE\" line each.\n"
            "Run by Quillon Converter.\n",
            kSpeechWorkerName);
        return 0;
    }
    std::string error;
    const auto request = ParseSpeechWorkerArguments(args, error);
    if (!request) {
        std::fprintf(stderr, "%s: %s\n", kSpeechWorkerName, error.c_str());
        return kWorkerUsage;
    }
    g_plays = request->play;
    // The engines in the converter's order, so a voice's key and index are its own.
    const std::unique_ptr<SpeechEngine> engine = MakeSpeechEngines();
    const int status = RunSpeechWorker(*request, *engine, STDIN_FILENO, STDOUT_FILENO, error);
    if (status != 0) std::fprintf(stderr, "%s\n", error.c_str());
    return status;
}
