#pragma once

#include <string>

#include "system/process.h"

namespace quillon {

// What each document's speech is saved as.
enum class AudioFormat {
    Mp3,  // MP3 with an ID3v2 tag
    M4b,  // AAC in MP4, with chapters, as audiobook players take it
};
// "MP3" or "M4B": the audio file as messages name it.
std::string AudioName(AudioFormat format);
// "mp3" or "m4b": the audio file's extension, and the setting's word.
std::string AudioExtension(AudioFormat format);
// The format a stored setting or an option names ("m4b"); MP3 for any other.
AudioFormat AudioFormatNamed(const std::string& name);
// Each piece's encoder for the format, reading the WAV on standard input and
// writing `piecePath`: lame for MP3, ffmpeg's AAC (ADTS) for M4B.
Invocation PieceEncoderCommand(AudioFormat format, const std::string& piecePath);
// The pieces' file extension: "mp3", or "aac" for M4B.
std::string PieceExtension(AudioFormat format);

// A path as a program argument: one that begins with "-" gets "./" in front, so
// no program reads it as an option.
std::string PathArgument(const std::string& path);

// The installed encoder in its higher-quality mode: lame -h IN.wav OUT.mp3;
// "-" for IN is its standard input.
Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path);

}  // namespace quillon
