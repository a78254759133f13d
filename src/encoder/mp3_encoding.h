#pragma once

#include <string>

#include "core/problem.h"

namespace quillon {

// The MP3 encoder's name and version, as the piece cache keys it: "LAME 3.100".
std::string Mp3EncoderVersion();

// Encodes one piece as `lame -h` does, byte for byte: the 22,050 Hz 16-bit mono
// WAV in `wavFd` (read from its start) into MP3 frames in `outFd`, a file,
// whose first frame is the LAME tag. Each call has an encoder of its own.
Problem EncodeMp3Piece(int wavFd, int outFd);

}  // namespace quillon
