#pragma once

#include <memory>
#include <string>

#include "platform/process.h"

namespace quillon {

// The absolute path of an executable program found on PATH (relative PATH
// entries are ignored, so the current folder never supplies a program). Empty
// when there is none.
std::string FindProgram(const std::string& name);

// Starts programs over an argument list, each in its own process group and
// ended by the kernel when the converter dies: standard input from /dev/null or
// Invocation::stdinFd,
// standard output to /dev/null, Invocation::stdoutPath or stdoutFd, standard
// error to /dev/null or Invocation::stderrPath.
class PosixProcessRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override;
};

}  // namespace quillon
