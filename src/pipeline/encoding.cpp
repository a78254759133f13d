/*
 * Builds lame command lines and runs programs while keeping the progress display moving. WAVToMP3
 * chooses the output form (a file path or an open descriptor), sends lame's errors to a temporary
 * file, runs it through RunAndWait and turns how it ended into a reason.
 */
#include "pipeline/encoding.h"

#include <algorithm>
#include <chrono>

#include "app/conversion_host.h"
#include "app/error_report.h"
#include "app/services.h"
#include "base/identity.h"
#include "pipeline/paths.h"
#include "pipeline/progress.h"
#include "platform/event_pump.h"

namespace quillon {

namespace {
constexpr auto kTick = std::chrono::milliseconds(100);
}  // namespace

std::string PathArgument(const std::string& path) {
    // e.g. "-x.wav" becomes "./-x.wav"; an empty path stays empty.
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
    // The output argument becomes "-", so lame writes to standard output, which is the given
    // descriptor: {"-h", input, "-"}.
    invocation.args.back() = "-";
    invocation.stdoutFd = mp3Fd;
    return invocation;
}

int RunAndWait(const Invocation& command, ConversionHost& host, ProcessRunner& processes,
               ProcessEnd* end) {
    StartedProgram started = StartProgram(command, processes);
    if (!started.process) {
        // A program that never started puts its failure text in end and returns its failure code.
        if (end != nullptr) end->startFailure = started.failureText;
        return started.failureCode;
    }
    // The exit is seen as it happens; while the program runs, a tick every 100 ms,
    // and one more for the poll that sees the end.
    using Clock = std::chrono::steady_clock;
    // Deadlines advance by 100 ms from the previous deadline, not from now, so ticks keep a steady
    // pace; a wait that overran gets a zero timeout.
    auto nextTick = Clock::now() + kTick;
    while (!StopPoll(*started.process, end)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        const bool finished =
            started.process->WaitFinished(static_cast<int>(std::max<long>(0, left.count())));
        ProgressTick(host, host.CurrentFileNumber);
        if (finished) break;
        nextTick += kTick;
    }
    // A stopped program's end is left as StopPoll recorded it.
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
    // A failed step returns the trap's first failure text instead of a description of how the
    // process ended.
    if (!trap.step(106, [&] { RunAndWait(command, host, services.processes, &end); })) {
        return trap.firstFailure();
    }
    return DescribeProcessEnd("lame", end);
}

}  // namespace quillon
