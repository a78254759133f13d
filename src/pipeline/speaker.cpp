/*
 * Speaks queued documents on one worker thread, in the order they were queued. Each piece of text
 * is spoken into an anonymous in-memory file and handed to the consumer. Speak and the worker
 * share jobs_, ready_, held_, busy_ and quit_ under mutex_, and changed_ wakes whichever side is
 * waiting. The consumer learns of new pieces when WakeFd becomes readable, collects them with
 * Take, and calls Release once for each piece that came with a descriptor, so that the worker may
 * speak further. Each document's pieces end with a marker that carries their count.
 */
#include "pipeline/speaker.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <utility>

#include "app/error_report.h"
#include "pipeline/mp3_check.h"
#include "pipeline/pieces.h"
#include "platform/process.h"
#include "platform/speech_engine.h"

namespace quillon {

namespace {

// The path by which this process reaches an open descriptor's file.
std::string descriptorPath(int fd) {
    // A path-taking API can open an anonymous memory file through its /proc link: descriptor 7
    // gives "/proc/self/fd/7".
    return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

// A buffered value of 0 or less becomes 1, so the wait for room can be met. The eventfd is
// nonblocking so Take can drain it without waiting, and thread_ is declared last, so the thread
// starts only once every other member exists.
Speaker::Speaker(std::string folder, int buffered)
    : folder_(std::move(folder)),
      buffered_(std::max(1, buffered)),
      wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      thread_([this] { run(); }) {}

// Setting quit_ wakes both waits of the thread, which then returns without finishing its job.
// After the join, the descriptors of pieces never taken are still owned here and are closed.
Speaker::~Speaker() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    for (const SpokenPiece& piece : ready_) {
        if (piece.wavFd >= 0) ::close(piece.wavFd);
    }
    if (wake_ >= 0) ::close(wake_);
}

void Speaker::Speak(int document, std::unique_ptr<SpeechVoice> voice,
                    std::vector<std::string> chunks) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(Job{document, std::move(voice), std::move(chunks)});
        busy_ = true;
    }
    changed_.notify_all();
}

std::vector<SpokenPiece> Speaker::Take() {
    std::lock_guard lock(mutex_);
    uint64_t count = 0;
    // Reading resets the eventfd counter. Once the counter is zero the nonblocking read fails and
    // the loop stops, and WakeFd stays unreadable until the next hand.
    while (::read(wake_, &count, sizeof count) > 0) {
    }
    return std::exchange(ready_, {});
}

void Speaker::Release() {
    {
        std::lock_guard lock(mutex_);
        // The count does not go below zero, so a surplus call only wakes the thread.
        if (held_ > 0) --held_;
    }
    changed_.notify_all();
}

bool Speaker::Idle() {
    std::lock_guard lock(mutex_);
    return !busy_;
}

void Speaker::hand(SpokenPiece piece) {
    {
        std::lock_guard lock(mutex_);
        // Only pieces that carry a WAV count against buffered_, so failures and end markers are
        // handed out even when the limit is reached.
        if (piece.wavFd >= 0) ++held_;
        ready_.push_back(std::move(piece));
    }
    // Adding 1 to the eventfd counter makes WakeFd readable for the consumer. The write happens
    // after the lock is released.
    const uint64_t one = 1;
    [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
}

void Speaker::run() {
    // The speech writes only into memory; a signal for the process is never ours.
    sigset_t all;
    // With every signal blocked on this thread, the kernel delivers process-directed signals to
    // other threads.
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
            // quit_ is checked before the queue, so jobs still queued at destruction are dropped
            // together with their voices.
            if (quit_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        speakDocument(job);
        job.voice.reset();  // the engine is free again before the speaker says it is idle
        std::lock_guard lock(mutex_);
        // A job queued while this one spoke keeps busy_ true, so Idle does not report a gap
        // between documents.
        busy_ = !jobs_.empty();
    }
}

// Pieces are numbered across all chunks of a document: chunks yielding 3 and 2 speakable pieces
// give numbers 1 to 5 and an end marker numbered 5. A failure stops the reading of every further
// piece and chunk.
void Speaker::speakDocument(Job& job) {
    // One text file in the folder is rewritten for every piece, since only this thread speaks and
    // it speaks one piece at a time.
    const std::string textPath = folder_ + "/speaking.txt";
    int number = 0;
    std::string failure;
    for (const std::string& chunk : job.chunks) {
        PieceReader reader(chunk);
        std::string text;
        while (failure.empty() && reader.next(text)) {
            if (!HasSpeakableCharacters(text)) continue;  // blanks and stops alone say nothing
            {
                std::unique_lock lock(mutex_);
                // With buffered 2 and two pieces not yet released, the third piece waits here
                // until Release lowers held_.
                changed_.wait(lock, [&] { return quit_ || held_ < buffered_; });
                if (quit_) return;
            }
            // A stop returns before speaking and, like a quit, sends no end marker for the
            // document.
            if (StopRequested()) return;
            ++number;
            SpokenPiece piece;
            piece.document = job.document;
            piece.number = number;
            {
                std::ofstream out(textPath, std::ios::binary | std::ios::trunc);
                out << text;
                if (!out.flush())
                    failure = "Device I/O error: the piece's text could not be written";
            }
            // A failure from the text write is kept in preference to this one, since each later
            // step runs only while failure is empty. A descriptor that did open is still closed
            // below.
            const int wav = ::memfd_create("quillon-speech", MFD_CLOEXEC);
            if (failure.empty() && wav < 0) failure = "Out of memory: no room for the speech";
            if (failure.empty()) {
                // Through its own path the voice writes, completes and closes a WAV
                // whose header gives its length; the encoder reads it from the start.
                const auto spoken = Trap::guard([&] {
                    job.voice->OpenWavStream(descriptorPath(wav));
                    job.voice->SpeakFile(textPath);
                    job.voice->CloseStream();
                });
                if (spoken) failure = spoken->what();
                piece.seconds = WavSeconds(descriptorPath(wav));
            }
            // A stop after speaking throws the piece away and ends the document without an end
            // marker.
            if (StopRequested()) {
                if (wav >= 0) ::close(wav);
                return;
            }
            piece.failure = failure;
            // On success the memory file goes with the piece to the receiver, who closes it. On
            // failure it is closed here and the piece carries only the reason.
            piece.wavFd = failure.empty() ? wav : -1;
            if (!failure.empty() && wav >= 0) ::close(wav);
            hand(std::move(piece));
        }
        if (!failure.empty()) break;
    }
    // The end marker follows either the last piece or the first failed one. Its number counts the
    // pieces handed, a failed one included.
    SpokenPiece end;
    end.document = job.document;
    end.number = number;
    end.end = true;
    hand(std::move(end));
}

}  // namespace quillon
