#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/encoders.h"
#include "core/wav_format.h"
#include "system/event_pump.h"

namespace quillon::test {

// A 22,050 Hz 16-bit mono WAV of a tone, as the speech worker writes them.
inline std::string ToneWav(double seconds, double hertz = 440, uint32_t rate = 22050) {
    const auto samples = static_cast<uint32_t>(std::lround(seconds * rate));
    std::string wav = WavHeader(static_cast<int>(rate), samples * 2);
    for (uint32_t n = 0; n < samples; ++n) {
        const double value = 8000 * std::sin(2 * M_PI * hertz * n / rate);
        const auto sample = static_cast<uint16_t>(static_cast<int16_t>(std::lround(value)));
        wav += static_cast<char>(sample & 0xff);
        wav += static_cast<char>(sample >> 8);
    }
    return wav;
}

// The bytes in a memory file, as the speech is held before it is encoded.
inline int InMemory(const std::string& bytes) {
    const int fd = ::memfd_create("test-speech", MFD_CLOEXEC);
    if (fd >= 0 && ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Collects until every piece added has ended, in the order they ended.
inline std::vector<EncodedPiece> EncodeAll(Encoders& encoders) {
    std::vector<EncodedPiece> ended;
    while (!encoders.Empty()) {
        for (EncodedPiece& piece : encoders.Collect()) ended.push_back(std::move(piece));
        if (!encoders.Empty()) WaitAnyReadable(encoders.ExitNotifiers(), 1000);
    }
    return ended;
}

}  // namespace quillon::test
