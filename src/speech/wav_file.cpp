/*
 * Writes a 16-bit mono WAV. Open writes a header with a zero data length, Append adds samples in
 * little-endian order and counts their bytes, and Close seeks back to write the header again with
 * the real length. Write failures stay on the stream until Check or Close reports them.
 */
#include "speech/wav_file.h"

#include <bit>
#include <vector>

#include "core/failure.h"

namespace quillon {

WavFile::~WavFile() {
    try {
        // A destructor must not throw, so a failure to finish the file is dropped here.
        Close();
    } catch (...) {
    }
}

void WavFile::Open(const std::string& path, int sampleRate) {
    // A file that is still open gets its header finished before a new one starts; clear() drops
    // failure flags left from it.
    Close();
    out_.clear();
    out_.open(path, std::ios::binary | std::ios::trunc);
    if (!out_) {
        out_.close();
        throw Failure(errors::kPathNotFound, "Path not found: " + path);
    }
    sampleRate_ = sampleRate;
    dataBytes_ = 0;
    out_ << WavHeader(sampleRate_, 0);
}

void WavFile::Append(const int16_t* samples, size_t count) {
    if (count == 0) return;
    // Each sample is two bytes: 1,000 samples are 2,000 bytes.
    const size_t bytes = count * 2;
    if constexpr (std::endian::native == std::endian::little) {
        out_.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(bytes));
    } else {
        // On a big-endian machine, each sample is stored low byte first.
        std::vector<char> le(bytes);
        for (size_t k = 0; k < count; ++k) {
            const auto u = static_cast<uint16_t>(samples[k]);
            le[2 * k] = static_cast<char>(u & 0xff);
            le[2 * k + 1] = static_cast<char>(u >> 8);
        }
        out_.write(le.data(), static_cast<std::streamsize>(bytes));
    }
    dataBytes_ += bytes;
}

void WavFile::Check() const {
    if (out_.fail()) throw Failure(errors::kDeviceIoError, "Device I/O error");
}

void WavFile::Close() {
    if (!out_.is_open()) return;
    // Needs a file that can be sought back in.
    out_.seekp(0);
    out_ << WavHeader(sampleRate_, static_cast<uint32_t>(dataBytes_));
    out_.close();
    Check();
}

}  // namespace quillon
