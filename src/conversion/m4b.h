#pragma once

#include <string>
#include <vector>

#include "conversion/mp3_tag.h"
#include "system/process.h"

namespace quillon {

class StopSignal;

// The AAC encoder and its settings, as part of a cached piece's key: a piece
// made with other settings is not reused.
inline constexpr const char* kAacSettings = "ffmpeg aac fast 32k mono 22050";

// ffmpeg's own AAC encoder: the 22,050 Hz 16-bit mono WAV on standard input to
// ADTS AAC at aacPath, which ffmpeg replaces. ADTS files join by plain
// concatenation, as MP3 pieces do.
Invocation AacEncoderCommand(const std::string& aacPath);

// What a walk over an ADTS file's frame headers found.
struct AacFrames {
    long frames = 0;
    double seconds = 0;   // 1024 samples per raw data block at each frame's rate
    std::string problem;  // empty when every byte belongs to a whole frame
};

// Walks the ADTS frames of a file from its first byte, through a bounded
// buffer; a byte that starts no frame, a last frame cut short or a change of
// sampling rate (which one MP4 track cannot hold) is a problem.
AacFrames WalkAdtsFrames(const std::string& path);

// The encoder primes every run with 1024 samples and pads its end to a whole
// frame: under 2048 samples more than the speech per piece.
inline constexpr double kAacSlackSecondsPerPiece = 2048.0 / 22050.0;

// The text of an ffmpeg metadata file (FFMETADATA1) for the M4B: the title
// (the document's name, as in the MP3), the book's title as the album and its
// author as the artist when known, the voice as the comment, the Audiobook
// genre and media type, and a chapter for each, in milliseconds, its title
// cleaned as an MP3 chapter's is. Control characters are left out and the
// format's special characters escaped.
std::string ChapterMetadata(const std::string& title, const Mp3Book& book, const std::string& voice,
                            const std::vector<Mp3Chapter>& chapters);

// The title of the chapter an M4B opens with when its first heading comes
// after some words: the book's title, else the document's `name`, else
// "Opening": never the title of one of its `chapters`, so no title repeats.
std::string FrontChapterTitle(const std::string& bookTitle, const std::string& name,
                              const std::vector<Mp3Chapter>& chapters);

// ffmpeg putting the ADTS stream (copied, not encoded again), the metadata
// file's tags and chapters, the cover (a JPEG or PNG file; none when empty) and
// the audio's ISO 639-2 language (none when empty) into an M4B. ffmpeg writes
// both a QuickTime chapter track and a Nero chapter list ("chpl"); players read
// one or the other. The M4B goes into the open file `outputFd`, which becomes
// ffmpeg's standard output and is opened anew through /proc/self/fd/1, so it is
// seekable and no name someone could replace is ever followed; the file is
// truncated first.
Invocation M4bMuxCommand(const std::string& aacPath, const std::string& metadataPath,
                         const std::string& coverPath, const std::string& languageIso6392,
                         int outputFd);

// ffprobe reporting the file's format, streams and chapters as JSON on
// standard output.
Invocation ProbeCommand(const std::string& path);

struct M4bChapter {
    std::string title;
    double start = 0;  // seconds
    double end = 0;
};

// What ffprobe, and a walk over the file's boxes, read of an M4B.
struct M4bProbe {
    bool read = false;   // the report was JSON with a format in it
    double seconds = 0;  // the audio stream's length, else the file's
    std::vector<M4bChapter> chapters;
    std::string title, album, artist, comment;
    bool cover = false;         // an attached picture
    bool chapterTrack = false;  // a QuickTime chapter (text) track
    std::string audioCodec;     // of the first audio stream, "" when none
    std::string audioLanguage;
    // Filled by ProbeM4b's walk over the file's boxes, not by ParseProbe.
    std::string damage;  // empty when the boxes fill the file exactly
    bool neroChapters = false;
};

// What ffprobe's JSON report says; `read` is false when it is not one.
M4bProbe ParseProbe(const std::string& json);

// Empty when the M4B is whole, holds AAC audio as long as the speech (up to
// the encoder's slack for each of `pieces` more) and both kinds of chapter
// list with `chapters` chapters; otherwise what is wrong, in plain words.
// With `titles`, each chapter must read back with the title written.
std::string CheckM4b(const M4bProbe& probe, double speechSeconds, int pieces, int chapters,
                     const std::vector<std::string>& titles = {});

// Runs ffprobe on the M4B (its error output to errorsPath) and walks its
// boxes into `out`. Empty on success, otherwise why it could not be read.
std::string ProbeM4b(const std::string& path, ProcessRunner& processes, const StopSignal& stop,
                     const std::string& errorsPath, M4bProbe& out);

}  // namespace quillon
