/*
 * Gives each MP3 a hidden temporary file beside its final path and renames it into place only on
 * commit, so an unfinished MP3 never takes the final name. PendingOutput holds the descriptor and
 * both paths: Create comes before fd, Commit or FullDisk, and Discard undoes whatever is pending.
 * ClaimOutputPath keeps output paths unique within a batch.
 */
#include "pipeline/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "pipeline/paths.h"
#include "platform/environment.h"

namespace quillon {

namespace {

mode_t fileMode() {
    // umask can only be read by setting it, so it is set to 0 and restored; with a mask of 022 the
    // mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace

std::string PendingOutput::Create(const std::string& finalPath) {
    // Any earlier pending file is closed and removed first.
    Discard();
    finalPath_ = finalPath;
    const std::string folder =
        withoutTrailingSlash(FolderOf(finalPath).empty() ? "." : FolderOf(finalPath));
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return "the output folder " + folder + " cannot be used: " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "the output folder " + folder + " is not a folder";
    std::string pattern = FolderOf(finalPath) + "." + FileNameOf(finalPath) + ".XXXXXX";
    // e.g. "Report.mp3" gives a hidden ".Report.mp3.XXXXXX" in the same folder, so the final
    // rename stays within one file system.
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return "cannot write in the output folder " + folder + ": " + std::strerror(errno);
    }
    ::fchmod(fd, fileMode());
    fd_ = fd;
    tempPath_ = std::filesystem::absolute(pattern).lexically_normal().string();
    NoteUnfinishedFile(tempPath_, true);
    return "";
}

std::string PendingOutput::Commit() {
    if (fd_ < 0) return "the MP3 was not made";
    std::string failed;
    // fsync before rename, so the final name is only given to data already on disk; the first
    // error of fsync, close or rename is the one reported.
    if (::fsync(fd_) != 0) failed = std::strerror(errno);
    if (::close(fd_) != 0 && failed.empty()) failed = std::strerror(errno);
    fd_ = -1;
    if (failed.empty() && ::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        failed = std::strerror(errno);
    }
    if (!failed.empty()) {
        Discard();
        return "cannot write " + finalPath_ + ": " + failed;
    }
    NoteUnfinishedFile(tempPath_, false);
    tempPath_.clear();
    return "";
}

std::string PendingOutput::FullDisk() const {
    struct statvfs vfs {};
    if (fd_ < 0 || ::fstatvfs(fd_, &vfs) != 0) return "";
    // root may use reserved blocks, so f_bfree counts for it and f_bavail for everyone else.
    const auto free = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return free == 0 ? std::strerror(ENOSPC) : "";
}

void PendingOutput::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        NoteUnfinishedFile(tempPath_, false);
    }
    tempPath_.clear();
}

std::string ClaimOutputPath(const std::string& path, std::set<std::string>& claimed) {
    auto key = [](const std::string& p) {
        return std::filesystem::path(p).lexically_normal().string();
    };
    std::string candidate = path;
    const std::string folder = FolderOf(path);
    const std::string name = FileNameOf(path);
    const std::string stem = RemoveExtension(name);
    const std::string extension = name.substr(stem.size());
    // The stem gets " (2)", " (3)" and so on before the extension until the normalized path is
    // unclaimed; normalizing makes "a/./b.mp3" and "a/b.mp3" the same claim.
    for (int n = 2; claimed.count(key(candidate)) != 0; ++n) {
        candidate = folder + stem + " (" + std::to_string(n) + ")" + extension;
    }
    claimed.insert(key(candidate));
    return candidate;
}

}  // namespace quillon
