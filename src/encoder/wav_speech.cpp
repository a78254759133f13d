#include "encoder/wav_speech.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace quillon {

namespace {

uint32_t little32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The whole file from its start; false with errno set.
bool readAll(int fd, std::vector<uint8_t>& bytes) {
    bytes.clear();
    uint8_t block[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.insert(bytes.end(), block, block + n);
        at += n;
    }
}

}  // namespace

Problem ReadSpeech(int fd, std::vector<int16_t>& samples) {
    std::vector<uint8_t> wav;
    if (!readAll(fd, wav)) return "the speech cannot be read: " + std::string(std::strerror(errno));
    if (wav.size() < 12 || std::memcmp(wav.data(), "RIFF", 4) != 0 ||
        std::memcmp(wav.data() + 8, "WAVE", 4) != 0)
        return "the speech is not a WAV file";
    bool format = false;
    for (size_t at = 12; at + 8 <= wav.size();) {
        const uint8_t* chunk = wav.data() + at;
        const size_t size = little32(chunk + 4);
        const size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || body + 16 > wav.size()) return "the speech's WAV format is cut short";
            const uint8_t* f = wav.data() + body;
            const uint16_t tag = little16(f);
            if ((tag != 1 && tag != 0xFFFE) || little16(f + 2) != 1 || little32(f + 4) != 22050 ||
                little16(f + 14) != 16)
                return "the speech is not 22,050 Hz 16-bit mono PCM";
            format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format) return "the speech's WAV has no format before its samples";
            // A header written while streaming may not know the size: the rest is the data.
            const size_t left = wav.size() - body;
            const size_t count = (size < left ? size : left) / 2;
            samples.resize(count);
            for (size_t k = 0; k < count; ++k)
                samples[k] = static_cast<int16_t>(little16(wav.data() + body + 2 * k));
            return {};
        }
        at = body + size + (size & 1);
    }
    return "the speech's WAV holds no samples";
}

}  // namespace quillon
