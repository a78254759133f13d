#include "conversion/batch.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "conversion/batch_report.h"
#include "conversion/chunking.h"
#include "conversion/document_finish.h"
#include "conversion/document_reading.h"
#include "conversion/document_work.h"
#include "conversion/encoders.h"
#include "conversion/extraction.h"
#include "conversion/jobs.h"
#include "conversion/join.h"
#include "conversion/language_voice.h"
#include "conversion/m4b.h"
#include "conversion/mp3_check.h"
#include "conversion/mp3_tag.h"
#include "conversion/output_file.h"
#include "conversion/output_paths.h"
#include "conversion/paths.h"
#include "conversion/piece_cache.h"
#include "conversion/pieces.h"
#include "conversion/progress.h"
#include "conversion/sentence_marks.h"
#include "conversion/services.h"
#include "conversion/skip_existing.h"
#include "conversion/speak.h"
#include "conversion/speech_workers.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/headings_list.h"
#include "core/input_file.h"
#include "core/report_locations.h"
#include "core/stop.h"
#include "core/window_pointer.h"
#include "documents/input_check.h"
#include "documents/word_processor.h"
#include "speech/speech_engine.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"
#include "system/posix_process.h"
#include "system/programs.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// The documents a batch converts, 1-based, with what each was found to be at its check.
struct Rows {
    std::vector<std::string> paths;
    std::vector<std::string> refusals;  // why its content cannot be its format, "" when it can
    std::vector<std::optional<FileIdentity>> identities;
    int count() const { return static_cast<int>(paths.size()); }
    const std::string& path(int k) const { return paths.at(static_cast<size_t>(k - 1)); }
};

// The batch's work: documents are read and cut in list order, their pieces
// spoken by several speech workers and encoded by several encoders at once, and
// appended in order; progress follows the documents one by one in list order.
class Batch {
  public:
    Batch(const BatchSettings& settings, const Rows& rows, Services& services,
          BatchProgress& progress, const StopSignal& stop, const RunFolder& run, Trap& trap,
          int jobs)
        : rows_(rows),
          services_(services),
          progress_(progress),
          stop_(stop),
          run_(run),
          trap_(trap),
          jobs_(jobs),
          reading_{settings, services, run, stop, trap},
          speech_(services.processes, run),
          encoders_(jobs, services.processes, settings.format),
          format_(settings.format) {
        Trap::guard(
            [&] { reading_.automaticVoice = IsAutomaticVoice(settings.voice, services.speech); });
        if (!settings.pieceCache.empty() && settings.pieceCacheBytes > 0) {
            // Pieces are kept only under a key that names the encoder's version.
            const std::string encoder = EncoderIdentity(
                services.processes, run.File("encoder-version.txt"), settings.format);
            if (!encoder.empty())
                cache_.emplace(settings.pieceCache, settings.pieceCacheBytes, encoder,
                               SpeechIdentity());
            else
                cacheProblem_ = "the encoder's version cannot be told, so no piece is kept";
        }
    }

    ~Batch() {
        // Every child ends and every pending file goes before the run's folder does.
        speech_.EndAll();
        encoders_.EndAll();
        if (cache_) Trap::guard([&] { cache_->Trim(); });
    }

    // The status text's counter, from 0 at each document's start; with it, how
    // far the batch has come.
    void tick(int i) {
        ++ticks_;
        const auto it = documents_.find(i);
        const double share = it == documents_.end() ? 0.0 : it->second.share();
        const double done = (i - 1 + share) / rows_.count();
        const auto left = TimeLeft(std::chrono::steady_clock::now() - started_, done);
        progress_.ProgressText(
            StatusText(i, rows_.count(), ticks_, FileNameOf(rows_.path(i)), left));
        const int percent = WorkDonePercent(i, rows_.count(), share);
        if (percent != shownPercent_) {
            shownPercent_ = percent;
            progress_.ProgressValue(percent);
        }
        if (done != toldDone_ || left != toldLeft_) {
            toldDone_ = done;
            toldLeft_ = left;
            progress_.WorkDone(done, left);
        }
    }
    void restartTicks() { ticks_ = 0; }

