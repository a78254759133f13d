/*
 * Keeps a running length of the joined audio as pieces are appended in order. Each heading's
 * chapter starts at that length, and each piece goes to the subtitle track with it as its offset.
 * Chapters and Cues fill in ends from what has been appended so far.
 */
#include "conversion/timeline.h"

#include "audio/audio_format.h"

namespace quillon {

DocumentTimeline::DocumentTimeline(const AudioFormat& format, bool chaptered,
                                   std::unique_ptr<SubtitleTrack> subtitles)
    : format_(format), chaptered_(chaptered), subtitles_(std::move(subtitles)) {}

void DocumentTimeline::Append(const TimedPiece& piece) {
    // The start is read before this piece's length is added, so the chapter begins where the piece
    // does; its end stays 0 until Chapters.
    if (!piece.heading.empty())
        chapters_.push_back({piece.heading, ChapterMilliseconds(seconds_), 0});
    // Only a document with chapters or subtitles needs its pieces' lengths.
    if (!chaptered_ && !subtitles_) return;
    const double seconds = format_.walk(piece.audioPath).seconds;
    // The offset is seconds_ before this piece, so the track times its cues within the whole
    // audio.
    if (subtitles_) subtitles_->Add(piece.line, piece.spoken, piece.marks, seconds_, seconds);
    seconds_ += seconds;
}

std::vector<AudioChapter> DocumentTimeline::Chapters() const {
    std::vector<AudioChapter> chapters = chapters_;
    for (size_t c = 0; c < chapters.size(); ++c) {
        // With starts of 0 and 90000 ms after 150 s of audio, the ends are 90000 and 150000.
        chapters[c].endMs =
            c + 1 < chapters.size() ? chapters[c + 1].startMs : ChapterMilliseconds(seconds_);
    }
    return chapters;
}

std::vector<SubtitleCue> DocumentTimeline::Cues() const {
    return subtitles_ ? subtitles_->Cues() : std::vector<SubtitleCue>{};
}

}  // namespace quillon
