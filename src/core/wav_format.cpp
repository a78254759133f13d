/*
 * Builds and reads the 16-bit mono PCM WAV container. WavHeader writes the header field by field
 * through putLE, least significant byte first. ReadWav walks the RIFF chunks that follow the
 * 12-byte RIFF/WAVE preamble. It needs an acceptable fmt chunk before the data chunk and decodes
 * the samples with little. ParseWav reduces ReadWav's fault to a yes or no.
 */
#include "core/wav_format.h"

#include <algorithm>

namespace quillon {

namespace {

// Appends the low `bytes` bytes of value, least significant first: value 0x1234 with bytes 2
// appends 0x34 and then 0x12.
void putLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// Reads `size` bytes at `at` as an unsigned little-endian number, folding from the last byte down;
// callers check beforehand that at + size lies within bytes.
uint32_t little(std::string_view bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int k = size - 1; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return value;
}

}  // namespace

// The RIFF size counts everything after its own 8 bytes, which is the 36 header bytes left plus
// the data, so 1000 data bytes give 1036.
std::string WavHeader(int sampleRate, uint32_t dataBytes) {
    std::string h = "RIFF";
    putLE(h, 36 + dataBytes, 4);
    h += "WAVEfmt ";
    putLE(h, 16, 4);
    putLE(h, 1, 2);  // PCM
    putLE(h, 1, 2);  // mono
    putLE(h, static_cast<uint32_t>(sampleRate), 4);
    // The byte rate is the sample rate times 2 bytes per mono 16-bit sample, so 22050 Hz gives
    // 44100. The block align of 2 and 16 bits per sample follow.
    putLE(h, static_cast<uint32_t>(sampleRate) * 2, 4);
    putLE(h, 2, 2);
    putLE(h, 16, 2);
    h += "data";
    putLE(h, dataBytes, 4);
    return h;
}

WavFault ReadWav(std::string_view bytes, std::vector<int16_t>& samples, int& rate) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return WavFault::NotWav;
    bool format = false;
    // Each chunk is an 8-byte head (id, then little-endian length) followed by its body; the loop
    // stops when no full head remains.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const uint32_t length = little(bytes, at + 4, 4);
        const size_t body = at + 8;
        if (id == "fmt ") {
            if (length < 16 || body + 16 > bytes.size()) return WavFault::NotMonoPcm16;
            const uint32_t tag = little(bytes, body, 2), channels = little(bytes, body + 2, 2),
                           bits = little(bytes, body + 14, 2);
            // rate is assigned before the checks, so a rejected fmt chunk still leaves its value
            // in `rate`.
            rate = static_cast<int>(little(bytes, body + 4, 4));
            format = tag == 1 && channels == 1 && bits == 16 && rate > 0;
            if (!format) return WavFault::NotMonoPcm16;
        } else if (id == "data") {
            // A data chunk met before any fmt chunk is rejected like a bad format.
            if (!format) return WavFault::NotMonoPcm16;
            // A writer that streamed it may leave the length unset: the rest is data.
            const size_t end = std::min<size_t>(bytes.size(), body + length);
            // An odd trailing byte is dropped: 7 body bytes yield 3 samples.
            samples.resize((end - body) / 2);
            for (size_t k = 0; k < samples.size(); ++k)
                samples[k] = static_cast<int16_t>(little(bytes, body + 2 * k, 2));
            return WavFault::None;
        }
        // A body of odd length is followed by one pad byte, so a 15-byte chunk moves the cursor 8
        // + 16 bytes.
        at = body + length + (length & 1);
    }
    // Reached when the chunks run out without a data chunk, even after a valid fmt chunk.
    return WavFault::NoSamples;
}

bool ParseWav(const std::string& bytes, std::vector<int16_t>& samples, int& rate) {
    return ReadWav(bytes, samples, rate) == WavFault::None;
}

}  // namespace quillon
