#pragma once

#include <string>

#include "core/translation.h"

namespace quillon {

class ConversionHost;
class SettingsStore;
struct Services;

// A slider with its value label, as the change handlers see it.
class SliderView {
  public:
    virtual ~SliderView() = default;
    virtual int Value() = 0;
    // Moves the slider without it counting as a change. Throws Failure 380 when
    // the value is outside the slider's range.
    virtual void SetValue(int value) = 0;
    virtual void SetLabel(const std::string& text) = 0;
    // Ends a step the control repeats while its button stays down: a click on
    // the track repeats until the release, and a box that opens takes the release.
    virtual void StopRepeat() {}

    // Set while this slider's refusal box is up.
    bool refusalShown = false;
};

namespace texts {
inline constexpr const char* kCannotAdjust =
    QUILLON_TR_NOOP("SpeechControls", "You can not adjust because file is being saved now.");
// Spoken by the chosen voice, in whatever language it speaks: not translated.
inline constexpr const char* kTestSentence = "This is a test";
inline constexpr const char* kNoAudioDevice = QUILLON_TR_NOOP(
    "SpeechControls", "No audio device was found, so the test sentence cannot be played.");
}  // namespace texts

std::string VolumeLabel(int value);  // "Volume Level = 100"
std::string RateLabel(int value);    // "Speech Rate = -3"

// A completed change of the volume slider: refused and undone during a
// conversion, otherwise shown and stored.
void VolumeChanged(SliderView& slider, ConversionHost& host, Services& services);
// The same for the rate slider.
void RateChanged(SliderView& slider, ConversionHost& host, Services& services);

// What Test Speed shows when the speech failed for `reason`.
std::string TestSpeedFailure(const std::string& reason);

// "Test Speed": speaks the test sentence with the current voice, volume and rate.
void TestSpeech(ConversionHost& host, Services& services);

}  // namespace quillon
