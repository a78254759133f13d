#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "speech/speech_worker.h"
#include "system/process.h"

namespace quillon {

class RunFolder;
class StopSignal;

// One piece of a document's speech, spoken by a worker into a WAV in memory.
struct SpokenPiece {
    int document = 0;
    int number = 0;                   // 1-based within the document
    int wavFd = -1;                   // the piece as a WAV file in memory; the receiver closes it
    double seconds = 0;               // the speech it holds
    std::vector<SpeechMark> marks;    // where its words begin in the speech, when asked
    std::string failure;              // why it has no speech, naming the part; "" when it has
    bool classNotRegistered = false;  // the engine said exactly "Class not registered"
};

// How long a worker may take on a text of `bytes` bytes: far more than the
// slowest voice needs at the slowest rate, so only a hung engine meets it.
int SpeechTimeLimitSeconds(size_t bytes, bool play);
int SetSpeechTimeLimitForTesting(int seconds);  // 0: the rule above

// Why a worker's speech of part `part` (its text `text`) failed, in words for
// the document's reason; "" when the worker ended well.
[[nodiscard]] std::string SpeechFailure(const ProcessEnd& end, int part, const std::string& text);

// Runs a speech worker per piece, several at once, each on its own text and
// into its own WAV in memory; a worker that crashes, fails or hangs fails its
// piece alone.
class SpeechWorkers {
  public:
    // The workers' home and temporary files go in the run's folder.
    SpeechWorkers(ProcessRunner& processes, const RunFolder& run);
    ~SpeechWorkers();
    SpeechWorkers(const SpeechWorkers&) = delete;
    SpeechWorkers& operator=(const SpeechWorkers&) = delete;

    // Starts a worker on a piece; its error output goes to `errorsPath`, and
    // its marks (when the request names a file for them) come with the piece.
    void Start(int document, int number, const std::string& text, const SpeechRequest& request,
               std::string errorsPath);
    int Running() const { return static_cast<int>(running_.size() + ended_.size()); }
    // The pieces whose worker has ended since the last call; a worker past its
    // time limit is ended here.
    std::vector<SpokenPiece> Collect();
    // What a wait for the next end watches; `pollOnly` is set when a running
    // worker gives no descriptor, so the wait must be short.
    std::vector<int> ExitNotifiers(bool& pollOnly) const;
    // Ends the document's workers and forgets them; how many there were.
    int EndDocument(int document);
    void EndAll();

  private:
    struct Worker {
        int document;
        int number;
        std::string text;
        int wavFd;
        Invocation command;
        std::string marksPath;
        std::unique_ptr<RunningProcess> process;
        std::chrono::steady_clock::time_point deadline;
        int limitSeconds;
    };
    SpokenPiece finish(Worker& worker, ProcessEnd& end);

    ProcessRunner& processes_;
    const RunFolder& run_;
    std::vector<Worker> running_;
    std::vector<SpokenPiece> ended_;  // could not start: told at the next Collect
};

// Speaks `text` with a worker and waits for it, the window's events running
// meanwhile: into a WAV in the open file `wavFd`, or played when the request
// says so; its error output and files in the run's folder. A stop ends the
// worker. Returns why the speech failed ("" when it did not); `end` receives
// how the worker ended.
[[nodiscard]] std::string SpeakAndWait(const SpeechRequest& request, const std::string& text,
                                       int wavFd, ProcessRunner& processes, const RunFolder& run,
                                       const StopSignal& stop, ProcessEnd* end = nullptr);

}  // namespace quillon
