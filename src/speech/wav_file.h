#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "core/wav_format.h"

namespace quillon {

// A 16-bit mono WAV being written by a voice: the header's lengths are filled in
// when it is closed.
class WavFile {
  public:
    ~WavFile();
    // Throws Failure "Path not found" when the file cannot be made.
    void Open(const std::string& path, int sampleRate);
    bool IsOpen() const { return out_.is_open(); }
    // The samples appended so far.
    int64_t Samples() const { return static_cast<int64_t>(dataBytes_ / 2); }
    // Appends samples; a failed write is remembered for Check.
    void Append(const int16_t* samples, size_t count);
    // Throws Failure 57 when a write has failed.
    void Check() const;
    // Fills in the header and closes the file; throws Failure 57 when it could
    // not be finished. Nothing when it is not open.
    void Close();

  private:
    std::ofstream out_;
    int sampleRate_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace quillon
