/*
 * Manages the program's temporary files. TempFolder makes and checks a private per-user folder
 * under TempBase, and each RunFolder gets a mkdtemp folder inside it, locked with flock for as
 * long as the object lives. Making a RunFolder first takes runs.lock. It then removes the run
 * folders whose lock is free, together with the outside files named in their unfinished-file
 * lists. Only after that does it create and lock its own folder, so no sweep sees a new folder
 * before its lock exists. NoteUnfinished keeps that list current, and the destructor runs the
 * AtEnd calls, removes the folder, then releases the lock.
 */
#include "system/temp_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/failure.h"
#include "core/path_names.h"
#include "system/places.h"

namespace quillon {

namespace {

constexpr const char* kRunPrefix = "run-";
constexpr const char* kRunLock = "run.lock";
// The run's half-made files, one path after another, each ended by a NUL (a
// path may hold a newline).
constexpr const char* kUnfinished = "unfinished-file";

// The half-made files a dead run named: removed when still plain files of
// ours, never through a link.
void removeUnfinished(const std::string& folder) {
    std::ifstream in(folder + "/" + kUnfinished, std::ios::binary);
    std::string path;
    while (std::getline(in, path, '\0')) {
        // Relative and empty entries are skipped. lstat keeps a link from being followed, and only
        // regular files owned by this user are unlinked.
        if (path.empty() || path[0] != '/') continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid()) {
            ::unlink(path.c_str());
        }
    }
}

// Held while run folders are made or swept, so a sweep never sees a run folder
// between its making and its lock.
class SweepLock {
  public:
    explicit SweepLock(const std::string& temp) {
        fd_ =
            ::open((temp + "/runs.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        // If runs.lock cannot be opened, the work goes on unlocked; flock is retried whenever a
        // signal interrupts it.
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~SweepLock() {
        // Closing the descriptor releases the flock.
        if (fd_ >= 0) ::close(fd_);
    }
    SweepLock(const SweepLock&) = delete;
    SweepLock& operator=(const SweepLock&) = delete;

  private:
    int fd_ = -1;
};

// Removes the run folders whose lock nobody holds: their run was killed.
void sweepDeadRuns(const std::string& temp) {
    DIR* dir = ::opendir(temp.c_str());
    if (dir == nullptr) return;
    std::vector<std::string> dead;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kRunPrefix, 0) != 0) continue;
        const std::string folder = temp + "/" + name;
        struct stat st {};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        const int fd = ::open((folder + "/" + kRunLock).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            // The lock file is made right after the folder, under the sweep lock, so a folder
            // without one belongs to a run that died in between.
            if (errno == ENOENT) dead.push_back(folder);  // died before it could lock
            continue;
        }
        // A live run holds its lock on its own open file description, so this fresh open fails to
        // lock even when that run is in this same process. Success means nobody holds the lock,
        // and the close below releases it at once.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) dead.push_back(folder);
        ::close(fd);
    }
    ::closedir(dir);
    // Removal waits until the listing is closed, so the directory is not changed while it is being
    // read.
    for (const auto& folder : dead) {
        removeUnfinished(folder);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);  // removes links, never follows them
    }
}

}  // namespace

std::string TempBase() {
    for (const char* name : {"TEMP", "TMPDIR"}) {
        // An empty value falls through to the next name.
        const std::string value = EnvironmentValue(name);
        if (!value.empty()) return value;
    }
    return "/tmp";
}

std::uintmax_t RoomIn(const std::string& folder) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return UINTMAX_MAX;
    // Root may use the blocks reserved for it, so f_bfree counts for root and f_bavail for
    // everyone else. Example: 1000 blocks of 4096 bytes give 4096000.
    const auto blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return static_cast<std::uintmax_t>(blocks) * vfs.f_frsize;
}

