#pragma once

#include <string>
#include <vector>

// A program the speech worker runs as its child (the Piper program), without
// the process runner, which would bring Qt into every worker's start.
namespace quillon {

struct ChildEnd {
    std::string startFailure;  // why it could not be started; empty when it was
    int status = -1;           // its exit status, when it exited
    int signal = 0;            // the signal that ended it
    bool timedOut = false;     // ended at its time limit
    std::string output;        // its standard output, when asked for
    std::string errorLine;     // the last line of its error output
};

// Runs `program` with `args` (a list, never a shell), `input` on its standard
// input, its standard output kept when `keepOutput` (else discarded) and its
// error output's last line kept; ended after `seconds`. It is in the worker's
// process group, so it ends with the worker too.
ChildEnd RunChildProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& input, bool keepOutput, int seconds);

// "the Piper program exited with status 1: <its last line>", "... crashed
// (signal 11)", "... took longer than N seconds"; empty when it exited with 0.
std::string DescribeChildEnd(const std::string& who, const ChildEnd& end, int seconds);

}  // namespace quillon
