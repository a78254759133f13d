#pragma once

#include <string>

#include "core/problem.h"

namespace quillon {

// The encoder's name and version, as the piece cache keys it: "Lavc59.37.100 aac".
std::string AacEncoderVersion();

// Encodes one piece: the 22,050 Hz 16-bit mono WAV in `wavFd` (read from its
// start) into AAC in ADTS frames written to `outFd`, at `bitRate` bits a second
// with the fast coder. Each call has a coder of its own, so a piece's bytes
// depend on its speech alone.
Problem EncodeAacPiece(int wavFd, int outFd, int bitRate);

}  // namespace quillon
