#pragma once

#include <string>

#include "system/process.h"

namespace quillon {

// A path as a program argument: one that begins with "-" gets "./" in front, so
// no program reads it as an option.
std::string PathArgument(const std::string& path);

// The installed encoder in its higher-quality mode: lame -h IN.wav OUT.mp3;
// "-" for IN is its standard input.
Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path);

}  // namespace quillon
