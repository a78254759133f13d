#include "pipeline/encoding.h"

#include <chrono>
#include <thread>

#include "app/error_report.h"
#include "app/identity.h"
#include "pipeline/conversion_host.h"
#include "pipeline/progress.h"
#include "pipeline/services.h"
#include "platform/event_pump.h"

namespace quillon {

std::string PathArgument(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

ProcessSpec EncoderCommand(const std::string& wavPath, const std::string& mp3Path) {
    return ProcessSpec{"lame", {"-h", PathArgument(wavPath), PathArgument(mp3Path)}, ""};
}

int RunAndWait(const ProcessSpec& command, ConversionHost& host, ProcessRunner& processes) {
    std::unique_ptr<RunningProcess> process;
    try {
        process = processes.Start(command);
    } catch (const Failure& failure) {
        return failure.number() + kAutomationErrorBase;
    }
    int exitCode = 0;
    do {
        exitCode = process->ExitCode();
        YieldEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.ProgressTicks += 1;
        host.SetProgressText(
            StatusText(host.CurrentFileNumber, host.RowCount(), host.ProgressTicks));
    } while (exitCode == kStillActive);
    return exitCode;
}

void WAVToMP3(const std::string& wavPath, const std::string& mp3Path, ConversionHost& host,
              Services& services) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.WAVToMP3");
    ProcessSpec command;
    trap.step(100, [&] { command = EncoderCommand(wavPath, mp3Path); });
    trap.step(106, [&] { RunAndWait(command, host, services.processes); });
}

}  // namespace quillon
