#pragma once

#include <string>

namespace quillon {

// What a walk over an MP3 file's frame headers found.
struct Mp3Frames {
    long frames = 0;
    double seconds = 0;   // the sum of the frames' durations
    std::string problem;  // empty when every byte belongs to a frame or a tag
};

// Walks the MPEG audio frames of a file from its first byte, stepping over ID3
// tags; a byte that starts no frame, or a last frame cut short, is a problem.
Mp3Frames WalkMp3Frames(const std::string& path);

// Seconds of sound in a PCM WAV file, read from its header; negative when the
// file is not one.
double WavSeconds(const std::string& path);

// The encoder adds its delay and padding, a few frames, to every run.
inline constexpr double kEncoderSlackSecondsPerChunk = 4608.0 / 22050.0;

// Empty when audio of `seconds` holds the speech: no shorter, and longer by at
// most the encoder's `slackSeconds`; otherwise "the KIND lasts ... but the speech
// lasts ...".
std::string LengthProblem(const std::string& kind, double seconds, double speechSeconds,
                          double slackSeconds);

// Empty when the MP3 is whole frames from end to end and its length matches
// the speech it encodes; otherwise what is wrong with it.
std::string CheckMp3(const std::string& path, double speechSeconds, int chunks);

}  // namespace quillon
