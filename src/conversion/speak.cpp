#include "conversion/speak.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "conversion/sentence_marks.h"
#include "conversion/services.h"
#include "conversion/speech_workers.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/failure.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "speech/speech_engine.h"
#include "system/event_pump.h"

namespace quillon {

namespace {

void showClassNotRegistered(Trap& trap, Services& services) {
    trap.step(144, [&] {
        ShowInfo(services.dialogs,
                 Tr("Speech", "Class not registered") + "\r\r" +
                     Tr("Speech", "Please try selecting another voice from the dropdown."));
    });
}

// The chosen voice, volume and rate for a worker, each a numbered step of the
// caller's procedure. A voice that cannot be named leaves the engine's first.
std::optional<SpeechRequest> setUpSpeech(Trap& trap, const SpeechChoice& choice,
                                         Services& services) {
    bool reachable = false;
    trap.step(100, [&] { reachable = services.speech.VoiceCount() >= 0; });
    if (!reachable) return std::nullopt;
    SpeechRequest request;
    int index = -1;
    trap.step(104, [&] { index = choice.voice; });
    if (index != -1) {
        trap.step(106, [&] {
            if (IsAutomaticVoice(index, services.speech)) index = 0;
            request.voiceKey = services.speech.VoiceKey(index);
        });
    }
    trap.step(108, [&] { request.volume = choice.volume; });
    trap.step(110, [&] { request.rate = choice.rate; });
    return request;
}

}  // namespace

bool IsAutomaticVoice(int index, SpeechEngine& speech) {
    return index >= 0 && index == speech.VoiceCount();
}

std::string SpeakIntoWavOrAloud(const std::string& source, const std::string& wavPath,
                                const SpeechChoice& choice, Services& services,
                                const RunFolder& run, const StopSignal& stop) {
    Trap trap(services.dialogs, ReportLocation(where::kSpeak));
    std::optional<SpeechRequest> request = setUpSpeech(trap, choice, services);
    std::string spoken;
    int wav = -1;
    if (request && !wavPath.empty()) {
        trap.step(120, [&] {
            // Replaced whole, as a new WAV is; never written through a link.
            wav = ::open(wavPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW,
                         0666);
            if (wav < 0) throw Failure(errors::kPathNotFound, "Path not found: " + wavPath);
        });
        YieldEvents();
    }
    if (request && (wavPath.empty() || wav >= 0)) {
        std::string text = source;
        if (!wavPath.empty()) {
            std::ifstream in(source, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (!in.is_open()) spoken = "The file " + source + " could not be read";
        }
        request->play = wavPath.empty();
        if (spoken.empty())
            spoken =
                SpeakAndWait(*request, MarkSentences(text), wav, services.processes, run, stop);
    }
    if (request && !wavPath.empty() && wav < 0) spoken = "The output stream is not open";
    if (wav >= 0) ::close(wav);
    if (spoken == kClassNotRegistered) showClassNotRegistered(trap, services);
    // Only the speaking itself decides: a voice that could not be chosen still
    // leaves the first voice speaking, and a WAV that could not be made leaves
    // no WAV, which the caller sees.
    return spoken;
}

std::optional<SpeechRequest> PreparedSpeech(const SpeechChoice& choice, Services& services,
                                            std::string& failure) {
    Trap trap(services.dialogs, ReportLocation(where::kSpeak));
    std::optional<SpeechRequest> request = setUpSpeech(trap, choice, services);
    if (!request) failure = trap.firstFailure().empty() ? "no voice" : trap.firstFailure();
    return request;
}

void ShowClassNotRegistered(Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kSpeak));
    showClassNotRegistered(trap, services);
}

}  // namespace quillon
