#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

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
// in the order the pieces came: by the format's piece encoder, a program a
// piece, or by its encoder worker, one a job that lives as long as this; a
// worker that crashes costs the piece it had, and the next piece starts a new
// one. A worker's own error output goes to "<errorsFolder>/encoder-worker-N.txt".
class Encoders {
  public:
    Encoders(int jobs, ProcessRunner& processes, const AudioFormat& format,
             std::string errorsFolder);
    ~Encoders();
    Encoders(const Encoders&) = delete;
    Encoders& operator=(const Encoders&) = delete;

    // Queues a piece: its WAV in memory (closed here once encoded), where its
    // encoded audio and the encoder's error output go.
    void Add(int document, int number, int wavFd, std::string audioPath, std::string errorsPath);
    // Starts queued pieces on free places and returns the pieces whose encoder
    // has ended since the last call.
    std::vector<EncodedPiece> Collect();
    // What a wait for the next end watches; `pollOnly` is set when a running
    // encoder gives no descriptor, so the wait must be short.
    std::vector<int> ExitNotifiers(bool& pollOnly) const;
    bool Empty() const { return Held() == 0; }
    // Pieces queued or being encoded: speech held in memory.
    int Held() const;
    // Ends every running encoder and forgets the queued pieces.
    void EndAll();
    // The encoder workers started so far.
    int WorkersStarted() const { return workersStarted_; }

  private:
    struct Piece {
        int document;
        int number;
        int wavFd;
        std::string audioPath;
        Invocation command;
        std::unique_ptr<RunningProcess> process;
    };
    // An encoder worker and the piece it encodes, if any.
    struct Worker {
        Invocation command;
        std::unique_ptr<RunningProcess> process;
        int socket = -1;
        std::unique_ptr<Piece> piece;
    };
    void close(Piece& piece);
    void startPieces(std::vector<EncodedPiece>& ended);
    void collectWorkers(std::vector<EncodedPiece>& ended);
    // Hands the piece to a worker, started first if need be; "" once it has it.
    std::string giveToWorker(Worker& worker, Piece& piece, int slot);
    void retire(Worker& worker);

    int jobs_;
    ProcessRunner& processes_;
    const AudioFormat& format_;
    std::string errorsFolder_;
    std::deque<Piece> queued_;
    std::vector<Piece> running_;
    std::vector<Worker> workers_;  // one a job, for a format with an encoder worker
    int workersStarted_ = 0;
};

}  // namespace quillon
