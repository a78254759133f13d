#pragma once

#include <string>

#include "core/problem.h"

// Encoded audio walked frame by frame, to tell how long it lasts and whether
// every byte of it belongs to a whole frame.
namespace quillon {

// What a walk over a file's frame headers found.
struct AudioFrames {
    long frames = 0;
    double seconds = 0;   // the sum of the frames' durations
    std::string problem;  // empty when every byte belongs to a whole frame (or a tag)
};

// Walks the MPEG audio frames of a file from its first byte, stepping over ID3
// tags; a byte that starts no frame, or a last frame cut short, is a problem.
AudioFrames WalkMp3Frames(const std::string& path);

// Walks the ADTS frames of a file from its first byte, through a bounded
// buffer; a byte that starts no frame, a last frame cut short or a change of
// sampling rate (which one MP4 track cannot hold) is a problem. A frame's
// length is 1024 samples per raw data block at its rate.
AudioFrames WalkAdtsFrames(const std::string& path);

// Seconds of sound in a PCM WAV file, read from its header; negative when the
// file is not one.
double WavSeconds(const std::string& path);

// LAME adds its delay and padding, a few frames, to every run.
inline constexpr double kEncoderSlackSecondsPerChunk = 4608.0 / 22050.0;
// ffmpeg's AAC encoder primes every run with 1024 samples and pads its end to
// a whole frame: under 2048 samples more than the speech per piece.
inline constexpr double kAacSlackSecondsPerPiece = 2048.0 / 22050.0;

// Empty when audio of `seconds` holds the speech: no shorter, and longer by at
// most the encoder's `slackSeconds`; otherwise "the KIND lasts ... but the speech
// lasts ...".
Problem LengthProblem(const std::string& kind, double seconds, double speechSeconds,
                      double slackSeconds);

// Empty when the MP3 is whole frames from end to end and its length matches
// the speech it encodes; otherwise what is wrong with it.
Problem CheckMp3(const std::string& path, double speechSeconds, int chunks);

}  // namespace quillon
