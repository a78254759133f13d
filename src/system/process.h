#pragma once

// system/: the machine: processes and their time limits, the bubblewrap
// sandbox, files and folders, private temporary and run folders, where the
// program's and the user's folders are, the event pump. Uses core.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/stop.h"

namespace quillon {

// A program and its arguments, passed as a list: no shell ever parses them.
struct Invocation {
    std::string program;
    std::vector<std::string> args;
    std::string stdoutPath;  // when set, the program's standard output replaces this file
    int stdoutFd = -1;       // when set (and no stdoutPath), the program writes to this open file
    std::string stderrPath;  // when set, the program's error output replaces this file
    int stderrFd = -1;       // when set (and no stderrPath), the program's error output goes here
    int stdinFd = -1;        // when set, the program reads this open file or pipe
    // Variables set for the program alone, over the converter's own of the same name.
    std::vector<std::pair<std::string, std::string>> environment;
};

class RunningProcess {
  public:
    virtual ~RunningProcess() = default;
    // True once the process has ended; never blocks.
    virtual bool Finished() = 0;
    // The exit code after Finished(); 259 ("still active") before. A process
    // ended by a signal gives 128 + the signal.
    virtual int ExitCode() = 0;
    // The signal that ended the process, 0 when it exited or still runs.
    virtual int TermSignal() { return 0; }
    // Ends the process and everything it started (its process group) at once
    // and reaps it.
    virtual void Kill() {}
    // Waits until the process ends or the time has passed, with the window's
    // events running meanwhile; true once it has ended. The end is seen as it
    // happens, not at the next poll.
    virtual bool WaitFinished(int milliseconds);
    // A descriptor that becomes readable when the process ends, so one wait can
    // watch several; -1 when there is none and Finished() must be polled.
    virtual int ExitNotifier() { return -1; }
};

class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    // Starts the program. Throws Failure 53 when it cannot be started.
    virtual std::unique_ptr<RunningProcess> Start(const Invocation& invocation) = 0;
};

inline constexpr int kStillActive = 259;

// How a waited-for program ended.
struct ProcessEnd {
    int exitCode = 0;
    int signal = 0;            // the signal that ended it, 0 when it exited
    bool stopped = false;      // ended by a stop request
    bool timedOut = false;     // ended because it ran past its time limit
    int timeLimitSeconds = 0;  // that limit
    std::string startFailure;  // set when it could not be started
    std::string errorOutput;   // the last line it wrote to its error output
};

// Empty when the program exited with status 0; otherwise why it failed, naming
// the program: "lame exited with status 1", "lame was killed by signal 9".
[[nodiscard]] std::string DescribeProcessEnd(const std::string& program, const ProcessEnd& end);

// How a program that a signal ended went, as a reason: "<who> crashed (signal
// 11, Segmentation fault)" when it went wrong itself, "<who> was ended (signal
// 9, Killed)" when something ended it.
std::string DescribeSignalEnd(const std::string& who, int signal);

// The last non-empty line of a file, at most 200 characters; "" when none.
std::string LastLineOf(const std::string& path);

// The path by which this process reaches one of its open files ("/proc/self/fd/N"):
// opened anew it starts at the file's beginning, whoever read it before.
// Inline so the speech worker, which uses nothing else of this file, does not
// link the waits and their event loop.
inline std::string DescriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace quillon
