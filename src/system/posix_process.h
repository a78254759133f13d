#pragma once

#include <memory>
#include <string>

#include "system/process.h"
#include "system/programs.h"

namespace quillon {

// Undoes what a launcher may leave to a program that would spoil its children's
// ends: closed standard streams are opened on /dev/null, SIGCHLD is at its
// default (so exit statuses can be read), SIGPIPE is ignored (a write to a
// reader that went away fails instead of ending the program), and the limit of
// open files is raised to the most allowed. Called first thing in main.
void ResetInheritedProcessState();

// The small program that runs each of the converter's programs in a process
// group of its own and ends that group when the converter dies.
inline constexpr const char* kProcessKeeperName = "quillon-keeper";

// Starts programs over an argument list through the keeper, each in its own
// process group and ended when the converter dies: standard input from
// /dev/null or Invocation::stdinFd, standard output to /dev/null, Invocation::stdoutPath or
// stdoutFd, standard error to /dev/null, Invocation::stderrPath or stderrFd.
class PosixProcessRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override;
};

}  // namespace quillon
