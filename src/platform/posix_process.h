#pragma once

#include <memory>
#include <string>

#include "platform/process.h"

namespace quillon {

// The absolute path of an executable program found on PATH (relative PATH
// entries are ignored, so the current folder never supplies a program). Empty
// when there is none.
std::string FindProgram(const std::string& name);

// Starts programs with posix_spawn over an argument list: standard input from
// /dev/null, standard output to /dev/null or to Invocation::stdoutPath, standard
// error to /dev/null.
class PosixProcessRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override;
};

}  // namespace quillon
