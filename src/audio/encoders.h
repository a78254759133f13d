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

// Runs the format's piece encoder on pieces of speech held in memory, up to
// `jobs` at once, each started in the order the pieces came.
class Encoders {
  public:
    Encoders(int jobs, ProcessRunner& processes, const AudioFormat& format);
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
    bool Empty() const { return queued_.empty() && running_.empty(); }
    // Pieces queued or being encoded: speech held in memory.
    int Held() const { return static_cast<int>(queued_.size() + running_.size()); }
    // Ends every running encoder and forgets the queued pieces.
    void EndAll();

  private:
    struct Piece {
        int document;
        int number;
        int wavFd;
        std::string audioPath;
        Invocation command;
        std::unique_ptr<RunningProcess> process;
    };
    void close(Piece& piece);

    int jobs_;
    ProcessRunner& processes_;
    const AudioFormat& format_;
    std::deque<Piece> queued_;
    std::vector<Piece> running_;
};

}  // namespace quillon
