#pragma once

// The batch's vocabulary: what it is asked to convert with, what it says as it
// goes, and what comes of each document. Read by the batch's parts and by every
// front end.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "settings/settings.h"

namespace quillon {

// The settings a batch converts with, read once when it starts.
struct BatchSettings {
    int voice = -1;  // -1: the engine's first voice
    int volume = 100;
    int rate = 0;
    OutputPlace place = OutputPlace::BesideEachDocument;
    std::string folder;
    std::string pronunciationList;  // empty for none
    int jobs = 0;                   // encoders at once; 0 for one per core
    // Where encoded pieces are kept for later runs, and how much it may hold;
    // no folder or no bytes: none are kept or reused.
    std::string pieceCache;
    std::uintmax_t pieceCacheBytes = 0;
    const AudioFormat* format = &DefaultAudioFormat();  // never null
    // Subtitles beside each audio file, named after it; none when null.
    const SubtitleFormat* subtitles = nullptr;
};

enum class DocumentStatus {
    Converted,  // its whole, checked audio file is in place
    Failed,     // no audio; `reason` says why
    Skipped,    // its audio was up to date; `audio` names it
    Stopped,    // not reached, or under way when the batch was stopped
};

struct DocumentOutcome {
    std::string document;
    DocumentStatus status = DocumentStatus::Stopped;
    std::string audio;  // its audio file; "mp3" in the JSON, which scripts read
    std::string reason;
    double seconds = 0;  // the converted audio's speech, in seconds
    // Said of the document though it was converted: spoken by the first voice,
    // as its language has none.
    std::string note;
    // What of the document could not be read as it stands (chapters left out,
    // parts its book lists twice), though it was converted.
    std::vector<std::string> readingNotes;
    int chapters = 0;  // the converted audio's chapters, one per heading
    // What the converted audio's tag took from the document itself.
    std::string title;      // its own title (the album)
    std::string author;     // its author (the artist)
    std::string language;   // the language it declares
    bool cover = false;     // its cover picture is the audio's front cover
    std::string subtitles;  // its subtitle file, when asked for and written
};

struct BatchOutcome {
    std::vector<DocumentOutcome> documents;             // one per requested document, in order
    const AudioFormat* format = &DefaultAudioFormat();  // each converted document's audio
    // Why the batch did not start ("No files added.", "Folder does not exist. ...");
    // empty when it ran.
    std::string refusal;
    bool stopped = false;  // a stop request ended it
    // Why the word processor ran without its sandbox in this batch; empty when
    // it ran in one, or did not run.
    std::string sandboxProblem;
    // Why the piece cache was not used in this batch, though it was asked for;
    // empty when it was.
    std::string cacheProblem;
};

// What a batch tells as it goes, on the thread that runs it. Documents are
// numbered from 1 in the order of the request; `count` of them are converted
// (those left out as up to date are not counted).
class BatchProgress {
  public:
    virtual ~BatchProgress() = default;
    virtual void DocumentStarting(int /*number*/, int /*count*/, const std::string& /*path*/) {}
    // The bar: its value, its text and the window's pointer while the batch runs.
    virtual void ProgressValue(int /*value*/) {}
    virtual void ProgressText(const std::string& /*text*/) {}
    virtual void MousePointer(int /*value*/) {}
    // How much of the batch is done, 0 to 1, and the time left once it can be
    // told; on every change.
    virtual void WorkDone(double /*share*/, std::optional<std::chrono::seconds> /*left*/) {}
    // Each document as its outcome is settled, in list order; `index` is its
    // 0-based place in the request.
    virtual void DocumentFinished(size_t /*index*/, const DocumentOutcome& /*outcome*/) {}
};

}  // namespace quillon
