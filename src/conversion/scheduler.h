#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "audio/encoders.h"
#include "conversion/batch_types.h"
#include "conversion/document_reading.h"
#include "conversion/document_work.h"
#include "conversion/speech_workers.h"
#include "conversion/time_left.h"
#include "core/input_file.h"

namespace quillon {

class PieceCache;
class RunFolder;
class StopSignal;
class Trap;
struct Services;

// The documents a batch converts, numbered from 1, with what each was found
// to be at its check.
struct BatchDocuments {
    std::vector<std::string> paths;
    std::vector<std::string> refusals;  // why its content cannot be its format, "" when it can
    std::vector<std::optional<FileIdentity>> identities;
    int count() const { return static_cast<int>(paths.size()); }
    const std::string& path(int k) const { return paths.at(static_cast<size_t>(k - 1)); }
};

// Schedules a batch's work: documents are read and cut in list order, their
// pieces spoken by several speech workers and encoded by several encoders at
// once (or taken from the piece cache), and appended in order; progress
// follows the documents one by one in list order.
class BatchScheduler {
  public:
    BatchScheduler(const BatchSettings& settings, const BatchDocuments& documents,
                   Services& services, BatchProgress& progress, const StopSignal& stop,
                   const RunFolder& run, Trap& trap, int jobs);
    ~BatchScheduler();
    BatchScheduler(const BatchScheduler&) = delete;
    BatchScheduler& operator=(const BatchScheduler&) = delete;

    // Moves the status text's counter, which counts from 0 at each document's
    // start, and tells how far the batch has come.
    void ShowProgress(int i);
    void RestartCounter() { ticks_ = 0; }
    // The share of the batch's work done while document i is under way: the
    // documents before it and its own share, each weighing its text (its
    // characters once read, an estimate from its file's size before).
    double Done(int i) const;
    // The same in whole percent for the bar, never less than shown before.
    int PercentDone(int i);

    // Works until document i is through, or a stop. False on a stop.
    bool WorkOn(int i);

    DocumentWork& Document(int i) { return documents_.at(i); }
    // The pieces of a document whose audio proved wrong go from the cache.
    void DistrustPieces(const DocumentWork& d);
    // Document i is done with: its folder in the run's folder goes.
    void Forget(int i);
    // Why the piece cache could not be used; empty when it could.
    std::string CacheProblem() const;

  private:
    int shownPercentOf(double done);
    bool mayPrepare(int k, int shown);
    bool allRead() const;
    void prepare(int k);
    void feed();
    void collectPieces();

    const BatchDocuments& list_;
    Services& services_;
    BatchProgress& progress_;
    const StopSignal& stop_;
    const RunFolder& run_;
    Trap& trap_;
    int jobs_;
    int ticks_ = 0;
    const std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    int shownPercent_ = 0;
    std::vector<double> weights_;
    TimeLeftTeller timeLeft_;
    double toldDone_ = -1;
    std::optional<std::chrono::seconds> toldLeft_;
    std::set<std::string> claimed_;  // output names given in this batch
    std::map<int, DocumentWork> documents_;
    int next_ = 1;  // the next document to prepare
    DocumentReading reading_;
    SpeechWorkers speech_;
    Encoders encoders_;
    std::unique_ptr<PieceCache> cache_;
    std::string cacheProblem_;
};

}  // namespace quillon
