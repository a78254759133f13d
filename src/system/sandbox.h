#pragma once

#include <string>
#include <vector>

#include "system/process.h"

namespace quillon {

// The bubblewrap arguments, up to and including "--", that run a program with no
// network, the system read-only, a private /tmp and /run (so no socket of the
// session is reachable), fresh /dev and /proc, `writableFolder` writable at its
// own path and `readablePaths` (the documents) readable at theirs. The program
// lives in its own session, so it cannot type into the converter's terminal, and
// dies with the converter.
std::vector<std::string> SandboxArguments(const std::string& writableFolder,
                                          const std::vector<std::string>& readablePaths);

// Empty when bubblewrap, found on PATH as `bwrapProgram`, runs a program in such
// a sandbox here; otherwise why not, in a few words. Starts `true` once in
// one, writing only in `writableFolder`.
[[nodiscard]] std::string SandboxTrial(ProcessRunner& processes, const std::string& bwrapProgram,
                                       const std::string& writableFolder);

}  // namespace quillon
