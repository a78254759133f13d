#pragma once

#include <memory>
#include <string>
#include <vector>

#include "system/process.h"

// Running a program to its end, or among others: its start, its end as a
// reason, what a wait for it watches, and a stop.
namespace quillon {

class StopSignal;

// The error number a failed start gives, shifted by the automation error base.
inline constexpr int kAutomationErrorBase = -2147221504;

// A started program, or, when it could not be started, the failure's number plus
// the automation error base, which is what both waits return then.
struct StartedProgram {
    std::unique_ptr<RunningProcess> process;
    int failureCode = 0;
    std::string failureText;
};
StartedProgram StartProgram(const Invocation& command, ProcessRunner& processes);

// The end of a finished process, with the last line of its error output.
void RecordEnd(RunningProcess& process, const Invocation& command, ProcessEnd& end);

// Adds what a wait for the process's end watches to `fds`; sets `pollOnly`
// when it gives nothing to watch, so the wait must be short.
void AddExitNotifier(RunningProcess& process, std::vector<int>& fds, bool& pollOnly);

// Called at the top of every poll of a running program: on a stop request the
// program's process group is ended and true comes back.
bool StopPoll(RunningProcess& process, const StopSignal& stop, ProcessEnd* end);

// Runs the program and waits for its end, which it gives (a start that failed,
// a stop, its exit); a stop request ends it at once.
ProcessEnd RunToEnd(const Invocation& command, ProcessRunner& processes, const StopSignal& stop);

}  // namespace quillon
