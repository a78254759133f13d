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

// Runs the program and waits for it, polling every 100 ms: each poll yields to the
// window, adds a progress tick and rewrites the status text. Returns the exit
// code, or the start failure's number plus the automation error base.
int RunAndWait(const Invocation& command, ConversionHost& host, ProcessRunner& processes);

// Encodes one WAV into one MP3 with the installed encoder and waits for it. The
// WAV stays in place.
void WAVToMP3(const std::string& wavPath, const std::string& mp3Path, ConversionHost& host,
              Services& services);

}  // namespace quillon
