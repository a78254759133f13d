#pragma once

#include <optional>
#include <string>
#include <vector>

#include "speech/speech_engine.h"
#include "system/process.h"

namespace quillon {

// The program that speaks: a process of its own for every piece of text, so an
// engine that crashes or hangs on a text costs that text alone, and every piece
// is spoken from a freshly started engine.
inline constexpr const char* kSpeechWorkerName = "quillon-speak";

// What a worker is asked to speak with.
struct SpeechRequest {
    std::string voiceKey;  // SpeechEngine::VoiceKey; empty: the engine's first voice
    int volume = 100;      // 0..100
    int rate = 0;          // -10..10
    bool play = false;     // on the audio output instead of into a WAV
    // Where the worker writes its marks, one "BYTE SAMPLE" line each (see
    // SpeechMark); empty for none. Not part of what is spoken.
    std::string marksPath;
    // What tells the voice's files from others (SpeechEngine::VoiceFilesIdentity),
    // for the piece cache's key; not given to the worker.
    std::string voiceFiles;
};

// The worker's exit statuses besides 0.
inline constexpr int kWorkerFailed = 1;   // the engine failed; its reason is the last error line
inline constexpr int kWorkerUsage = 2;    // the arguments were wrong
inline constexpr int kWorkerNoAudio = 3;  // nothing to play the speech on

// Where the worker is: <prefix>/libexec/quillon-converter when the program that
// asks sits in <prefix>/bin, else beside that program (a build tree). Empty
// when it is in neither place; never looked for on PATH.
std::string SpeechWorkerProgram();
// For a test: another worker in its place; gives back the one it replaces.
std::string SetSpeechWorkerForTesting(const std::string& path);

// The worker's command for a request: it reads the text on standard input and
// writes a 22,050 Hz 16-bit mono WAV on standard output, or plays the speech.
Invocation SpeechWorkerCommand(const SpeechRequest& request);

// The marks a worker wrote; empty when there are none or the file is not its.
std::vector<SpeechMark> ReadSpeechMarks(const std::string& path);

// The request a worker's arguments make; nothing, with `error` set, when they
// are not the worker's.
std::optional<SpeechRequest> ParseSpeechWorkerArguments(const std::vector<std::string>& args,
                                                        std::string& error);

// The worker itself: speaks the text on `in` (a file, a memory file or a pipe)
// into a WAV on `out`, or plays it. Returns the exit status; a failure's reason
// goes to `errors` as one line.
int RunSpeechWorker(const SpeechRequest& request, SpeechEngine& engine, int in, int out,
                    std::string& errors);

}  // namespace quillon
