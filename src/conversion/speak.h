#pragma once

#include <optional>
#include <string>

#include "speech/speech_worker.h"

namespace quillon {

class ConversionHost;
class SpeechEngine;
struct Services;

// The voice list's last entry, after every voice of the engines (so a stored
// choice keeps its voice): each document is spoken by a voice of its own language.
inline constexpr const char* kAutomaticVoice = "Automatic (by document language)";
// True when the voice at `index` is that entry.
bool IsAutomaticVoice(int index, SpeechEngine& speech);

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
// when the engine cannot be reached; `failure` then says why. The automatic
// entry gives the first voice, the one for the user's language.
std::optional<SpeechRequest> PreparedSpeech(ConversionHost& host, Services& services,
                                            std::string& failure);

// Shown when the chosen voice cannot speak.
void ShowClassNotRegistered(Services& services);

}  // namespace quillon
