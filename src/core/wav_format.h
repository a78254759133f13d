#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The 16-bit mono PCM WAV the speech engines write and the encoders read.
namespace quillon {

// The 44-byte RIFF header of a 16-bit mono PCM WAV.
std::string WavHeader(int sampleRate, uint32_t dataBytes);

// What keeps bytes from being a 16-bit mono PCM WAV.
enum class WavFault {
    None,
    NotWav,        // no RIFF WAVE header
    NotMonoPcm16,  // another format, or its format cut short or missing
    NoSamples,     // no data chunk
};

// The samples and rate of a 16-bit mono PCM WAV in `bytes`, or what it lacks.
[[nodiscard]] WavFault ReadWav(std::string_view bytes, std::vector<int16_t>& samples, int& rate);

// The same as true when it is one.
bool ParseWav(const std::string& bytes, std::vector<int16_t>& samples, int& rate);

}  // namespace quillon