    // Works until document i is through, or a stop. False on a stop.
    bool workOn(int i) {
        using Clock = std::chrono::steady_clock;
        auto nextTick = Clock::now() + kTick;
        for (;;) {
            if (stop_.Requested()) return false;
            service();
            if (stop_.Requested()) return false;
            auto it = documents_.find(i);
            if (it != documents_.end()) {
                DocumentWork& document = it->second;
                if (document.sameFile) {
                    document.sameFile = false;
                    trap_.step(154, [&] {
                        ShowInfo(services_.dialogs,
                                 SameFileMessage(document.path, AudioName(format_)));
                    });
                }
                if (document.finished()) return true;
            }
            // The next document is read once the speech has every piece before it.
            if (next_ <= rows_.count() && next_ <= i + jobs_ && allRead() && mayPrepare(next_, i)) {
                prepare(next_++);
                continue;
            }
            bool pollOnly = false;
            std::vector<int> fds = encoders_.ExitNotifiers(pollOnly);
            for (int fd : speech_.ExitNotifiers(pollOnly)) fds.push_back(fd);
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
            long wait = std::max<long>(0, left.count());
            if (pollOnly) wait = std::min<long>(wait, 5);
            WaitAnyReadable(fds, static_cast<int>(wait));
            if (Clock::now() >= nextTick) {
                tick(i);
                nextTick += kTick;
                if (nextTick < Clock::now()) nextTick = Clock::now() + kTick;
            }
        }
    }

    DocumentWork& document(int i) { return documents_.at(i); }

    // The pieces of a document whose audio proved wrong go from the cache.
    void distrustPieces(const DocumentWork& d) {
        if (!cache_) return;
        for (const std::string& key : d.cachedKeys) cache_->Forget(key);
    }
    // Why the piece cache could not be used; empty when it could.
    std::string cacheProblem() const { return cache_ ? cache_->Problem() : cacheProblem_; }
    void forget(int i) {
        auto it = documents_.find(i);
        if (it == documents_.end()) return;
        if (!it->second.folder.empty()) {
            std::error_code ec;
            fs::remove_all(it->second.folder, ec);
        }
        documents_.erase(it);
    }

  private:
    static constexpr auto kTick = std::chrono::milliseconds(100);
    // Less room than this where pieces are written means the file system is full.
    static constexpr std::uintmax_t kPieceRoom = 1 << 20;

    // Work ahead of the bar is only what can show nothing: a document whose text
    // the word processor has readied without a word. One it must still open may
    // have reports to show, which wait until the bar stands for it.
    bool mayPrepare(int k, int shown) {
        if (k == shown) return true;
        return services_.word.ReadiedAhead(rows_.path(k));
    }

    // True when no document has a piece left that the speech has not been given.
    bool allRead() const {
        return std::all_of(documents_.begin(), documents_.end(), [](const auto& entry) {
            return entry.second.spoken() || entry.second.read;
        });
    }

    // Reads document k and cuts its text.
    void prepare(int k) {
        ReadDocument(documents_[k], rows_.path(k), k, rows_.refusals.at(static_cast<size_t>(k - 1)),
                     rows_.identities.at(static_cast<size_t>(k - 1)), claimed_, reading_);
    }

    // Gives the speech workers the next pieces in list order, as long as there
    // are free workers and room in memory for what they speak.
    // A piece spoken and encoded before (with the same voice, volume, rate and
    // encoder) is taken from the piece cache instead.
    void feed() {
        for (auto& [k, d] : documents_) {
            bool kept = false;
            while (!d.read && d.reason.empty() && speech_.Running() < jobs_ &&
                   speech_.Running() + encoders_.Held() < 2 * jobs_) {
                std::string text;
                if (!d.nextPiece(text)) break;
                if (stop_.Requested()) return;
                ++d.pieces;
                d.pieceBytes[d.pieces] = text.size();
                if (!d.heading.empty()) d.chapterAt[d.pieces] = std::move(d.heading);
                d.heading.clear();
                const std::string spoken = MarkSentences(text);
                if (d.subtitles) {
                    d.pieceLines[d.pieces] = d.pieceLine;
                    d.spokenTexts[d.pieces] = spoken;
                }
                if (cache_) {
                    const std::string key = cache_->KeyOf(d.speech, spoken);
                    const std::string mp3 =
                        ChunkMp3Path(d.folder, d.pieces, PieceExtension(format_));
                    std::vector<SpeechMark>* marks =
                        d.subtitles ? &d.pieceMarks[d.pieces] : nullptr;
                    if (const auto seconds = cache_->Fetch(key, mp3, marks)) {
                        d.cachedKeys.push_back(key);
                        d.seconds += *seconds;
                        d.encoded[d.pieces] = mp3;
                        kept = true;
                        continue;
                    }
                    d.pieceKeys[d.pieces] = key;
                }
                ++d.speaking;
                // Kept pieces keep their marks, so a later run can give subtitles.
                SpeechRequest request = d.speech;
                if (d.subtitles || cache_)
                    request.marksPath = d.folder + "/speech-marks" + ChunkNumber(d.pieces) + ".txt";
                speech_.Start(k, d.pieces, spoken, request,
                              d.folder + "/speech-errors" + ChunkNumber(d.pieces) + ".txt");
            }
            if (kept) append(d);
            if (!d.read && d.reason.empty()) return;  // later documents wait their turn
        }
    }

