#include "pipeline/encoding.h"

#include <chrono>
#include <thread>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/paths.h"
#include "pipeline/progress.h"
#include "platform/event_pump.h"

namespace quillon {

std::string PathArgument(const std::string& path) {
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path) {
    Invocation invocation;
    invocation.program = "lame";
    invocation.args = {"-h", PathArgument(wavPath), PathArgument(mp3Path)};
    return invocation;
}

Invocation EncoderToFile(const std::string& wavPath, int mp3Fd) {
    Invocation invocation = EncoderCommand(wavPath, "");
    invocation.args.back() = "-";
    invocation.stdoutFd = mp3Fd;
    return invocation;
}

int RunAndWait(const Invocation& command, ConversionHost& host, ProcessRunner& processes,
               ProcessEnd* end) {
    StartedProgram started = StartProgram(command, processes);
    if (!started.process) {
        if (end != nullptr) end->startFailure = started.failureText;
        return started.failureCode;
    }
    int exitCode = 0;
    do {
        if (StopPoll(*started.process, end)) break;
        exitCode = started.process->ExitCode();
        YieldEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        ProgressTick(host, host.CurrentFileNumber);
    } while (exitCode == kStillActive);
    if (end != nullptr && !end->stopped) RecordEnd(*started.process, command, *end);
    return started.process->ExitCode();
}

std::string WAVToMP3(const std::string& wavPath, const std::string& mp3Path, ConversionHost& host,
                     Services& services, int mp3Fd) {
    Trap trap(services.dialogs, std::string(kLocationPrefix) + "Speak.WAVToMP3");
    Invocation command;
    trap.step(100, [&] {
        command = mp3Fd >= 0 ? EncoderToFile(wavPath, mp3Fd) : EncoderCommand(wavPath, mp3Path);
        command.stderrPath = TempPath("lame-errors.txt");
    });
    ProcessEnd end;
    if (!trap.step(106, [&] { RunAndWait(command, host, services.processes, &end); })) {
        return trap.firstFailure();
    }
    return DescribeProcessEnd("lame", end);
}

}  // namespace quillon
