#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quillon {

// A file of outside input, opened once to be read. A FIFO or a device in its
// place never holds the reader up: it is opened without blocking and refused.
// A link is followed only where one may be expected (a document the user
// named), never for a file the program itself made. Everything read comes from
// that one open file, whatever happens to its name meanwhile.
inline constexpr std::uintmax_t kAnySize = UINTMAX_MAX;

// What tells a file from another one put in its place, or from itself after a
// change: its device, number, size, time of modification (`changed`) and the
// time its inode last changed (which no one can set back).
struct FileIdentity {
    std::uintmax_t device = 0, number = 0, size = 0;
    long long changedSeconds = 0, changedNanoseconds = 0;
    long long statusSeconds = 0, statusNanoseconds = 0;
    bool operator==(const FileIdentity&) const = default;
};
// The identity of the file at `path` (a link followed); none when there is none.
std::optional<FileIdentity> IdentityOf(const std::string& path);

class InputFile {
  public:
    enum class Links { Follow, Refuse };

    // Throws Failure with `what` first: "<what> cannot be opened: <the system's
    // reason>", "<what> cannot be opened: it is not a file", "<what> is larger
    // than N MB".
    InputFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
              Links links = Links::Follow);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    int fd() const { return fd_; }
    std::uintmax_t size() const { return size_; }
    // Up to `n` bytes from `at`; fewer at the end.
    std::string Read(std::uintmax_t at, size_t n) const;
    std::string ReadAll() const;
    // The same open file by a name ("/proc/self/fd/N"), for a library that opens by name.
    std::string Path() const;
    // The descriptor, now the caller's to close.
    int Release();

  private:
    int fd_ = -1;
    std::uintmax_t size_ = 0;
    std::string what_;
};

}  // namespace quillon
