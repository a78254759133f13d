#pragma once

#include <string>

#include "platform/process.h"

namespace quillon {

class ConversionHost;
struct Services;

// A path as a program argument: one that begins with "-" gets "./" in front, so
// no program reads it as an option.
std::string PathArgument(const std::string& path);

// The installed encoder in its higher-quality mode: lame -h IN.wav OUT.mp3.
Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path);

// The encoder writing its MP3 to an open file (its standard output).
Invocation EncoderToFile(const std::string& wavPath, int mp3Fd);

// Runs the program and waits for it, polling every 100 ms: each poll yields to the
// window, adds a progress tick and rewrites the status text. A stop request ends
// it at once. Returns the exit code, or the start failure's number plus the
// automation error base; `end`, when given, receives how it ended.
int RunAndWait(const Invocation& command, ConversionHost& host, ProcessRunner& processes,
               ProcessEnd* end = nullptr);

// Encodes one WAV into one MP3 with the installed encoder and waits for it: into
// mp3Path, or into the open file mp3Fd when that is set. The WAV stays in place.
// Returns "" when the encoder succeeded, otherwise why it did not.
std::string WAVToMP3(const std::string& wavPath, const std::string& mp3Path, ConversionHost& host,
                     Services& services, int mp3Fd = -1);

}  // namespace quillon
