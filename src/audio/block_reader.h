#pragma once

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

namespace quillon {

// Reads a file through a window of one block, so a long MP3 or AAC is never
// held whole.
class BlockReader {
  public:
    explicit BlockReader(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            size_ = static_cast<size_t>(in_.tellg());
        }
    }
    bool opened() const { return static_cast<bool>(in_); }
    size_t size() const { return size_; }
    // The bytes from `at`, at least `n` of them; null when they cannot be read.
    const unsigned char* at(size_t at, size_t n) {
        if (at < start_ || at + n > start_ + block_.size()) {
            block_.resize(std::max<size_t>(kBlock, n));
            in_.clear();
            in_.seekg(static_cast<std::streamoff>(at));
            in_.read(reinterpret_cast<char*>(block_.data()),
                     static_cast<std::streamsize>(block_.size()));
            block_.resize(static_cast<size_t>(std::max<std::streamsize>(0, in_.gcount())));
            start_ = at;
            if (block_.size() < n) return nullptr;
        }
        return block_.data() + (at - start_);
    }

  private:
    static constexpr size_t kBlock = 64 * 1024;
    std::ifstream in_;
    size_t size_ = 0;
    size_t start_ = 0;
    std::vector<unsigned char> block_;
};

}  // namespace quillon
