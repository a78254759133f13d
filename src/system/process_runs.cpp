/*
 * Starts a program, turning a start Failure into a code and a text, and waits for it, checking for
 * a stop request before each wait. RunToEnd chains StartProgram, StopPoll, WaitFinished and
 * RecordEnd.
 */
#include "system/process_runs.h"

#include "core/failure.h"
#include "core/stop.h"
#include "system/event_pump.h"

namespace quillon {

StartedProgram StartProgram(const Invocation& command, ProcessRunner& processes) {
    StartedProgram started;
    try {
        started.process = processes.Start(command);
    } catch (const Failure& failure) {
        // Only Failure is caught; anything else Start throws passes through. Example: Failure 53
        // gives -2147221504 + 53 = -2147221451.
        started.failureCode = failure.number() + kAutomationErrorBase;
        started.failureText = failure.what();
    }
    return started;
}

void RecordEnd(RunningProcess& process, const Invocation& command, ProcessEnd& end) {
    end.exitCode = process.ExitCode();
    end.signal = process.TermSignal();
    // LastLineOf gives "" for an empty stderrPath, so error output sent to stderrFd leaves
    // errorOutput empty.
    if (end.exitCode != 0 || end.signal != 0) end.errorOutput = LastLineOf(command.stderrPath);
}

void AddExitNotifier(RunningProcess& process, std::vector<int>& fds, bool& pollOnly) {
    const int fd = process.ExitNotifier();
    if (fd >= 0) {
        fds.push_back(fd);
    } else {
        pollOnly = true;
    }
}

bool StopPoll(RunningProcess& process, const StopSignal& stop, ProcessEnd* end) {
    if (!stop.Requested()) return false;
    process.Kill();
    if (end != nullptr) end->stopped = true;
    return true;
}

ProcessEnd RunToEnd(const Invocation& command, ProcessRunner& processes, const StopSignal& stop) {
    ProcessEnd end;
    StartedProgram started = StartProgram(command, processes);
    if (!started.process) {
        end.startFailure = started.failureText;
        return end;
    }
    // The exit is seen as it happens; a stop within 100 ms.
    while (!StopPoll(*started.process, stop, &end)) {
        const bool finished = started.process->WaitFinished(100);
        YieldEvents();
        if (finished) break;
    }
    if (!end.stopped) RecordEnd(*started.process, command, end);
    return end;
}

}  // namespace quillon
