#pragma once

#include <unistd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/encoding.h"
#include "conversion/mp3_tag.h"
#include "conversion/output_file.h"
#include "conversion/pieces.h"
#include "conversion/progress.h"
#include "conversion/subtitles.h"
#include "core/headings_list.h"
#include "core/input_file.h"
#include "speech/speech_worker.h"

namespace quillon {

// One document of the batch while its work is under way.
struct DocumentWork {
    DocumentWork() = default;
    DocumentWork(const DocumentWork&) = delete;
    DocumentWork& operator=(const DocumentWork&) = delete;
    ~DocumentWork() {
        if (joinedFd >= 0) ::close(joinedFd);
    }

    std::string path;
    // What the document was just before its words were read: its audio is
    // made only if it is still so, and keeps it in its tag.
    std::optional<FileIdentity> identity;
    std::string output;
    PendingOutput pending;
    std::string folder;  // its chunks and its pieces' MP3s, inside the run's folder
    AudioFormat format = AudioFormat::Mp3;
    // For an M4B: its pieces' AAC joined in order, in its folder, before they
    // go into the M4B.
    std::string joined;
    int joinedFd = -1;
    std::string voiceName;
    std::string note;                       // said of it though it converts
    std::vector<std::string> readingNotes;  // what of it could not be read as it stands
    SpeechRequest speech;
    std::string reason;  // the first failure; the document gives no MP3
    bool sameFile = false;
    bool classNotRegistered = false;
    std::vector<std::string> chunks;      // its chunk files, read piece by piece
    size_t chunk = 0;                     // the chunk being read
    std::unique_ptr<PieceReader> reader;  // that chunk's reader
    bool read = false;                    // every piece has gone to the speech, or none will
    int speaking = 0;                     // pieces with the speech workers
    int pieces = 0;                       // pieces read so far; all of them once read
    int encoding = 0;                     // pieces with the encoders
    int appended = 0;                     // pieces at the end of the pending MP3, in order
    std::map<int, std::string> encoded;   // MP3s waiting for an earlier piece
    double seconds = 0;
    std::map<int, std::string> headings;   // its text's heading lines and their titles
    BookMetadata metadata;                 // its own title and author, where it gives them
    std::string language;                  // the language it declares, where it does
    std::string cover;                     // its cover picture (JPEG or PNG), where it has one
    int chunkLine = 0;                     // the text's line the chunk being read begins with
    std::string heading;                   // a heading whose piece is still to be spoken
    std::map<int, std::string> chapterAt;  // the piece each chapter begins with
    std::vector<Mp3Chapter> chapters;      // the chapters appended so far
    double appendedSeconds = 0;            // how long the MP3's appended frames last
    // How far it has come: the bytes of its chunks, and those of its pieces
    // spoken, encoded and appended so far.
    uintmax_t textBytes = 0;
    uintmax_t appendedBytes = 0;
    std::map<int, size_t> pieceBytes;  // of the pieces not yet appended
    // Of the pieces being spoken or encoded: their keys in the piece cache and
    // the seconds of speech they hold, to keep them once encoded.
    std::map<int, std::string> pieceKeys;
    std::map<int, double> pieceSeconds;
    // Every piece it took from the piece cache or kept there: if its joined
    // audio fails its check, none of them is trusted again.
    std::vector<std::string> cachedKeys;
    bool audioCheckFailed = false;
    // For its subtitles, of the pieces not yet appended: the line each begins
    // on, the text spoken and the speech's marks.
    std::unique_ptr<SubtitleTrack> subtitles;
    SubtitleFormat subtitleFormat = SubtitleFormat::None;
    std::string subtitlesPath;  // once written beside its audio
    int pieceLine = 0;          // the line the piece read last begins on
    std::map<int, int> pieceLines;
    std::map<int, std::string> spokenTexts;
    std::map<int, std::vector<SpeechMark>> pieceMarks;

    void fail(const std::string& why) {
        if (reason.empty()) reason = why;
    }
    double share() const { return finished() ? 1.0 : DocumentShare(appendedBytes, textBytes); }
    bool spoken() const { return (read || !reason.empty()) && speaking == 0; }
    bool finished() const {
        return spoken() && encoding == 0 && (!reason.empty() || appended == pieces);
    }
    // The next piece's text to speak, or false when the document has no more.
    bool nextPiece(std::string& text) {
        while (reason.empty() && chunk < chunks.size()) {
            if (!reader) {
                reader = std::make_unique<PieceReader>(chunks[chunk]);
                // Each heading begins a piece, so its chapter begins where that piece's audio does.
                std::vector<int> cuts;
                for (auto at = headings.upper_bound(chunkLine); at != headings.end(); ++at)
                    cuts.push_back(at->first - chunkLine);
                reader->cutBefore(std::move(cuts));
            }
            for (;;) {
                const auto title = headings.find(chunkLine + reader->lines());
                if (title != headings.end() && reader->atLineStart()) heading = title->second;
                pieceLine = chunkLine + reader->lines();
                if (!reader->next(text)) break;
                if (HasSpeakableCharacters(text))
                    return true;  // blanks and stops alone say nothing
            }
            chunkLine += reader->lines();
            reader.reset();
            ++chunk;
        }
        read = true;
        return false;
    }
};

}  // namespace quillon
