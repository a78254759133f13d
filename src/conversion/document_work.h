#pragma once

#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/output_file.h"
#include "conversion/pieces.h"
#include "conversion/timeline.h"
#include "core/input_file.h"
#include "core/problem.h"
#include "core/text_side_files.h"
#include "speech/speech_worker.h"

namespace quillon {

struct SubtitleFormat;

// A piece of a document's text on its way from the speech to the audio.
struct PieceWork {
    TimedPiece timed;      // what the timeline reads once it is appended
    size_t bytes = 0;      // of its text, for the progress
    std::string cacheKey;  // its key in the piece cache; empty when none is kept
    double seconds = 0;    // of speech, once spoken
    bool encoded = false;  // its audio is at timed.audioPath
};

// One document of the batch while its work is under way.
struct DocumentWork {
    DocumentWork() = default;
    DocumentWork(const DocumentWork&) = delete;
    DocumentWork& operator=(const DocumentWork&) = delete;
    ~DocumentWork() {
        if (streamFd >= 0) ::close(streamFd);
    }

    std::string path;
    // What the document was just before its words were read: its audio is
    // made only if it is still so, and keeps it in its tag.
    std::optional<FileIdentity> identity;
    std::string output;
    PendingOutput pending;
    std::string folder;  // its chunks and its pieces' audio, inside the run's folder
    const AudioFormat* format = &DefaultAudioFormat();
    // Where its pieces are joined in order: the pending output, or for a
    // format that makes its output from them, a file in its folder.
    std::string stream;
    int streamFd = -1;  // the pending output's, or the stream file's own
    std::string voiceName;
    std::string note;                       // said of it though it converts
    std::vector<std::string> readingNotes;  // what of it could not be read as it stands
    SpeechRequest speech;
    std::string reason;  // the first failure; the document gives no audio
    bool sameFile = false;
    bool classNotRegistered = false;
    std::vector<std::string> chunks;      // its chunk files, read piece by piece
    size_t chunk = 0;                     // the chunk being read
    std::unique_ptr<PieceReader> reader;  // that chunk's reader
    bool read = false;                    // every piece has gone to the speech, or none will
    int speaking = 0;                     // pieces with the speech workers
    int pieces = 0;                       // pieces read so far; all of them once read
    int encoding = 0;                     // pieces with the encoders
    int appended = 0;                     // pieces at the end of the stream, in order
    std::map<int, PieceWork> pieceWork;   // the pieces not yet appended, by number
    double seconds = 0;                   // of speech in its pieces so far
    std::map<int, std::string> headings;  // its text's heading lines and their titles
    BookMetadata metadata;                // its own title and author, where it gives them
    std::string language;                 // the language it declares, where it does
    std::string speechLanguage;           // the voice's, for the spoken forms
    std::string cover;                    // its cover picture (JPEG or PNG), where it has one
    int chunkLine = 0;                    // the text's line the chunk being read begins with
    std::string heading;                  // a heading whose piece is still to be spoken
    int pieceLine = 0;                    // the line the piece read last begins on
    std::unique_ptr<DocumentTimeline> timeline;
    const SubtitleFormat* subtitleFormat = nullptr;  // none: no subtitles
    std::string subtitlesPath;                       // once written beside its audio
    int chapterCount = 0;                            // the chapters its audio holds
    // How far it has come: the bytes of its chunks, and those of its pieces
    // appended so far.
    uintmax_t textBytes = 0;
    uintmax_t appendedBytes = 0;
    // Every piece it took from the piece cache or kept there: if its joined
    // audio fails its check, none of them is trusted again.
    std::vector<std::string> cachedKeys;
    bool piecesWrong = false;

    // The first failure is its reason; nothing wrong is no failure.
    void fail(const Problem& problem) {
        if (problem && reason.empty()) reason = problem.why();
    }
    double share() const;
    bool spoken() const { return (read || !reason.empty()) && speaking == 0; }
    bool finished() const {
        return spoken() && encoding == 0 && (!reason.empty() || appended == pieces);
    }
    // The next piece's text to speak, or false when the document has no more;
    // with it, the piece's record, numbered `pieces`.
    bool nextPiece(std::string& text);
};

}  // namespace quillon
