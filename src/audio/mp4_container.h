#pragma once

#include <optional>
#include <string>
#include <vector>

#include "audio/audio_tags.h"
#include "core/problem.h"
#include "system/process.h"

// The MP4 container of an M4B: the AAC stream put into it with its tags,
// chapters and cover by ffmpeg, read back by ffprobe and a walk over its boxes.
namespace quillon {

class StopSignal;

// ffmpeg takes "concat:", "http:" and the like as protocols and a leading "-"
// as an option; "file:" makes any path a plain file.
std::string FileUrl(const std::string& path);

// The text of an ffmpeg metadata file (FFMETADATA1) for the M4B: the title
// (the document's name, as in the MP3), the album and artist when known, the
// voice as the comment, the Audiobook genre and media type, and each chapter,
// in milliseconds, its title cleaned as an MP3 chapter's is. Control
// characters are left out and the format's special characters escaped.
std::string ChapterMetadata(const AudioTags& tags);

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
Problem CheckM4b(const M4bProbe& probe, double speechSeconds, int pieces, int chapters,
                 const std::vector<std::string>& titles = {});

// Runs ffprobe on the M4B (its error output to errorsPath) and walks its
// boxes into `out`. Empty on success, otherwise why it could not be read.
Problem ProbeM4b(const std::string& path, ProcessRunner& processes, const StopSignal& stop,
                 const std::string& errorsPath, M4bProbe& out);

// Adds the document's source state to the MP4 open on `fd` as a freeform item
// of its own, on the descriptor, never the name (ffmpeg's muxer writes no
// items of ours). Empty on success, otherwise why not.
Problem TagMp4SourceState(int fd, const std::string& state);

// The source state the MP4 keeps; none when it keeps none or cannot be read.
std::optional<std::string> ReadMp4SourceState(const std::string& path);

}  // namespace quillon