    // Hands spoken pieces to the encoders and appends encoded ones in order.
    void service() {
        for (SpokenPiece& piece : speech_.Collect()) {
            DocumentWork& d = documents_.at(piece.document);
            --d.speaking;
            const std::string part = std::to_string(piece.number);
            if (stop_.Requested()) {
                if (piece.wavFd >= 0) ::close(piece.wavFd);
                continue;
            }
            if (!piece.failure.empty()) {
                d.classNotRegistered = piece.classNotRegistered;
                d.fail(piece.failure);
            } else if (piece.seconds <= 0) {
                d.fail("the speech engine made no sound for part " + part);
            }
            if (!d.reason.empty()) {
                if (piece.wavFd >= 0) ::close(piece.wavFd);
                // What else of it is being spoken is of no use now.
                d.speaking -= speech_.EndDocument(piece.document);
                continue;
            }
            d.seconds += piece.seconds;
            d.pieceSeconds[piece.number] = piece.seconds;
            d.pieceMarks[piece.number] = std::move(piece.marks);
            ++d.encoding;
            encoders_.Add(piece.document, piece.number, piece.wavFd,
                          ChunkMp3Path(d.folder, piece.number, PieceExtension(format_)),
                          d.folder + "/lame-errors" + ChunkNumber(piece.number) + ".txt");
        }
        for (const EncodedPiece& piece : encoders_.Collect()) {
            DocumentWork& d = documents_.at(piece.document);
            --d.encoding;
            DeleteFileQuietly(d.folder + "/lame-errors" + ChunkNumber(piece.number) + ".txt");
            if (stop_.Requested()) return;  // what the stop ended is not a failure
            if (!piece.failure.empty()) d.fail(inFullTemporaryFolder(d.folder, piece.failure));
            if (!d.reason.empty()) {
                DeleteFileQuietly(piece.mp3Path);
                continue;
            }
            if (cache_ && d.pieceKeys.count(piece.number) != 0) {
                cache_->Store(d.pieceKeys[piece.number], piece.mp3Path,
                              d.pieceSeconds[piece.number], d.pieceMarks[piece.number]);
                d.cachedKeys.push_back(d.pieceKeys[piece.number]);
            }
            d.pieceKeys.erase(piece.number);
            d.pieceSeconds.erase(piece.number);
            if (!d.subtitles) d.pieceMarks.erase(piece.number);
            d.encoded[piece.number] = piece.mp3Path;
            append(d);
        }
        feed();
    }

    // A writer into the run's folder failed: when that folder's file system is
    // full, that is why, whatever the program said.
    static std::string inFullTemporaryFolder(const std::string& folder,
                                             const std::string& failure) {
        const std::string full = TemporaryFolderFull(folder, kPieceRoom);
        return full.empty() ? failure : full;
    }

