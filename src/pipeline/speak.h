#pragma once

#include <string>

namespace quillon {

class ConversionHost;
struct Services;

// File mode (wavPath set): speaks the text file `source` into a 22,050 Hz 16-bit
// mono WAV. Direct mode (wavPath empty): speaks the text `source` on the audio
// output. Voice, volume and rate come from the host at every call. Returns why
// the speaking failed, "" when it did not.
std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services);

}  // namespace quillon
