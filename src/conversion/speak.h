#pragma once

#include <optional>
#include <string>

#include "core/translation.h"
#include "speech/speech_worker.h"

namespace quillon {

class RunFolder;
class StopSignal;
class SpeechEngine;
struct Services;

// The voice list's last entry, after every voice of the engines (so a stored
// choice keeps its voice): each document is spoken by a voice of its own language.
// Translated in the window's list; the front end's --voice and --list-voices keep it English.
inline constexpr const char* kAutomaticVoice =
    QUILLON_TR_NOOP("Voices", "Automatic (by document language)");
// The voice (its place in the list; -1 for none chosen), volume and rate a
// speech is spoken with, as the window's controls or a batch's settings hold them.
struct SpeechChoice {
    int voice = -1;
    int volume = 100;
    int rate = 0;
};

// True when the voice at `index` is that entry.
bool IsAutomaticVoice(int index, SpeechEngine& speech);

// What SpeakIntoWavOrAloud returns when there is nothing to play the speech on.
inline constexpr const char* kNoAudioOutput = "no audio device to play the speech on";
// The engine's words for a voice that cannot speak, which get a box of their own.
inline constexpr const char* kClassNotRegistered = "Class not registered";

// File mode (wavPath set): speaks the text file `source` into a 22,050 Hz 16-bit
// mono WAV. Direct mode (wavPath empty): speaks the text `source` on the audio
// output. A speech worker speaks, its files in the run's folder; a stop ends
// it. Returns why the speaking failed, "" when it did not.
[[nodiscard]] std::string SpeakIntoWavOrAloud(const std::string& source, const std::string& wavPath,
                                              const SpeechChoice& choice, Services& services,
                                              const RunFolder& run, const StopSignal& stop);

// What a speech worker is given for the chosen voice, volume and rate. Nothing
// when the engine cannot be reached; `failure` then says why. The automatic
// entry gives the first voice, the one for the user's language.
std::optional<SpeechRequest> PreparedSpeech(const SpeechChoice& choice, Services& services,
                                            std::string& failure);

// Shown when the chosen voice cannot speak.
void ShowClassNotRegistered(Services& services);

}  // namespace quillon
