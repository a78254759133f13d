#pragma once

#include <memory>
#include <string>

namespace quillon {

class ConversionHost;
class SpeechVoice;
struct Services;

// File mode (wavPath set): speaks the text file `source` into a 22,050 Hz 16-bit
// mono WAV. Direct mode (wavPath empty): speaks the text `source` on the audio
// output. Voice, volume and rate come from the host at every call. Returns why
// the speaking failed, "" when it did not.
std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services);

// A voice made and set up from the host's voice, volume and rate, for speech
// into a stream. Null when none could be made; `failure` then says why.
std::unique_ptr<SpeechVoice> PreparedVoice(ConversionHost& host, Services& services,
                                           std::string& failure);

// Shown when the chosen voice cannot speak.
void ShowClassNotRegistered(Services& services);

}  // namespace quillon
