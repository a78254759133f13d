#pragma once

#include <memory>
#include <string>
#include <vector>

namespace quillon {

// A program and its arguments, passed as a list: no shell ever parses them.
struct Invocation {
    std::string program;
    std::vector<std::string> args;
    std::string stdoutPath;  // when set, the program's standard output replaces this file
};

class RunningProcess {
  public:
    virtual ~RunningProcess() = default;
    // True once the process has ended; never blocks.
    virtual bool Finished() = 0;
    // The exit code after Finished(); 259 ("still active") before.
    virtual int ExitCode() = 0;
};

class ProcessRunner {
  public:
    virtual ~ProcessRunner() = default;
    // Starts the program. Throws Failure 53 when it cannot be started.
    virtual std::unique_ptr<RunningProcess> Start(const Invocation& invocation) = 0;
};

inline constexpr int kStillActive = 259;

}  // namespace quillon
