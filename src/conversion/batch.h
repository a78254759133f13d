#pragma once

// conversion/: a batch from documents to MP3s: reading and finishing each
// document, pronunciations, chunks and pieces, speech workers, encoders, the
// piece cache, the output file, the MP3 check and tag, progress and the
// report's wording.
// Uses core, system, settings, speech and documents.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "conversion/encoding.h"
#include "conversion/subtitles.h"
#include "settings/settings.h"

namespace quillon {

class RunFolder;
class StopSignal;
struct Services;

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
    AudioFormat format = AudioFormat::Mp3;
    // Subtitles beside each audio file, named after it.
    SubtitleFormat subtitles = SubtitleFormat::None;
};

class BatchProgress;

// What a batch is asked to do, and what it runs with: where it tells how it
// goes, what stops it, and the folder of its temporary files.
struct BatchRequest {
    std::vector<std::string> documents;  // full paths, in list order
    BatchSettings settings;
    // Leaves out each document whose MP3 is already there and newer than it.
    bool skipExisting = false;
    BatchProgress* progress = nullptr;  // none: nobody is told
    const StopSignal* stop = nullptr;   // none: it runs to its end
    // Its own folder for the fixed temporary names; none: it makes one (and
    // when it cannot, every document fails with the reason).
    const RunFolder* run = nullptr;
};

enum class DocumentStatus {
    Converted,  // its whole, checked MP3 is in place
    Failed,     // no MP3; `reason` says why
    Skipped,    // its MP3 was up to date; `mp3` names it
    Stopped,    // not reached, or under way when the batch was stopped
};

struct DocumentOutcome {
    std::string document;
    DocumentStatus status = DocumentStatus::Stopped;
    std::string mp3;  // its audio file, MP3 or M4B
    std::string reason;
    double seconds = 0;  // the converted MP3's speech, in seconds
    // Said of the document though it was converted: spoken by the first voice,
    // as its language has none.
    std::string note;
    // What of the document could not be read as it stands (chapters left out,
    // parts its book lists twice), though it was converted.
    std::vector<std::string> readingNotes;
    int chapters = 0;  // the converted MP3's chapters, one per heading
    // What the converted MP3's tag took from the document itself.
    std::string title;      // its own title (the album)
    std::string author;     // its author (the artist)
    std::string language;   // the language it declares
    bool cover = false;     // its cover picture is the MP3's front cover
    std::string subtitles;  // its subtitle file, when asked for and written
};

struct BatchOutcome {
    std::vector<DocumentOutcome> documents;  // one per requested document, in order
    AudioFormat format = AudioFormat::Mp3;   // what each converted document's audio is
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

// Converts the documents of the request, in order, and returns one outcome per
// document. Runs on the calling thread and never waits for a window: the
// messages it shows go to `services.dialogs`, which must answer on this thread
// (nothing more is shown once it is stopped). A stop ends it after the running
// step; the documents not through are "stopped". Its children and temporary
// files live and die with the run.
BatchOutcome RunBatch(const BatchRequest& request, Services& services);

// Why a batch of the request cannot start: "No files added." for no documents,
// "Folder does not exist. ..." when the results go to a folder that is not
// there; empty when it can.
std::string BatchRefusal(const BatchRequest& request);

}  // namespace quillon
