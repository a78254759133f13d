#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_tags.h"
#include "audio/subtitle_format.h"
#include "conversion/subtitle_track.h"
#include "speech/speech_engine.h"

// Where each piece of a document lies in its joined audio, set once as the
// piece is appended and read by its chapters and its subtitles alike.
namespace quillon {

struct AudioFormat;

// What the timeline needs of an appended piece.
struct TimedPiece {
    std::string heading;  // the chapter it begins; empty when it begins none
    int line = 0;         // the line of the document's text it begins on
    std::string spoken;   // the text the speech engine spoke
    std::vector<SpeechMark> marks;
    std::string audioPath;  // its encoded audio
};

class DocumentTimeline {
  public:
    // The pieces' audio is `format`'s, walked for their lengths. Subtitles
    // come from `subtitles` when given; without them, in a document without
    // headings (`chaptered` false), no piece needs to be walked.
    DocumentTimeline(const AudioFormat& format, bool chaptered,
                     std::unique_ptr<SubtitleTrack> subtitles);

    // The next piece in the joined audio, which lasts there as long as its
    // own frames say, whatever came before.
    void Append(const TimedPiece& piece);

    // The chapters so far: each from where its heading's piece begins to where
    // the next one's does, the last to the end of the appended audio.
    std::vector<AudioChapter> Chapters() const;
    // The subtitle cues so far; none without subtitles.
    std::vector<SubtitleCue> Cues() const;
    bool HasSubtitles() const { return subtitles_ != nullptr; }

  private:
    const AudioFormat& format_;
    bool chaptered_;
    std::unique_ptr<SubtitleTrack> subtitles_;
    std::vector<AudioChapter> chapters_;
    double seconds_ = 0;  // how long the appended audio lasts
};

}  // namespace quillon
