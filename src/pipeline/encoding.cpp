#include "pipeline/encoding.h"

#include <chrono>
#include <thread>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/progress.h"
#include "platform/event_pump.h"

namespace quillon {

std::string PathArgument(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path) {
    return Invocation{"lame", {"-h", PathArgument(wavPath), PathArgument(mp3Path)}, ""};
}

int RunAndWait(const Invocation& command, ConversionHost& host, ProcessRunner& processes) {
    StartedProgram started = StartProgram(command, processes);
    if (!started.process) return started.failureCode;
    int exitCode = 0;
    do {
        exitCode = started.process->ExitCode();
        YieldEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ProgressTick(host, host.CurrentFileNumber);
    } while (exitCode == kStillActive);
    return exitCode;
}

void WAVToMP3(const std::string& wavPath, const std::string& mp3Path, ConversionHost& host,
              Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.WAVToMP3");
    Invocation command;
    trap.step(100, [&] { command = EncoderCommand(wavPath, mp3Path); });
    trap.step(106, [&] { RunAndWait(command, host, services.processes); });
}

}  // namespace quillon
