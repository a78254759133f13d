#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// What the word processor and the book reader say and leave behind: their
// error output, the texts they save, and the causes outside the document that
// make them fail.
namespace quillon {

// The word processor's error output, held in memory: it matters most when the
// temporary folder is full, and a file there would be cut short too.
class ErrorOutput {
  public:
    ErrorOutput() : fd_(::memfd_create("word-errors", MFD_CLOEXEC)) {}
    ~ErrorOutput() {
        if (fd_ >= 0) ::close(fd_);
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    int fd() const { return fd_; }

    // Its lines, without empty ones; at most the first megabyte is read.
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        if (fd_ < 0) return found;
        std::string text(1 << 20, '\0');
        const ssize_t got = ::pread(fd_, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) found.push_back(line);
            start = end + 1;
        }
        return found;
    }
    std::string firstLine() const {
        const auto all = lines();
        return all.empty() ? "" : all.front().substr(0, 200);
    }
    std::string lastLine() const {
        const auto all = lines();
        return all.empty() ? "" : all.back().substr(0, 200);
    }
    // Empty again for the next start.
    void clear() {
        if (fd_ < 0) return;
        [[maybe_unused]] const int cut = ::ftruncate(fd_, 0);
        ::lseek(fd_, 0, SEEK_SET);
    }

  private:
    int fd_;
};

// The lines in which the word processor says something failed: it prints them
// and still exits with 0.
std::vector<std::string> FailuresSaid(const ErrorOutput& errors);

// Why a child that read the document failed when the cause lies outside the
// document: the temporary folder full, or too little memory. Empty when not.
[[nodiscard]] std::string OutsideCause(const std::filesystem::path& run,
                                       std::uintmax_t documentBytes, const ErrorOutput& errors);

// Why the text the word processor saved for a document of `documentBytes`
// cannot be trusted; "" when it can, or when there is none and nothing points
// to the save (then the document could not be read).
[[nodiscard]] std::string SaveProblem(const std::filesystem::path& text,
                                      std::uintmax_t documentBytes,
                                      const std::vector<std::string>& said);

// A file's size; 0 when it cannot be read.
std::uintmax_t SizeOf(const std::string& path);

}  // namespace quillon
