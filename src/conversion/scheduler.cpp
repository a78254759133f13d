#include "conversion/scheduler.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "audio/join.h"
#include "cache/piece_cache.h"
#include "conversion/batch_report.h"
#include "conversion/language_voice.h"
#include "conversion/piece_join.h"
#include "conversion/progress.h"
#include "conversion/sentence_marks.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/dialogs.h"
#include "core/document_kinds.h"
#include "core/error_report.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "documents/word_processor.h"
#include "speech/engines.h"
#include "system/event_pump.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

constexpr auto kTick = std::chrono::milliseconds(100);

// A document's weight in the bar before it is read: about the characters its
// file holds, told from its size and kind.
double estimatedCharacters(const std::string& path) {
    std::error_code ec;
    const auto bytes = fs::file_size(path, ec);
    if (ec) return 1;
    const DocumentKind* kind = KindByName(path);
    return std::max(1.0, static_cast<double>(bytes) * (kind ? kind->charactersPerByte : 1.0));
}

}  // namespace

BatchScheduler::BatchScheduler(const BatchSettings& settings, const BatchDocuments& documents,
                               Services& services, BatchProgress& progress, const StopSignal& stop,
                               const RunFolder& run, Trap& trap, int jobs)
    : list_(documents),
      services_(services),
      progress_(progress),
      stop_(stop),
      run_(run),
      trap_(trap),
      jobs_(jobs),
      reading_{settings, services, run, stop, trap},
      speech_(services.processes, run),
      encoders_(jobs, services.processes, *settings.format, run.path()) {
    weights_.push_back(0);  // documents count from 1
    for (int k = 1; k <= documents.count(); ++k)
        weights_.push_back(estimatedCharacters(documents.path(k)));
    Trap::guard(
        [&] { reading_.automaticVoice = IsAutomaticVoice(settings.voice, services.speech); });
    if (!settings.pieceCache.empty() && settings.pieceCacheBytes > 0) {
        // Pieces are kept only under a key that names the encoder's version.
        const std::string encoder =
            EncoderIdentity(*settings.format, services.processes, run.File("encoder-version.txt"));
        if (!encoder.empty())
            cache_ = std::make_unique<PieceCache>(settings.pieceCache, settings.pieceCacheBytes,
                                                  encoder, SpeechEnginesIdentity());
        else
            cacheProblem_ = "the encoder's version cannot be told, so no piece is kept";
    }
}

BatchScheduler::~BatchScheduler() {
    // Every child ends and every pending file goes before the run's folder does.
    speech_.EndAll();
    encoders_.EndAll();
    if (cache_) Trap::guard([&] { cache_->Trim(); });
}

double BatchScheduler::Done(int i) const {
    const auto it = documents_.find(i);
    const double share = it == documents_.end() ? 0.0 : it->second.share();
    double before = 0, all = 0;
    for (size_t k = 1; k < weights_.size(); ++k) {
        all += weights_[k];
        if (static_cast<int>(k) < i) before += weights_[k];
    }
    if (all <= 0) return 0;
    return std::clamp((before + share * weights_.at(static_cast<size_t>(i))) / all, 0.0, 1.0);
}

int BatchScheduler::PercentDone(int i) {
    return shownPercentOf(Done(i));
}

// Never back: a document's weight may change once it is read.
int BatchScheduler::shownPercentOf(double done) {
    shownPercent_ = std::max(shownPercent_, PercentOf(done));
    return shownPercent_;
}

void BatchScheduler::ShowProgress(int i) {
    ++ticks_;
    const double done = Done(i);
    const auto left = timeLeft_.Update(std::chrono::steady_clock::now() - started_, done);
    progress_.ProgressText(StatusText(i, list_.count(), ticks_, FileNameOf(list_.path(i)), left));
    const int before = shownPercent_;
    const int percent = shownPercentOf(done);
    if (percent != before) progress_.ProgressValue(percent);
    if (done != toldDone_ || left != toldLeft_) {
        toldDone_ = done;
        toldLeft_ = left;
        progress_.WorkDone(done, left);
    }
}

bool BatchScheduler::WorkOn(int i) {
    using Clock = std::chrono::steady_clock;
    auto nextTick = Clock::now() + kTick;
    for (;;) {
        if (stop_.Requested()) return false;
        collectPieces();
        if (stop_.Requested()) return false;
        auto it = documents_.find(i);
        if (it != documents_.end()) {
            DocumentWork& document = it->second;
            if (document.sameFile) {
                document.sameFile = false;
                trap_.step(154, [&] {
                    ShowInfo(services_.dialogs,
                             SameFileMessage(document.path, document.format->noun));
                });
            }
            if (document.finished()) return true;
        }
        // The next document is read once the speech has every piece before it.
        if (next_ <= list_.count() && next_ <= i + jobs_ && allRead() && mayPrepare(next_, i)) {
            prepare(next_++);
            continue;
        }
        bool pollOnly = false;
        std::vector<int> fds = encoders_.ExitNotifiers();
        for (int fd : speech_.ExitNotifiers(pollOnly)) fds.push_back(fd);
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nextTick - Clock::now());
        long wait = std::max<long>(0, left.count());
        if (pollOnly) wait = std::min<long>(wait, 5);
        WaitAnyReadable(fds, static_cast<int>(wait));
        if (Clock::now() >= nextTick) {
            ShowProgress(i);
            nextTick += kTick;
            if (nextTick < Clock::now()) nextTick = Clock::now() + kTick;
        }
    }
}

void BatchScheduler::DistrustPieces(const DocumentWork& d) {
    if (!cache_) return;
    for (const std::string& key : d.cachedKeys) cache_->Forget(key);
}

