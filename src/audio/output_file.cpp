#include "audio/output_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "core/codepage.h"
#include "core/path_names.h"
#include "core/text.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

mode_t fileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string withoutTrailingSlash(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string folderOf(const std::string& path) {
    return withoutTrailingSlash(FolderOf(path).empty() ? "." : FolderOf(path));
}

// Output folders an MP3 was begun in: one of them missing later was removed.
bool seenFolder(const std::string& folder, bool add) {
    static std::mutex lock;
    static std::set<std::string> seen;
    const std::scoped_lock hold(lock);
    if (add) return seen.insert(folder).second;
    return seen.count(folder) != 0;
}

// A file there that the user protected from writing: its permissions give no
// one write access (a read-only file on FAT or NTFS reads the same).
bool writeProtected(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) == 0;
}

// What a file being written is, by its final name's extension (a pending name
// keeps it before its random end): its format's noun ("MP3", "M4B") or
// "subtitle file".
std::string kindOf(const std::string& path) {
    std::string name = FileNameOf(path);
    if (name.size() > 8 && name[0] == '.' && name[name.size() - 7] == '.')
        name = name.substr(1, name.size() - 8);
    const std::string extension = name.substr(name.find_last_of('.') + 1);
    if (FindSubtitleFormat(extension) != nullptr) return "subtitle file";
    const AudioFormat* format = FindAudioFormat(extension);
    return format != nullptr ? format->noun : DefaultAudioFormat().noun;
}

// A folder standing at the final name, which no file can replace.
std::string folderAt(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return "cannot write " + path + ": a folder has that name";
    return "";
}

std::string protectedReason(const std::string& path) {
    const std::string kind = kindOf(path);
    return "the " + kind + (kind.ends_with(" file") ? " " : " file ") + path +
           " is write-protected, so it was kept";
}

// The pending file's name: the final one behind a dot with six random
// characters after it. Where that is longer than the folder allows, the final
// name is cut so the pending one is no longer than it: a name of the longest
// length the folder allows must still work.
std::string pendingPattern(const std::string& finalPath, const std::string& folder) {
    const std::string name = FileNameOf(finalPath);
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    size_t cut = name.size();
    if (name.size() + 8 > static_cast<size_t>(limit > 0 ? limit : 255)) {
        cut = Utf8CharStart(name, name.size() > 8 ? name.size() - 8 : 0);  // never half a character
    }
    std::string kept = name.substr(0, cut);
    // Printable, as a user may meet the half-made file in a listing.
    for (char& c : kept) {
        if (static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return FolderOf(finalPath) + "." + kept + ".XXXXXX";
}

// Why the output folder refused a new file, in plain words.
std::string createFailure(const std::string& folder, int error) {
    switch (error) {
        case EROFS:
            return "the output folder " + folder + " is read-only";
        case EACCES:
        case EPERM:
            return "the output folder " + folder + " does not let you write in it";
        case ENOSPC:
        case EDQUOT:
            return "the output folder " + folder + " is full (" + std::strerror(error) + ")";
        case ENAMETOOLONG:
            return "the name is too long for the output folder " + folder;
        case ENOENT:  // the folder went between its check and the file
            if (struct stat st{}; ::stat(folder.c_str(), &st) != 0) return OutputGone(folder + "/");
            [[fallthrough]];
        default:
            return "cannot write in the output folder " + folder + ": " + std::strerror(error);
    }
}

}  // namespace

std::string OutputGone(const std::string& path) {
    const std::string folder = folderOf(path);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 && errno == ENOENT) {
        if (seenFolder(folder, false)) return "the output folder " + folder + " was removed";
        return "the output folder " + folder + " cannot be used: " + std::strerror(ENOENT);
    }
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT && !FileNameOf(path).empty())
        return "the " + kindOf(path) + " being written (" + path + ") was removed";
    return "";
}

namespace {

// Makes the pending file at `pattern` (ending in "XXXXXX", replaced by random
// letters) and sets `pattern` to its absolute path. Its name is recorded before
// the file exists, so a converter killed at any moment leaves no file the next
// run does not know of. -1 with errno when it cannot be made.
int createRecorded(std::string& pattern, const RunFolder& run) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const std::string base = std::filesystem::absolute(pattern.substr(0, pattern.size() - 6))
                                 .lexically_normal()
                                 .string();
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (::getrandom(random, sizeof random, 0) != sizeof random) return -1;
        std::string path = base;
        for (unsigned char r : random) path += letters[r % (sizeof letters - 1)];
        run.NoteUnfinished(path, true);
        const int fd =
            ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            pattern = path;
            return fd;
        }
        const int error = errno;
        run.NoteUnfinished(path, false);
        errno = error;
        if (error != EEXIST) return -1;
    }
    return -1;
}

}  // namespace

