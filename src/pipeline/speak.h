#pragma once

#include <string>

namespace quillon {

class ConversionHost;
struct Services;

// File mode (wavPath set): speaks the text file `source` into a 22,050 Hz 16-bit
// mono WAV. Direct mode (wavPath empty): speaks the text `source` on the audio
// output. Voice, volume and rate come from the host at every call. Returns why
// the speaking failed, "" when it did not.
std::string SaveToWAV(const std::string& source, const std::string& wavPath, ConversionHost& host,
                      Services& services);

}  // namespace quillon

namespace quillon {

// How speaking a text file straight into the encoder went.
struct StreamedSpeech {
    std::string speechFailure;   // why the speaking failed, "" when it did not
    std::string encoderFailure;  // why the encoder failed, "" when it did not
    double seconds = 0;          // speech sent to the encoder
    bool stopped = false;        // a stop request ended it
};

// Speaks the text file into `lame -h -` through a pipe, so no WAV is written:
// into mp3Path, or into the open file mp3Fd when that is set. The speech runs
// on its own thread while the window's events and ticks go on; the engine is
// never used by two threads at once. Voice, volume and rate come from the host.
StreamedSpeech SpeakIntoEncoder(const std::string& textPath, const std::string& mp3Path, int mp3Fd,
                                ConversionHost& host, Services& services);

}  // namespace quillon
