#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/problem.h"

namespace quillon {

class RunFolder;

// The MP3 of one document while it is written: a new file under a temporary
// name in the output folder, created exclusively so it is never a link someone
// planted. Commit() renames it over the final name (a link there is replaced,
// not followed); otherwise it is removed, and an earlier file at the final path
// stays as it was. A write-protected file at the final path is never replaced:
// Create() and Commit() fail and say so.
class PendingOutput {
  public:
    PendingOutput() = default;
    ~PendingOutput() { Discard(); }
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Nothing wrong when the file was made; otherwise why not, naming the folder. The
    // run notes it as half made until it is committed or discarded.
    Problem Create(const std::string& finalPath, const RunFolder& run);
    int fd() const { return fd_; }
    const std::string& tempPath() const { return tempPath_; }

    // Flushes, closes and renames; otherwise the system's reason.
    Problem Commit();
    void Discard();

    // A writer into the file failed for `reason`: the reason, with the system's
    // text for a full disk when the file's file system is full.
    std::string WithFullDisk(const std::string& reason) const;

  private:
    friend Problem CommitTogether(const std::vector<PendingOutput*>& outputs);
    // Flushed, closed and found free to take its name; nothing wrong when it is.
    Problem ready();
    // Renamed over its final name.
    Problem rename();

    const RunFolder* run_ = nullptr;
    std::string finalPath_;
    std::string tempPath_;
    int fd_ = -1;
};

// Commits the files of one document as one: each is flushed and checked
// first, and should one of them not take its name, those that had taken theirs
// are put back, so every final name holds what it held before. Either way
// none of them is pending any more.
Problem CommitTogether(const std::vector<PendingOutput*>& outputs);

// Why the MP3 being written at `path` is not there any more, in plain words:
// its folder was removed, or the file itself; "" when it is there.
std::string OutputGone(const std::string& path);

}  // namespace quillon
