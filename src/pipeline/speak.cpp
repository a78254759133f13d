#include "pipeline/speak.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>
#include <thread>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/encoding.h"
#include "pipeline/mp3_check.h"
#include "pipeline/paths.h"
#include "platform/dialogs.h"
#include "platform/event_pump.h"
#include "platform/process.h"
#include "platform/speech_engine.h"

namespace quillon {

std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.SaveToWAV");
    std::unique_ptr<SpeechVoice> voice;
    std::optional<Failure> spoken;

    trap.step(100, [&] { voice = services.speech.CreateVoice(); });
    if (voice) {
        int index = -1;
        trap.step(104, [&] { index = host.VoiceIndex(); });
        if (index != -1) trap.step(106, [&] { voice->SelectVoice(index); });
        trap.step(108, [&] { voice->SetVolume(host.Volume()); });
        trap.step(110, [&] { voice->SetRate(host.Rate()); });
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
        trap.step(144, [&] {
            ShowInfo(services.dialogs, std::string("Class not registered") + "\r\r" +
                                           "Please try selecting another voice from the "
                                           "dropdown.");
        });
    }
    // Only the speaking itself decides: a voice that could not be chosen still
    // leaves the default voice speaking, and a stream that could not be opened
    // leaves no WAV, which the caller sees.
    return spoken ? std::string(spoken->what()) : "";
}

namespace {

void showClassNotRegistered(Trap& trap, Services& services) {
    trap.step(144, [&] {
        ShowInfo(services.dialogs, std::string("Class not registered") + "\r\r" +
                                       "Please try selecting another voice from the dropdown.");
    });
}

// For a voice that can only write files: a WAV, then the encoder on it.
StreamedSpeech speakThroughWav(const std::string& textPath, const std::string& mp3Path, int mp3Fd,
                               ConversionHost& host, Services& services) {
    StreamedSpeech result;
    const std::string wav = TempPath("speech.wav");
    DeleteFileQuietly(wav);
    result.speechFailure = SaveToWAV(textPath, wav, host, services);
    if (StopRequested()) {
        result.stopped = true;
    } else if (result.speechFailure.empty()) {
        result.seconds = std::max(0.0, WavSeconds(wav));
        if (result.seconds > 0)
            result.encoderFailure = WAVToMP3(wav, mp3Path, host, services, mp3Fd);
        result.stopped = StopRequested();
    }
    DeleteFileQuietly(wav);
    return result;
}

}  // namespace

StreamedSpeech SpeakIntoEncoder(const std::string& textPath, const std::string& mp3Path, int mp3Fd,
                                ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.SaveToWAV");
    StreamedSpeech result;
    std::unique_ptr<SpeechVoice> voice;
    if (!trap.step(100, [&] { voice = services.speech.CreateVoice(); }) || !voice) {
        result.speechFailure = trap.firstFailure().empty() ? "no voice" : trap.firstFailure();
        return result;
    }
    int index = -1;
    trap.step(104, [&] { index = host.VoiceIndex(); });
    if (index != -1) trap.step(106, [&] { voice->SelectVoice(index); });
    trap.step(108, [&] { voice->SetVolume(host.Volume()); });
    trap.step(110, [&] { voice->SetRate(host.Rate()); });

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        result.speechFailure = "no pipe to the encoder could be made";
        return result;
    }
    if (const auto failed = Trap::guard([&] { voice->OpenWavPipe(ends[1]); })) {
        ::close(ends[0]);
        ::close(ends[1]);
        voice.reset();
        if (failed->number() == kCannotStream) {
            return speakThroughWav(textPath, mp3Path, mp3Fd, host, services);
        }
        result.speechFailure = failed->what();
        return result;
    }
    Invocation command = EncoderCommand("", mp3Fd >= 0 ? "" : mp3Path);
    command.args[1] = "-";  // the speech from standard input
    if (mp3Fd >= 0) {
        command.args[2] = "-";
        command.stdoutFd = mp3Fd;
    }
    command.stdinFd = ends[0];
    command.stderrPath = TempPath("lame-errors.txt");

    // The speech thread writes into the pipe; a gone encoder gives it an error,
    // never a SIGPIPE.
    std::optional<Failure> spoken;
    std::thread speaker([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        spoken = Trap::guard([&] { voice->SpeakFile(textPath); });
        const auto closed = Trap::guard([&] { voice->CloseStream(); });
        if (!spoken) spoken = closed;
    });
    ProcessEnd end;
    const bool ran = trap.step(106, [&] { RunAndWait(command, host, services.processes, &end); });
    ::close(ends[0]);  // the encoder has its own copy; a failed start leaves the writer none
    speaker.join();
    result.seconds = voice->StreamSeconds();
    voice.reset();

    result.stopped = end.stopped || StopRequested();
    if (!ran) {
        result.encoderFailure = trap.firstFailure();
    } else {
        result.encoderFailure = DescribeProcessEnd("lame", end);
    }
    if (spoken && result.encoderFailure.empty()) {
        result.speechFailure = spoken->what();
        if (result.speechFailure == "Class not registered") showClassNotRegistered(trap, services);
    }
    return result;
}

}  // namespace quillon
