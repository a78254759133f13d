#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/audio_tags.h"
#include "audio/frames.h"
#include "core/problem.h"
#include "core/translation.h"
#include "system/process.h"

// What each document's speech is saved as: one record per audio format, in
// one table. Adding a format is one file with its record and one row in
// audio_format.cpp.
namespace quillon {

class PendingOutput;
class StopSignal;

// A document's audio to be finished: its pieces joined in order into
// `stream`, to become `output` with its tags, checked whole.
struct AudioToFinish {
    std::string stream;  // the joined pieces: the output's own file where the format joins into it
    PendingOutput* output = nullptr;
    double speechSeconds = 0;  // what the speech engines gave
    int pieces = 0;
    // What its tag keeps; a format may add a chapter its container needs or
    // leave out a cover it cannot take.
    AudioTags tags;
    std::string folder;  // a folder of the document's own, for the files the format needs
    ProcessRunner* processes = nullptr;
    const StopSignal* stop = nullptr;
};

struct FinishedAudio {
    Problem problem;  // why the audio cannot take its name
    // The joined pieces' own audio failed its check: none of them is to be trusted.
    bool piecesWrong = false;
    std::vector<std::string> notes;  // what was left out, though the audio was made
};

struct AudioFormat {
    const char* name;            // "mp3": the option's and the setting's word, the file's extension
    const char* noun;            // "MP3": what messages call such a file
    const char* choice;          // "MP3 (any player)": the window's words for it
    const char* description;     // what the command line's help says of it
    const char* pieceExtension;  // "mp3", "aac": each piece's file
    // The pieces' encoder: our encoder worker (see core/encoder_protocol.h),
    // one a job, that encodes piece after piece, so no piece starts a program;
    // its command, without its standard streams.
    Invocation (*encoderWorker)();
    // True: pieces go end to end onto the output itself. False: into a stream
    // in the document's folder, which `finish` makes the output from.
    bool joinsIntoOutput;
    // The encoded audio's frames: how long it lasts, and any damage.
    AudioFrames (*walk)(const std::string& path);
    // What the encoder adds to each piece's speech at most (delay and padding).
    double slackSecondsPerPiece;
    // Makes the output from the joined pieces, with its tags, and checks it.
    FinishedAudio (*finish)(AudioToFinish& audio);
    // The document's source state its tag keeps, when it keeps one.
    std::optional<std::string> (*readSourceState)(const std::string& path);
};

// Every format, the default first.
const std::vector<const AudioFormat*>& AudioFormats();
const AudioFormat& DefaultAudioFormat();
// The format a word names ("m4b", in any case); none for another word.
const AudioFormat* FindAudioFormat(std::string_view name);
// The same, with the default for any other word.
const AudioFormat& AudioFormatNamed(std::string_view name);
// "mp3 or m4b": the formats' words, for a usage message.
std::string AudioFormatWords(const char* conjunction = "or");

// The encoder worker with these arguments (see core/encoder_protocol.h).
Invocation EncoderWorkerRun(std::vector<std::string> args);

// The format's encoder, its settings and version as the piece cache keys them:
// the encoder worker's name and arguments, then its version's first line; empty when the version
// cannot be told (then nothing is cached). The version's output goes through `scratchFile`.
std::string EncoderIdentity(const AudioFormat& format, ProcessRunner& processes,
                            const std::string& scratchFile);

}  // namespace quillon
