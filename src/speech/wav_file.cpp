#include "speech/wav_file.h"

#include <algorithm>
#include <bit>
#include <vector>

#include "core/failure.h"

namespace quillon {

namespace {

void putLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

}  // namespace

std::string WavHeader(int sampleRate, uint32_t dataBytes) {
    std::string h = "RIFF";
    putLE(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    putLE(h, 16, 4);
    putLE(h, 1, 2);  // PCM
    putLE(h, 1, 2);  // mono
    putLE(h, static_cast<uint32_t>(sampleRate), 4);
    putLE(h, static_cast<uint32_t>(sampleRate) * 2, 4);
    putLE(h, 2, 2);
    putLE(h, 16, 2);
    h += "data";
    putLE(h, dataBytes, 4);
    return h;
}

WavFile::~WavFile() {
    try {
        Close();
    } catch (...) {
    }
}

void WavFile::Open(const std::string& path, int sampleRate) {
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
    const size_t bytes = count * 2;
    if constexpr (std::endian::native == std::endian::little) {
        out_.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(bytes));
    } else {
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
    out_.seekp(0);
    out_ << WavHeader(sampleRate_, static_cast<uint32_t>(dataBytes_));
    out_.close();
    Check();
}

namespace {

uint32_t little(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return value;
}

}  // namespace

bool ParseWav(const std::string& bytes, std::vector<int16_t>& samples, int& rate) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    bool format = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const uint32_t length = little(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            if (length < 16 || body + 16 > bytes.size()) return false;
            const uint32_t tag = little(bytes, body, 2), channels = little(bytes, body + 2, 2),
                           bits = little(bytes, body + 14, 2);
            rate = static_cast<int>(little(bytes, body + 4, 4));
            format = tag == 1 && channels == 1 && bits == 16 && rate > 0;
            if (!format) return false;
        } else if (id == "data") {
            if (!format) return false;
            // A writer that streamed it may leave the length unset: the rest is data.
            const size_t end = std::min<size_t>(bytes.size(), body + length);
            samples.resize((end - body) / 2);
            for (size_t k = 0; k < samples.size(); ++k)
                samples[k] = static_cast<int16_t>(little(bytes, body + 2 * k, 2));
            return true;
        }
        at = body + length + (length & 1);
    }
    return false;
}

}  // namespace quillon
