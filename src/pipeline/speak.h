#pragma once

#include <optional>
#include <string>

#include "platform/speech_worker.h"

namespace quillon {

class ConversionHost;
struct Services;

// What SaveToWAV returns when there is nothing to play the speech on.
inline constexpr const char* kNoAudioOutput = "no audio device to play the speech on";
// The engine's words for a voice that cannot speak, which get a box of their own.
inline constexpr const char* kClassNotRegistered = "Class not registered";

// File mode (wavPath set): speaks the text file `source` into a 22,050 Hz 16-bit
// mono WAV. Direct mode (wavPath empty): speaks the text `source` on the audio
// output. Voice, volume and rate come from the host at every call; a speech
// worker speaks. Returns why the speaking failed, "" when it did not.
std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services);

// What a speech worker is given for the host's voice, volume and rate. Nothing
// when the engine cannot be reached; `failure` then says why.
std::optional<SpeechRequest> PreparedSpeech(ConversionHost& host, Services& services,
                                            std::string& failure);

// Shown when the chosen voice cannot speak.
void ShowClassNotRegistered(Services& services);

}  // namespace quillon
