/*
 * Opens an input file once, checks it is a regular file within a size limit, and then serves reads
 * by offset from that one descriptor. Because every later read and the procfs Path() use the
 * descriptor rather than the name, they all reach the file that passed these checks.
 */
#include "core/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "core/failure.h"

namespace quillon {

InputFile::InputFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
                     Links links)
    : what_(what) {
    // O_NONBLOCK keeps the open from waiting on a FIFO's writer. The fstat below then rejects the
    // FIFO, and the flag is cleared once the file is accepted.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    // With O_NOFOLLOW, a symbolic link as the last name part makes open fail with ELOOP, which the
    // message below reports in its own words.
    if (links == Links::Refuse) flags |= O_NOFOLLOW;
    fd_ = ::open(path.c_str(), flags);
    if (fd_ < 0) {
        const int e = errno;
        const int number = e == ENOENT || e == ENOTDIR ? errors::kFileNotFound
                           : e == EACCES || e == EPERM ? errors::kPermissionDenied
                                                       : errors::kInvalidArgument;
        throw Failure(number, what + " cannot be opened: " +
                                  (e == ELOOP && links == Links::Refuse ? "it is a symbolic link"
                                                                        : std::strerror(e)));
    }
    struct stat st {};
    // A failure to fstat and anything other than a regular file, such as a folder or device, are
    // both refused, and the descriptor is closed before throwing.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw Failure(errors::kInvalidArgument, what + " cannot be opened: it is not a file");
    }
    // The size is fixed at open, and Read never asks beyond it even if the file grows later.
    size_ = static_cast<std::uintmax_t>(st.st_size);
    if (size_ > maxBytes) {
        ::close(fd_);
        fd_ = -1;
        // The limit is shown in whole mebibytes: 64 << 20 bytes shows "64 MB".
        throw Failure(errors::kInvalidArgument,
                      what + " is larger than " + std::to_string(maxBytes >> 20) + " MB");
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

// Stat follows symbolic links, and a missing or unreadable path gives no identity instead of a
// failure.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return FileIdentity{static_cast<std::uintmax_t>(st.st_dev),
                        static_cast<std::uintmax_t>(st.st_ino),
                        static_cast<std::uintmax_t>(st.st_size),
                        st.st_mtim.tv_sec,
                        st.st_mtim.tv_nsec,
                        st.st_ctim.tv_sec,
                        st.st_ctim.tv_nsec};
}

InputFile::~InputFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string InputFile::Read(std::uintmax_t at, size_t n) const {
    std::string bytes;
    if (fd_ < 0 || at >= size_) return bytes;
    // The request is clamped to what is left: with size 100, at 90 and n 50, 10 bytes are read.
    bytes.resize(static_cast<size_t>(std::min<std::uintmax_t>(n, size_ - at)));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t r =
            ::pread(fd_, bytes.data() + got, bytes.size() - got, static_cast<off_t>(at + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            throw Failure(errors::kInvalidArgument,
                          what_ + " cannot be read: " + std::strerror(errno));
        }
        // A file cut short since it was opened gives a shorter result instead of a failure.
        if (r == 0) break;  // cut short meanwhile
        got += static_cast<size_t>(r);
    }
    bytes.resize(got);
    return bytes;
}

std::string InputFile::ReadAll() const {
    return Read(0, static_cast<size_t>(size_));
}

std::string InputFile::Path() const {
    return "/proc/self/fd/" + std::to_string(fd_);
}

// The caller takes over the descriptor. With fd_ set to -1, the destructor leaves it open and Read
// returns empty.
int InputFile::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace quillon
