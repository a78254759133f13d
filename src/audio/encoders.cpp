#include "audio/encoders.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "audio/audio_format.h"
#include "core/encoder_protocol.h"
#include "system/process_runs.h"

namespace quillon {

Encoders::Encoders(int jobs, ProcessRunner& processes, const AudioFormat& format,
                   std::string errorsFolder)
    : jobs_(std::max(1, jobs)),
      processes_(processes),
      format_(format),
      errorsFolder_(std::move(errorsFolder)),
      workers_(static_cast<size_t>(jobs_)) {}

Encoders::~Encoders() {
    EndAll();
}

int Encoders::Held() const {
    size_t held = queued_.size();
    for (const Worker& worker : workers_) held += worker.piece ? 1 : 0;
    return static_cast<int>(held);
}

void Encoders::Add(int document, int number, int wavFd, std::string audioPath) {
    queued_.push_back(Piece{document, number, wavFd, std::move(audioPath)});
}

void Encoders::close(Piece& piece) {
    if (piece.wavFd >= 0) ::close(piece.wavFd);
    piece.wavFd = -1;
}

void Encoders::retire(Worker& worker) {
    if (worker.socket >= 0) ::close(worker.socket);
    worker.socket = -1;
    if (worker.process) worker.process->Kill();
    worker.process.reset();
}

std::string Encoders::endOf(Worker& worker) {
    ProcessEnd end;
    // Its socket closed as it ended; the exit itself follows at once.
    worker.process->WaitFinished(5000);
    RecordEnd(*worker.process, worker.command, end);
    std::string why = DescribeProcessEnd(kEncoderWorkerName, end);
    if (why.empty()) why = std::string(kEncoderWorkerName) + " ended before its piece was encoded";
    retire(worker);
    return why;
}

Problem Encoders::giveToWorker(Worker& worker, Piece& piece, int slot) {
    if (!worker.process) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
            return "cannot reach the encoder: " + std::string(std::strerror(errno));
        worker.command = format_.encoderWorker();
        worker.command.stdinFd = pair[1];
        worker.command.stderrPath =
            errorsFolder_ + "/encoder-worker-" + std::to_string(slot + 1) + ".txt";
        StartedProgram started = StartProgram(worker.command, processes_);
        ::close(pair[1]);
        if (!started.process) {
            ::close(pair[0]);
            ProcessEnd end;
            end.startFailure = started.failureText;
            return DescribeProcessEnd(kEncoderWorkerName, end);
        }
        ++workersStarted_;
        worker.process = std::move(started.process);
        worker.socket = pair[0];
    }
    // A new file of our own for the piece, never through a link someone planted.
    const int out = ::open(piece.audioPath.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) return "cannot write " + piece.audioPath + ": " + std::strerror(errno);
    const bool sent = SendMessage(worker.socket, kEncoderPieceRequest, {piece.wavFd, out});
    ::close(out);
    if (!sent) return endOf(worker);
    return {};
}

std::vector<EncodedPiece> Encoders::Collect() {
    std::vector<EncodedPiece> ended;
    for (Worker& worker : workers_) {
        if (!worker.piece) continue;
        pollfd watch{worker.socket, POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0) continue;
        std::string answer;
        std::vector<int> fds;
        std::string failure;
        if (!ReceiveMessage(worker.socket, answer, fds)) {
            // It went away with the piece: a crash costs that piece alone.
            failure = endOf(worker);
        } else if (answer.rfind(kEncoderPieceFailed, 0) == 0) {
            failure = std::string(kEncoderWorkerName) + ": " +
                      answer.substr(std::strlen(kEncoderPieceFailed));
        } else if (answer != kEncoderPieceDone) {
            failure = std::string(kEncoderWorkerName) + " gave an answer it should not";
            retire(worker);
        }
        for (int fd : fds) ::close(fd);
        ended.push_back(EncodedPiece{worker.piece->document, worker.piece->number,
                                     worker.piece->audioPath, failure});
        worker.piece.reset();
    }
    for (size_t slot = 0; slot < workers_.size(); ++slot) {
        Worker& worker = workers_[slot];
        while (!worker.piece && !queued_.empty()) {
            Piece piece = std::move(queued_.front());
            queued_.pop_front();
            const Problem failed = giveToWorker(worker, piece, static_cast<int>(slot));
            // The worker has its own copy of the speech; ours goes, so the memory
            // is freed as soon as the piece is encoded.
            close(piece);
            if (failed) {
                ended.push_back(
                    EncodedPiece{piece.document, piece.number, piece.audioPath, failed.why()});
                continue;
            }
            worker.piece = std::make_unique<Piece>(std::move(piece));
        }
    }
    return ended;
}

std::vector<int> Encoders::ExitNotifiers() const {
    // A worker's answer, or its end, makes its socket readable.
    std::vector<int> fds;
    for (const Worker& worker : workers_)
        if (worker.piece) fds.push_back(worker.socket);
    return fds;
}

void Encoders::EndAll() {
    for (Piece& piece : queued_) close(piece);
    queued_.clear();
    for (Worker& worker : workers_) {
        // An idle worker ends at its socket's end; once its keeper is reaped
        // it is gone, and with it its hold on the run's folder. One at work
        // (a stop) is ended at once.
        if (!worker.piece && worker.socket >= 0) {
            ::close(worker.socket);
            worker.socket = -1;
            worker.process->WaitFinished(2000);
        }
        retire(worker);
        worker.piece.reset();
    }
}

}  // namespace quillon
