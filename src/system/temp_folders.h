#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The program's temporary files: a private folder of the user's, and in it a
// folder for each run.
namespace quillon {

// The base of temporary files: TEMP when set, else TMPDIR, else /tmp.
std::string TempBase();

// The program's private folder inside TempBase(): created with mode 0700 and
// checked to be a real folder owned by this user, so no other user can plant,
// read or replace the fixed file names kept there. Returned without a trailing
// "/". Throws Failure 70 when the folder is unsafe or cannot be made.
std::string TempFolder();

// Bytes the user may still write in the file system of `folder`; UINTMAX_MAX
// when that cannot be told.
std::uintmax_t RoomIn(const std::string& folder);
// A size in words: "812 bytes", "64 KB", "30 MB".
std::string SizeText(std::uintmax_t bytes);
// "the temporary folder T is full (N free)" when the file system of `folder`
// (inside the temporary folder) has less than `needed` bytes left, so a writer
// there that failed failed for that; empty when there is room.
[[nodiscard]] std::string TemporaryFolderFull(const std::string& folder, std::uintmax_t needed);

// The folder of one run (a batch, a Test Speed, a command-line invocation)
// inside TempFolder(): made with mkdtemp, locked with flock while the run lives
// and removed with everything in it when the run ends. Making one first removes
// the folders of runs that died (their lock is free), so two runs never share a
// file and a killed run leaves nothing for long. Throws Failure 70 when it
// cannot be made.
class RunFolder {
  public:
    RunFolder();
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& path() const { return path_; }
    // "<folder>/<name>": the run keeps its fixed file names here.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // Has `call` run when the run ends, before its folder is removed, so what
    // still works in the folder stops first.
    void AtEnd(std::function<void()> call) const;

    // Notes a file outside the folder that is only half made, such as an MP3
    // under its temporary name (`unfinished`), or that it is done with: should
    // the run die, the sweep that removes its folder removes every file still
    // noted.
    void NoteUnfinished(const std::string& path, bool unfinished) const;

  private:
    std::string path_;
    int lockFd_ = -1;
    mutable std::vector<std::function<void()>> ends_;
    mutable std::mutex unfinishedLock_;
    mutable std::set<std::string> unfinished_;
};

}  // namespace quillon
