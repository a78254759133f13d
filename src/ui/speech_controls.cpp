#include "ui/speech_controls.h"

#include "app/conversion_host.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "settings/settings.h"
#include "speech/speech_engine.h"
#include "system/event_pump.h"
#include "system/process.h"
#include "system/temp_folders.h"

namespace quillon {

std::string VolumeLabel(int value) {
    return Arg(Tr("SpeechControls", "Volume Level = %1"), {std::to_string(value)});
}
std::string RateLabel(int value) {
    return Arg(Tr("SpeechControls", "Speech Rate = %1"), {std::to_string(value)});
}

namespace {
void sliderChange(SliderView& slider, ConversionHost& host, Services& services, const char* handler,
                  const char* key, int defaultValue, std::string (*label)(int)) {
    Trap trap(services.dialogs, ReportLocation(handler));
    bool running = false;
    trap.step(100, [&] { running = host.ConversionRunning(); });
    if (running) {
        // One refusal per user action: the held click's repeat ends here, and a
        // change that still arrives while the box is up is only undone.
        slider.StopRepeat();
        if (!slider.refusalShown) {
            slider.refusalShown = true;
            trap.step(114, [&] {
                ShowInfo(services.dialogs, Tr("SpeechControls", texts::kCannotAdjust));
            });
            slider.refusalShown = false;
        }
        // Back to the last accepted value; SetValue does not count as a change,
        // so the refusal is shown once and nothing is stored.
        trap.step(116,
                  [&] { slider.SetValue(ReadIntSetting(services.settings, key, defaultValue)); });
        return;
    }
    trap.step(102, [&] { slider.SetLabel(label(slider.Value())); });
    trap.step(104, [&] { services.settings.write(key, std::to_string(slider.Value())); });
}
}  // namespace

void VolumeChanged(SliderView& slider, ConversionHost& host, Services& services) {
    sliderChange(slider, host, services, where::kVolumeChanged, keys::kVolume, defaults::kVolume,
                 VolumeLabel);
}

void RateChanged(SliderView& slider, ConversionHost& host, Services& services) {
    sliderChange(slider, host, services, where::kRateChanged, keys::kRate, defaults::kRate,
                 RateLabel);
}

std::string TestSpeedFailure(const std::string& reason) {
    std::string text =
        Arg(Tr("SpeechControls", "The test sentence could not be spoken: %1"), {reason});
    if (text.back() != '.' && text.back() != '"') text += '.';
    return text;
}

void TestSpeech(ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kTestSpeech));
    bool running = false;
    trap.step(100, [&] { running = host.ConversionRunning(); });
    if (running) return;
    trap.step(102, [&] { host.SetConversionRunning(true); });
    trap.step(104, [&] { host.SetMousePointer(pointer::kHourglass); });
    trap.step(106, [&] { YieldEvents(); });
    trap.step(108, [&] {
        // A run of its own, like a batch, so it shares no file with another run;
        // a worker speaks, so an engine that fails or crashes leaves the window
        // as it was, with one box that says what happened.
        const RunFolder run;
        const SpeechChoice choice{host.VoiceIndex(), host.Volume(), host.Rate()};
        const std::string failed =
            SpeakIntoWavOrAloud(texts::kTestSentence, "", choice, services, run, host.stop);
        if (failed == kNoAudioOutput) {
            ShowInfo(services.dialogs, Tr("SpeechControls", texts::kNoAudioDevice));
        } else if (!failed.empty() && failed != kClassNotRegistered) {
            ShowInfo(services.dialogs, TestSpeedFailure(failed));
        }
    });
    trap.step(110, [&] { host.SetMousePointer(pointer::kDefault); });
    trap.step(112, [&] { host.SetConversionRunning(false); });
    host.stop.Clear();
}

}  // namespace quillon
