#pragma once

#include <cstdint>
#include <vector>

#include "core/problem.h"

namespace quillon {

// The samples of the speech worker's 22,050 Hz 16-bit mono PCM WAV in `fd`,
// read from its start; or why it is not one.
Problem ReadSpeech(int fd, std::vector<int16_t>& samples);

}  // namespace quillon