std::string BatchScheduler::CacheProblem() const {
    return cache_ ? cache_->Problem() : cacheProblem_;
}

void BatchScheduler::Forget(int i) {
    auto it = documents_.find(i);
    if (it == documents_.end()) return;
    if (!it->second.folder.empty()) {
        std::error_code ec;
        fs::remove_all(it->second.folder, ec);
    }
    documents_.erase(it);
}

// Work ahead of the bar is only what can show nothing: a document whose text
// the word processor has readied without a word. One it must still open may
// have reports to show, which wait until the bar stands for it.
bool BatchScheduler::mayPrepare(int k, int shown) {
    if (k == shown) return true;
    return services_.word.ReadiedAhead(list_.path(k));
}

// True when no document has a piece left that the speech has not been given.
bool BatchScheduler::allRead() const {
    return std::all_of(documents_.begin(), documents_.end(), [](const auto& entry) {
        return entry.second.spoken() || entry.second.read;
    });
}

void BatchScheduler::prepare(int k) {
    DocumentWork& d = documents_[k];
    PrepareDocument(d, list_.path(k), k, list_.refusals.at(static_cast<size_t>(k - 1)),
                    list_.identities.at(static_cast<size_t>(k - 1)), claimed_, reading_);
    // Read, it weighs its text; one that failed before its speech weighs
    // almost nothing, as it takes almost no time.
    weights_.at(static_cast<size_t>(k)) =
        std::max(1.0, d.reason.empty() ? static_cast<double>(d.textBytes) : 1.0);
}

// Gives the speech workers the next pieces in list order, as long as there
// are free workers and room in memory for what they speak. A piece spoken and
// encoded before (with the same voice, volume, rate and encoder) is taken
// from the piece cache instead.
void BatchScheduler::feed() {
    for (auto& [k, d] : documents_) {
        bool kept = false;
        while (!d.read && d.reason.empty() && speech_.Running() < jobs_ &&
               speech_.Running() + encoders_.Held() < 2 * jobs_) {
            std::string text;
            if (!d.nextPiece(text)) break;
            if (stop_.Requested()) return;
            PieceWork& piece = d.pieceWork[d.pieces];
            piece.timed.spoken = MarkSentences(text);
            piece.timed.audioPath = PiecePath(d.folder, d.pieces, d.format->pieceExtension);
            const bool subtitled = d.timeline->HasSubtitles();
            if (cache_) {
                const std::string key = cache_->KeyOf(d.speech, piece.timed.spoken);
                if (const auto seconds = cache_->Fetch(key, piece.timed.audioPath,
                                                       subtitled ? &piece.timed.marks : nullptr)) {
                    d.cachedKeys.push_back(key);
                    d.seconds += *seconds;
                    piece.encoded = true;
                    kept = true;
                    continue;
                }
                piece.cacheKey = key;
            }
            ++d.speaking;
            // Kept pieces keep their marks, so a later run can give subtitles.
            SpeechRequest request = d.speech;
            if (subtitled || cache_)
                request.marksPath = d.folder + "/speech-marks" + ChunkNumber(d.pieces) + ".txt";
            speech_.Start(k, d.pieces, piece.timed.spoken, request,
                          d.folder + "/speech-errors" + ChunkNumber(d.pieces) + ".txt");
        }
        if (kept) AppendEncodedPieces(d, services_.processes, stop_, run_, trap_);
        if (!d.read && d.reason.empty()) return;  // later documents wait their turn
    }
}

// Hands spoken pieces to the encoders and appends encoded ones in order.
void BatchScheduler::collectPieces() {
    for (SpokenPiece& spoken : speech_.Collect()) {
        DocumentWork& d = documents_.at(spoken.document);
        --d.speaking;
        if (stop_.Requested()) {
            if (spoken.wavFd >= 0) ::close(spoken.wavFd);
            continue;
        }
        if (!spoken.failure.empty()) {
            d.classNotRegistered = spoken.classNotRegistered;
            d.fail(spoken.failure);
        } else if (spoken.seconds <= 0) {
            d.fail("the speech engine made no sound for part " + std::to_string(spoken.number));
        }
        if (!d.reason.empty()) {
            if (spoken.wavFd >= 0) ::close(spoken.wavFd);
            // What else of it is being spoken is of no use now.
            d.speaking -= speech_.EndDocument(spoken.document);
            continue;
        }
        PieceWork& piece = d.pieceWork.at(spoken.number);
        d.seconds += spoken.seconds;
        piece.seconds = spoken.seconds;
        piece.timed.marks = std::move(spoken.marks);
        ++d.encoding;
        encoders_.Add(spoken.document, spoken.number, spoken.wavFd, piece.timed.audioPath);
    }
    for (const EncodedPiece& encoded : encoders_.Collect()) {
        DocumentWork& d = documents_.at(encoded.document);
        --d.encoding;
        if (stop_.Requested()) return;  // what the stop ended is not a failure
        if (!encoded.failure.empty()) d.fail(FailureInRunFolder(d.folder, encoded.failure));
        if (!d.reason.empty()) {
            DeleteFileQuietly(encoded.audioPath);
            continue;
        }
        PieceWork& piece = d.pieceWork.at(encoded.number);
        if (cache_ && !piece.cacheKey.empty()) {
            cache_->Store(piece.cacheKey, encoded.audioPath, piece.seconds, piece.timed.marks);
            d.cachedKeys.push_back(piece.cacheKey);
        }
        if (!d.timeline->HasSubtitles()) piece.timed.marks.clear();
        piece.encoded = true;
        AppendEncodedPieces(d, services_.processes, stop_, run_, trap_);
    }
    feed();
}

}  // namespace quillon
