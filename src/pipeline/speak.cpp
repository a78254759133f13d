#include "pipeline/speak.h"

#include <memory>
#include <optional>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/services.h"
#include "base/identity.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/speech_engine.h"

namespace quillon {

namespace {

void showClassNotRegistered(Trap& trap, Services& services) {
    trap.step(144, [&] {
        ShowInfo(services.dialogs, std::string("Class not registered") + "\r\r" +
                                       "Please try selecting another voice from the dropdown.");
    });
}

// Makes the voice and gives it the host's voice, volume and rate, each a
// numbered step of the caller's procedure.
std::unique_ptr<SpeechVoice> setUpVoice(Trap& trap, ConversionHost& host, Services& services) {
    std::unique_ptr<SpeechVoice> voice;
    trap.step(100, [&] { voice = services.speech.CreateVoice(); });
    if (!voice) return nullptr;
    int index = -1;
    trap.step(104, [&] { index = host.VoiceIndex(); });
    if (index != -1) trap.step(106, [&] { voice->SelectVoice(index); });
    trap.step(108, [&] { voice->SetVolume(host.Volume()); });
    trap.step(110, [&] { voice->SetRate(host.Rate()); });
    return voice;
}

}  // namespace

std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.SaveToWAV");
    std::unique_ptr<SpeechVoice> voice = setUpVoice(trap, host, services);
    std::optional<Failure> spoken;
    if (voice) {
        if (!wavPath.empty()) {
            trap.step(120, [&] { voice->OpenWavStream(wavPath); });
            YieldEvents();
            // A failed speak goes to the speak handler, never to the report.
            spoken = Trap::guard([&] { voice->SpeakFile(source); });
            if (!spoken) trap.step(128, [&] { voice->CloseStream(); });
        } else {
            spoken = Trap::guard([&] { voice->SpeakText(source); });
        }
        if (!spoken) trap.step(138, [&] { voice.reset(); });
    }
    if (spoken && std::string(spoken->what()) == "Class not registered") {
        showClassNotRegistered(trap, services);
    }
    // Only the speaking itself decides: a voice that could not be chosen still
    // leaves the default voice speaking, and a stream that could not be opened
    // leaves no WAV, which the caller sees.
    return spoken ? std::string(spoken->what()) : "";
}

std::unique_ptr<SpeechVoice> PreparedVoice(ConversionHost& host, Services& services,
                                           std::string& failure) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.SaveToWAV");
    std::unique_ptr<SpeechVoice> voice = setUpVoice(trap, host, services);
    if (!voice) failure = trap.firstFailure().empty() ? "no voice" : trap.firstFailure();
    return voice;
}

void ShowClassNotRegistered(Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.SaveToWAV");
    showClassNotRegistered(trap, services);
}

}  // namespace quillon
