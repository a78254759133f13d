#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/encoders.h"
#include "system/event_pump.h"

namespace quillon::test {

// A 22,050 Hz 16-bit mono WAV of a tone, as the speech worker writes them.
inline std::string ToneWav(double seconds, double hertz = 440, uint32_t rate = 22050) {
    const auto samples = static_cast<uint32_t>(std::lround(seconds * rate));
    auto le = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xff);
    };
    std::string wav = "RIFF";
    le(wav, 36 + samples * 2, 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);  // PCM
    le(wav, 1, 2);  // mono
    le(wav, rate, 4);
    le(wav, rate * 2, 4);
    le(wav, 2, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, samples * 2, 4);
    for (uint32_t n = 0; n < samples; ++n) {
        const double value = 8000 * std::sin(2 * M_PI * hertz * n / rate);
        le(wav, static_cast<uint32_t>(static_cast<int16_t>(std::lround(value))), 2);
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
