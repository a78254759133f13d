#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quillon {

// The base of temporary files: TEMP when set, else TMPDIR, else /tmp.
std::string TempBase();

// The program's private folder inside TempBase(): created with mode 0700 and
// checked to be a real folder owned by this user, so no other user can plant,
// read or replace the fixed file names kept there. Returned without a trailing
// "/". Throws Failure 70 when the folder is unsafe or cannot be made.
std::string TempFolder();

// The folder of one run (a batch, a Test Speed, a command-line invocation)
// inside TempFolder(): made with mkdtemp, locked with flock while the run lives
// and removed with everything in it when the run ends. Making one first removes
// the folders of runs that died (their lock is free), so two runs never share a
// file and a killed run leaves nothing for long. While one lives,
// CurrentRunFolder() names it. Throws Failure 70 when it cannot be made.
class RunFolder {
  public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::string previous_;
    std::vector<std::function<void()>> previousEnds_;
    int lockFd_ = -1;
};

// The folder of the run in progress; TempFolder() when no run lives.
std::string CurrentRunFolder();

// Has `call` run when the run in progress ends, before its folder is removed,
// so what still works in the folder stops first. Without a run, nothing.
void AtRunEnd(std::function<void()> call);

// Notes a file outside the run's folder that is only half made, such as an MP3
// under its temporary name (`unfinished`), or that it is done with: should the
// run die, the sweep that removes its folder removes every file still noted.
// Without a run, nothing.
void NoteUnfinishedFile(const std::string& path, bool unfinished);

// The folder that holds the files which belong beside the program (Samples,
// x/o.cjs, HAND-M.CUR, drag.ico), without a trailing "/": the program's own
// folder in a build tree, its data folder when installed.
std::string AppFolder();
void SetAppFolderForTesting(const std::string& folder);
// The data folder for a program in `programFolder`: <prefix>/share/quillon-converter
// when the program sits in <prefix>/bin and that folder exists, else programFolder.
std::string DataFolderFor(const std::string& programFolder);

// The shell's special folders by CSIDL number, from the XDG user folders.
// Empty when there is no path for the number.
inline constexpr int kDesktopFolder = 0;
inline constexpr int kMusicFolder = 13;
std::string SpecialFolderPath(int csidl);
// $HOME without a trailing "/"; empty when unset.
std::string HomeFolder();

}  // namespace quillon
