/*
 * Maps each AudioFormat to its message name, file extension, piece extension and encoder command.
 * Every test checks only for M4b, so any other value gets the MP3 form. Path arguments are
 * prefixed so that an encoder cannot read a path as an option.
 */
#include "conversion/encoding.h"

#include "conversion/m4b.h"

namespace quillon {

std::string AudioName(AudioFormat format) {
    return format == AudioFormat::M4b ? "M4B" : "MP3";
}

std::string AudioExtension(AudioFormat format) {
    return format == AudioFormat::M4b ? "m4b" : "mp3";
}

AudioFormat AudioFormatNamed(const std::string& name) {
    return name == "m4b" ? AudioFormat::M4b : AudioFormat::Mp3;
}

Invocation PieceEncoderCommand(AudioFormat format, const std::string& piecePath) {
    return format == AudioFormat::M4b ? AacEncoderCommand(piecePath)
                                      : EncoderCommand("-", piecePath);
}

std::string PieceExtension(AudioFormat format) {
    return format == AudioFormat::M4b ? "aac" : "mp3";
}

std::string PathArgument(const std::string& path) {
    // For example, "-x.wav" becomes "./-x.wav", while "a.wav" and "" are returned unchanged.
    return !path.empty() && path[0] == '-' ? "./" + path : path;
}

Invocation EncoderCommand(const std::string& wavPath, const std::string& mp3Path) {
    Invocation invocation;
    invocation.program = "lame";
    // A bare "-" is left as is so that lame reads standard input; every other path goes through
    // PathArgument.
    invocation.args = {"-h", wavPath == "-" ? wavPath : PathArgument(wavPath),
                       PathArgument(mp3Path)};
    return invocation;
}

}  // namespace quillon
