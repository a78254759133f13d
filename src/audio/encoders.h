#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/problem.h"
#include "system/process.h"

namespace quillon {

struct AudioFormat;

// A piece's encoder has ended.
struct EncodedPiece {
    int document = 0;
    int number = 0;
    std::string audioPath;  // the piece's encoded audio
    std::string failure;    // why the encoder failed, "" when it did not
};

// Encodes pieces of speech held in memory, up to `jobs` at once, each started
// in the order the pieces came, by the format's encoder workers: one a job,
// started when first needed and living as long as this. A worker that crashes
// costs the piece it had, and the next piece starts a new one. A worker's own
// error output goes to "<errorsFolder>/encoder-worker-N.txt".
class Encoders {
  public:
    Encoders(int jobs, ProcessRunner& processes, const AudioFormat& format,
             std::string errorsFolder);
    ~Encoders();
    Encoders(const Encoders&) = delete;
    Encoders& operator=(const Encoders&) = delete;

    // Queues a piece: its WAV in memory (closed here once handed over) and
    // where its encoded audio goes.
    void Add(int document, int number, int wavFd, std::string audioPath);
    // Starts queued pieces on free places and returns the pieces whose encoder
    // has ended since the last call.
    std::vector<EncodedPiece> Collect();
    // What a wait for the next end watches: each busy worker's socket.
    std::vector<int> ExitNotifiers() const;
    bool Empty() const { return Held() == 0; }
    // Pieces queued or being encoded: speech held in memory.
    int Held() const;
    // Ends every worker and forgets the queued pieces.
    void EndAll();
    // The encoder workers started so far.
    int WorkersStarted() const { return workersStarted_; }

  private:
    struct Piece {
        int document;
        int number;
        int wavFd;
        std::string audioPath;
    };
    // An encoder worker and the piece it encodes, if any.
    struct Worker {
        Invocation command;
        std::unique_ptr<RunningProcess> process;
        int socket = -1;
        std::unique_ptr<Piece> piece;
    };
    static void close(Piece& piece);
    // Hands the piece to a worker, started first if need be.
    Problem giveToWorker(Worker& worker, Piece& piece, int slot);
    // Why a worker that went away did, once it has ended.
    std::string endOf(Worker& worker);
    void retire(Worker& worker);

    int jobs_;
    ProcessRunner& processes_;
    const AudioFormat& format_;
    std::string errorsFolder_;
    std::deque<Piece> queued_;
    std::vector<Worker> workers_;  // one a job
    int workersStarted_ = 0;
};

}  // namespace quillon