    // The pieces that follow the last one appended go onto the pending MP3.
    void append(DocumentWork& d) {
        int last = d.appended;
        while (d.encoded.count(last + 1) != 0) ++last;
        if (last == d.appended) return;
        Invocation join = JoinProcess(d.appended + 1, last, d.folder, PieceExtension(format_));
        // Into the new file, never through a path: the MP3 itself, or the AAC
        // that goes into the M4B.
        join.stdoutFd = format_ == AudioFormat::M4b ? d.joinedFd : d.pending.fd();
        join.stderrPath = run_.File("join-errors.txt");
        ProcessEnd end;
        RunAndWaitWithProgress(join, services_.processes, stop_, nullptr, "", std::nullopt,
                               std::nullopt, &end);
        if (end.stopped) return;
        const std::string joined = DescribeProcessEnd("cat", end);
        if (!joined.empty())
            d.fail(format_ == AudioFormat::M4b ? inFullTemporaryFolder(d.folder, joined)
                                               : d.pending.WithFullDisk(joined));
        for (; d.appended < last; ++d.appended) {
            const int number = d.appended + 1;
            const std::string path = d.encoded[number];
            // Chapter and subtitle times count the MP3's own frames, every
            // piece's from the first, so they hold in the joined file whatever
            // came before.
            const auto chapter = d.chapterAt.find(number);
            if (chapter != d.chapterAt.end())
                d.chapters.push_back({chapter->second, ChapterMilliseconds(d.appendedSeconds), 0});
            if (!d.headings.empty() || d.subtitles) {
                const double seconds = format_ == AudioFormat::M4b ? WalkAdtsFrames(path).seconds
                                                                   : WalkMp3Frames(path).seconds;
                if (d.subtitles) {
                    d.subtitles->Add(d.pieceLines[number], d.spokenTexts[number],
                                     d.pieceMarks[number], d.appendedSeconds, seconds);
                    d.pieceLines.erase(number);
                    d.spokenTexts.erase(number);
                    d.pieceMarks.erase(number);
                }
                d.appendedSeconds += seconds;
            }
            d.appendedBytes += d.pieceBytes[d.appended + 1];
            d.pieceBytes.erase(d.appended + 1);
            trap_.step(218, [&] { DeleteFileQuietly(path); });
            d.encoded.erase(d.appended + 1);
        }
    }

    const Rows& rows_;
    Services& services_;
    BatchProgress& progress_;
    const StopSignal& stop_;
    const RunFolder& run_;
    Trap& trap_;
    int jobs_;
    int ticks_ = 0;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    int shownPercent_ = -1;
    double toldDone_ = -1;
    std::optional<std::chrono::seconds> toldLeft_;
    std::set<std::string> claimed_;  // MP3 names given in this batch
    std::map<int, DocumentWork> documents_;
    int next_ = 1;  // the next document to prepare
    DocumentReading reading_;
    SpeechWorkers speech_;
    Encoders encoders_;
    AudioFormat format_;
    std::optional<PieceCache> cache_;
    std::string cacheProblem_;
};

}  // namespace

std::string BatchRefusal(const BatchRequest& request) {
    if (request.documents.empty()) return kNoFilesAdded;
    if (request.settings.place == OutputPlace::IntoFolder && !IsFolderPath(request.settings.folder))
        return kFolderMissing;
    return "";
}