std::string SizeText(std::uintmax_t bytes) {
    if (bytes < 10 * 1024) return std::to_string(bytes) + " bytes";
    // Division truncates: 65535 bytes give "63 KB", and 10240 give "10 KB".
    if (bytes < 10 * 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string TemporaryFolderFull(const std::string& folder, std::uintmax_t needed) {
    const std::uintmax_t room = RoomIn(folder);
    // An unknown room (UINTMAX_MAX) never counts as full.
    if (room >= needed) return "";
    std::string base = folder;
    try {
        // The message names the private temporary folder when it can be had, and otherwise
        // `folder` itself.
        base = TempFolder();
    } catch (const Failure&) {
    }
    return "the temporary folder " + base + " is full (" + SizeText(room) + " free)";
}

std::string TempFolder() {
    const std::string folder =
        WithoutTrailingSlashes(TempBase()) + "/quillon-" + std::to_string(::getuid());
    // An entry that already exists is accepted here and checked below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw Failure(errors::kPermissionDenied,
                      "Cannot make the temporary folder " + folder + ": " + std::strerror(errno));
    }
    struct stat st {};
    // lstat is used so that a link at this name is not accepted in place of a folder.
    const bool ours =
        ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
    if (ours && (st.st_mode & 077) != 0) ::chmod(folder.c_str(), 0700);
    // The mode is read again after chmod, so a folder whose permissions could not be narrowed is
    // refused.
    if (!ours || ::lstat(folder.c_str(), &st) != 0 || (st.st_mode & 077) != 0) {
        throw Failure(errors::kPermissionDenied,
                      "The temporary folder " + folder + " is not a private folder of this user");
    }
    return folder;
}

RunFolder::RunFolder() {
    const std::string temp = TempFolder();
    // Held to the end of the constructor, across the sweep, mkdtemp and the lock, and released by
    // its destructor.
    SweepLock sweep(temp);
    sweepDeadRuns(temp);
    std::string pattern = temp + "/" + kRunPrefix + "XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw Failure(errors::kPermissionDenied,
                      "Cannot make a folder in " + temp + ": " + std::strerror(errno));
    }
    path_ = pattern;
    lockFd_ = ::open((path_ + "/" + kRunLock).c_str(),
                     O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lockFd_ < 0 || ::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
        const std::string reason = std::strerror(errno);
        if (lockFd_ >= 0) ::close(lockFd_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        throw Failure(errors::kPermissionDenied, "Cannot lock " + path_ + ": " + reason);
    }
}

RunFolder::~RunFolder() {
    std::vector<std::function<void()>> ends;
    // Swapping the calls out first means a call that adds another AtEnd does not change the vector
    // being walked; the calls run in the order they were added.
    ends.swap(ends_);
    for (auto& call : ends) call();
    std::error_code ec;
    // The lock is closed only after this removal, so it stays held for as long as the folder
    // exists.
    std::filesystem::remove_all(path_, ec);
    ::close(lockFd_);
}

void RunFolder::AtEnd(std::function<void()> call) const {
    ends_.push_back(std::move(call));
}

void RunFolder::NoteUnfinished(const std::string& path, bool unfinished) const {
    std::lock_guard lock(unfinishedLock_);
    // The mutex is taken first; an empty path changes nothing.
    if (path.empty()) return;
    if (unfinished) {
        // Noting a path that is already noted still rewrites the list.
        unfinished_.insert(path);
    } else if (unfinished_.erase(path) == 0) {
        // Erasing a path that was never noted leaves the file untouched.
        return;
    }
    // Written aside and renamed over the list, so a run killed mid-write still
    // leaves a whole list behind.
    const std::string list = File(kUnfinished);
    {
        // The stream closes at the end of this block, before the rename, so the list is whole when
        // it takes the old one's place.
        std::ofstream out(list + ".new", std::ios::binary | std::ios::trunc);
        for (const std::string& file : unfinished_) out << file << '\0';
    }
    std::rename((list + ".new").c_str(), list.c_str());
}

}  // namespace quillon