Problem PendingOutput::Create(const std::string& finalPath, const RunFolder& run) {
    Discard();
    finalPath_ = finalPath;
    run_ = &run;
    const std::string folder = folderOf(finalPath);
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        if (errno == ENOENT) return OutputGone(finalPath);
        return "the output folder " + folder + " cannot be used: " + std::strerror(errno);
    }
    if (!S_ISDIR(st.st_mode)) return "the output folder " + folder + " is not a folder";
    seenFolder(folder, true);
    if (writeProtected(finalPath)) return protectedReason(finalPath);
    if (std::string taken = folderAt(finalPath); !taken.empty()) return taken;
    std::string path = pendingPattern(finalPath, folder);
    const int fd = createRecorded(path, run);
    if (fd < 0) return createFailure(folder, errno);
    ::fchmod(fd, fileMode());
    fd_ = fd;
    tempPath_ = path;
    return "";
}

Problem PendingOutput::ready() {
    if (fd_ < 0) return "the " + kindOf(finalPath_) + " was not made";
    std::string failed;
    if (::fsync(fd_) != 0) failed = std::strerror(errno);
    if (::close(fd_) != 0 && failed.empty()) failed = std::strerror(errno);
    fd_ = -1;
    if (!failed.empty()) return "cannot write " + finalPath_ + ": " + failed;
    // Protected while this one was made: kept all the same.
    if (writeProtected(finalPath_)) return protectedReason(finalPath_);
    return folderAt(finalPath_);
}

Problem PendingOutput::rename() {
    if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
        const int error = errno;
        const std::string gone = error == ENOENT ? OutputGone(tempPath_) : "";
        return gone.empty() ? "cannot write " + finalPath_ + ": " + std::strerror(error) : gone;
    }
    run_->NoteUnfinished(tempPath_, false);
    tempPath_.clear();
    return "";
}

Problem PendingOutput::Commit() {
    return CommitTogether({this});
}

Problem CommitTogether(const std::vector<PendingOutput*>& outputs) {
    auto discardAll = [&] {
        for (PendingOutput* output : outputs) output->Discard();
    };
    for (PendingOutput* output : outputs) {
        if (Problem failed = output->ready()) {
            discardAll();
            return failed;
        }
    }
    // What each final name held, kept by a second name of the same file while
    // the others take theirs; the run removes it should it die meanwhile.
    struct Earlier {
        std::string finalPath;
        std::string kept;  // empty: there was nothing, or it could not be kept
    };
    std::vector<Earlier> done;
    auto putBack = [&] {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (it->kept.empty())
                ::unlink(it->finalPath.c_str());
            else
                ::rename(it->kept.c_str(), it->finalPath.c_str());
        }
    };
    std::vector<std::string> keptNames;
    for (PendingOutput* output : outputs) {
        Earlier earlier{output->finalPath_, ""};
        struct stat st {};
        if (outputs.size() > 1 && ::lstat(earlier.finalPath.c_str(), &st) == 0) {
            std::string kept = output->tempPath_ + ".old";
            output->run_->NoteUnfinished(kept, true);
            if (::link(earlier.finalPath.c_str(), kept.c_str()) == 0) {
                earlier.kept = kept;
                keptNames.push_back(kept);
            } else {
                output->run_->NoteUnfinished(kept, false);
            }
        }
        if (Problem failed = output->rename()) {
            putBack();
            discardAll();
            for (size_t k = 0; k < keptNames.size(); ++k) {
                ::unlink(keptNames[k].c_str());
                outputs.front()->run_->NoteUnfinished(keptNames[k], false);
            }
            return failed;
        }
        done.push_back(std::move(earlier));
    }
    for (const std::string& kept : keptNames) {
        ::unlink(kept.c_str());
        outputs.front()->run_->NoteUnfinished(kept, false);
    }
    return "";
}

std::string PendingOutput::WithFullDisk(const std::string& reason) const {
    struct statvfs vfs {};
    if (fd_ < 0 || ::fstatvfs(fd_, &vfs) != 0) return reason;
    const auto free = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    const std::string full = std::strerror(ENOSPC);
    if (free != 0 || reason.find(full) != std::string::npos) return reason;
    return reason + " (" + full + ")";
}

void PendingOutput::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        if (run_ != nullptr) run_->NoteUnfinished(tempPath_, false);
    }
    tempPath_.clear();
}

}  // namespace quillon