BatchOutcome RunBatch(const BatchRequest& request, Services& givenServices) {
    BatchProgress nobody;
    BatchProgress& progress = request.progress != nullptr ? *request.progress : nobody;
    static const StopSignal never;
    const StopSignal& stop = request.stop != nullptr ? *request.stop : never;
    // Once stopped, the failures the stop causes are not news.
    QuietOnceStopped dialogs(givenServices.dialogs, stop);
    Services services{dialogs, givenServices.settings, givenServices.speech, givenServices.word,
                      givenServices.processes};
    Trap trap(services.dialogs, ReportLocation(where::kStartConversion));
    const BatchSettings& settings = request.settings;
    BatchOutcome outcome;
    outcome.format = settings.format;
    for (const std::string& path : request.documents) {
        DocumentOutcome d;
        d.document = path;
        outcome.documents.push_back(std::move(d));
    }
    bool refused = false;
    trap.step(104, [&] {
        outcome.refusal = BatchRefusal(request);  // 240, 242
        refused = !outcome.refusal.empty();
    });
    if (refused) {
        for (size_t k = 0; k < outcome.documents.size(); ++k) {
            outcome.documents[k].status = DocumentStatus::Failed;
            outcome.documents[k].reason = outcome.refusal;
            progress.DocumentFinished(k, outcome.documents[k]);
        }
        return outcome;
    }

    // Documents whose MP3s are up to date are settled before any work.
    std::vector<size_t> kept;  // request positions of the documents to convert
    {
        std::set<size_t> skipped;
        std::vector<std::string> named;
        if (request.skipExisting) {
            named = BatchOutputPaths(request.documents, settings);
            skipped = UpToDateDocuments(request.documents, settings, named);
        }
        for (size_t k = 0; k < request.documents.size(); ++k) {
            if (skipped.count(k) == 0) {
                kept.push_back(k);
                continue;
            }
            DocumentOutcome& d = outcome.documents[k];
            d.status = DocumentStatus::Skipped;
            d.mp3 = named[k];
            d.reason = "its " + AudioName(settings.format) + " is up to date";
            progress.DocumentFinished(k, d);
        }
    }
    if (kept.empty()) return outcome;
    Rows rows;
    for (size_t k : kept) rows.paths.push_back(request.documents[k]);

    trap.step(108, [&] { progress.MousePointer(pointer::kHourglass); });
    // The installed encoder is used where it is; nothing is written to the temporary folder.
    trap.step(110, [&] { FindProgram("lame"); });
    // The batch's folder for the fixed temporary names: the caller's, or one of
    // its own, removed when it returns.
    std::optional<RunFolder> own;
    std::string noRunFolder;
    if (request.run == nullptr) {
        if (const auto failed = Trap::guard([&] { own.emplace(); })) noRunFolder = failed->what();
    }
    const RunFolder* run = request.run != nullptr ? request.run : own ? &*own : nullptr;

    // The word processor starts once for the batch, not once per document.
    if (run != nullptr) {
        std::vector<std::string> ahead;
        for (const std::string& path : rows.paths) {
            rows.identities.push_back(IdentityOf(path));
            rows.refusals.push_back(CheckDocumentContent(path));
            if (rows.refusals.back().empty()) ahead.push_back(path);
        }
        Trap::guard([&] { services.word.ReadAhead(ahead, WordRun{*run, stop}); });
        if (!ahead.empty()) {
            Trap::guard([&] { outcome.sandboxProblem = services.word.SandboxProblem(); });
        }
    }
    bool stopped = false;
    for (int i = 1; run == nullptr && i <= rows.count(); ++i) {
        // No folder to work in: every document says why.
        const size_t index = kept[static_cast<size_t>(i - 1)];
        progress.DocumentStarting(i, rows.count(), rows.path(i));
        outcome.documents[index].status = DocumentStatus::Failed;
        outcome.documents[index].reason = noRunFolder;
        progress.DocumentFinished(index, outcome.documents[index]);
    }
    if (run != nullptr) {
        const int jobs = settings.jobs > 0 ? settings.jobs : DefaultJobs();
        Batch batch(settings, rows, services, progress, stop, *run, trap, jobs);
        for (int i = 1; i <= rows.count() && !stopped; ++i) {
            const size_t index = kept[static_cast<size_t>(i - 1)];
            DocumentOutcome& outcomeOf = outcome.documents[index];
            progress.DocumentStarting(i, rows.count(), outcomeOf.document);
            batch.restartTicks();
            trap.step(122, [&] { progress.MousePointer(pointer::kHourglass); });
            trap.step(124, [&] { progress.ProgressValue(WorkDonePercent(i, rows.count(), 0)); });
            trap.step(126, [&] {
                progress.ProgressText("Processing: " + FileNameOf(outcomeOf.document));
            });
            trap.step(130, [&] { batch.tick(i); });

            if (!batch.workOn(i)) {
                stopped = true;
                break;
            }
            DocumentWork& d = batch.document(i);
            stopped = !FinishDocument(d, services, stop, *run, trap, [&] { batch.tick(i); });
            if (d.audioCheckFailed) batch.distrustPieces(d);
            if (!stopped) {
                if (d.reason.empty()) {
                    outcomeOf.status = DocumentStatus::Converted;
                    outcomeOf.mp3 = d.output;
                    outcomeOf.subtitles = d.subtitlesPath;
                    outcomeOf.seconds = d.seconds;
                    outcomeOf.note = d.note;
                    outcomeOf.readingNotes = d.readingNotes;
                    outcomeOf.chapters = static_cast<int>(d.chapters.size());
                    outcomeOf.title = d.metadata.title;
                    outcomeOf.author = d.metadata.author;
                    outcomeOf.language = d.language;
                    outcomeOf.cover = !d.cover.empty();
                } else {
                    outcomeOf.status = DocumentStatus::Failed;
                    outcomeOf.reason = d.reason;
                }
                progress.DocumentFinished(index, outcomeOf);
            }
            batch.forget(i);
        }
        outcome.cacheProblem = batch.cacheProblem();
    }
    own.reset();

    outcome.stopped = stopped;
    // What the stop left undone is told in list order too.
    for (size_t k = 0; stopped && k < outcome.documents.size(); ++k) {
        if (outcome.documents[k].status == DocumentStatus::Stopped)
            progress.DocumentFinished(k, outcome.documents[k]);
    }
    trap.step(226, [&] { progress.MousePointer(pointer::kDefault); });
    trap.step(228, [&] { progress.ProgressValue(0); });
    trap.step(230, [&] { progress.ProgressText(kProgressRestText); });
    return outcome;
}

}  // namespace quillon
