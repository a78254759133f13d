/*
 * Loads the speech worker's WAV whole from the descriptor and turns ReadWav's verdict into a
 * reason for the user, or leaves the Problem empty with the samples filled.
 */
#include "encoder/wav_speech.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/wav_format.h"

namespace quillon {

namespace {

// The whole file from its start; false with errno set.
bool readAll(int fd, std::string& bytes) {
    bytes.clear();
    char block[1 << 16];
    for (off_t at = 0;;) {
        // pread from an explicit offset reads from the start whatever the descriptor's position
        // is, and leaves that position unchanged; EINTR retries the same offset.
        const ssize_t n = ::pread(fd, block, sizeof block, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(block, static_cast<size_t>(n));
        at += n;
    }
}

}  // namespace

Problem ReadSpeech(int fd, std::vector<int16_t>& samples) {
    std::string wav;
    if (!readAll(fd, wav)) return "the speech cannot be read: " + std::string(std::strerror(errno));
    int rate = 0;
    switch (ReadWav(wav, samples, rate)) {
        case WavFault::NotWav:
            return "the speech is not a WAV file";
        case WavFault::NoSamples:
            return "the speech's WAV holds no samples";
        case WavFault::NotMonoPcm16:
            return "the speech is not 22,050 Hz 16-bit mono PCM";
        case WavFault::None:
            break;
    }
    // ReadWav accepts other rates, so 22,050 Hz is checked here, with the same wording as a wrong
    // format.
    if (rate != 22050) return "the speech is not 22,050 Hz 16-bit mono PCM";
    return {};
}

}  // namespace quillon
