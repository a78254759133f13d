#pragma once

#include <string>

// Kept apart from the process runner: the speech worker links these and must
// not pull in the runner's event loop, and with it Qt, at every start.

namespace quillon {

// The absolute path of an executable program found on PATH (relative PATH
// entries are ignored, so the current folder never supplies a program). Empty
// when there is none.
std::string FindProgram(const std::string& name);

// One of the converter's own programs: <prefix>/libexec/quillon-converter/NAME
// when the running program sits in <prefix>/bin, else the one beside it (a
// build tree). Empty when it is in neither place; never looked for on PATH.
std::string PackageProgram(const std::string& name);

// Makes PackageProgram and PackageFile look in `folder` first: the build
// tree's programs for tests and benchmarks that run from elsewhere in it.
void SetOwnProgramsFolderForTesting(const std::string& folder);

// One of the converter's own files that is no program (a module the speech
// worker loads), looked for as PackageProgram looks: empty when it is in
// neither place.
std::string PackageFile(const std::string& name);

}  // namespace quillon
