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
      errorsFolder_(std::move(errorsFolder)) {
    if (format_.encoderWorker != nullptr) workers_.resize(static_cast<size_t>(jobs_));
}

Encoders::~Encoders() {
    EndAll();
}

int Encoders::Held() const {
    size_t held = queued_.size() + running_.size();
    for (const Worker& worker : workers_) held += worker.piece ? 1 : 0;
    return static_cast<int>(held);
}

void Encoders::Add(int document, int number, int wavFd, std::string audioPath,
                   std::string errorsPath) {
    Invocation command;
    if (format_.pieceEncoder != nullptr) {
        command = format_.pieceEncoder(audioPath);
        command.stdinFd = wavFd;
        command.stderrPath = std::move(errorsPath);
    }
    queued_.push_back(Piece{document, number, wavFd, std::move(audioPath), std::move(command), {}});
}

void Encoders::close(Piece& piece) {
    if (piece.wavFd >= 0) ::close(piece.wavFd);
    piece.wavFd = -1;
}

std::vector<EncodedPiece> Encoders::Collect() {
    std::vector<EncodedPiece> ended;
    if (!workers_.empty()) {
        collectWorkers(ended);
        startPieces(ended);
        return ended;
    }
    for (bool again = true; again;) {
        again = false;
        for (auto it = running_.begin(); it != running_.end();) {
            if (!it->process->Finished()) {
                ++it;
                continue;
            }
            ProcessEnd end;
            RecordEnd(*it->process, it->command, end);
            ended.push_back(EncodedPiece{it->document, it->number, it->audioPath,
                                         DescribeProcessEnd(it->command.program, end)});
            close(*it);
            it = running_.erase(it);
        }
        while (!queued_.empty() && static_cast<int>(running_.size()) < jobs_) {
            Piece piece = std::move(queued_.front());
            queued_.pop_front();
            StartedProgram started = StartProgram(piece.command, processes_);
            if (!started.process) {
                ProcessEnd end;
                end.startFailure = started.failureText;
                ended.push_back(EncodedPiece{piece.document, piece.number, piece.audioPath,
                                             DescribeProcessEnd(piece.command.program, end)});
                close(piece);
                continue;
            }
            // The encoder has its own copy of the speech; ours goes, so the memory
            // is freed as soon as it ends.
            close(piece);
            piece.process = std::move(started.process);
            running_.push_back(std::move(piece));
            again = true;  // one that ends at once is seen in this call
        }
    }
    return ended;
}

void Encoders::retire(Worker& worker) {
    if (worker.socket >= 0) ::close(worker.socket);
    worker.socket = -1;
    if (worker.process) worker.process->Kill();
    worker.process.reset();
}

void Encoders::collectWorkers(std::vector<EncodedPiece>& ended) {
    for (Worker& worker : workers_) {
        if (!worker.piece) continue;
        pollfd watch{worker.socket, POLLIN, 0};
        if (::poll(&watch, 1, 0) <= 0) continue;
        std::string answer;
        std::vector<int> fds;
        std::string failure;
        if (ReceiveMessage(worker.socket, answer, fds)) {
            for (int fd : fds) ::close(fd);
            if (answer.rfind(kEncoderPieceFailed, 0) == 0) {
                failure = std::string(kEncoderWorkerName) + ": " +
                          answer.substr(std::strlen(kEncoderPieceFailed));
            } else if (answer != kEncoderPieceDone) {
                failure = std::string(kEncoderWorkerName) + " answered what it should not";
                retire(worker);
            }
        } else {
            // It went away with the piece: a crash costs that piece alone.
            ::close(worker.socket);
            worker.socket = -1;
            ProcessEnd end;
            worker.process->WaitFinished(5000);
            RecordEnd(*worker.process, worker.command, end);
            failure = DescribeProcessEnd(kEncoderWorkerName, end);
            if (failure.empty()) failure = std::string(kEncoderWorkerName) + " ended unasked";
            retire(worker);
        }
        ended.push_back(EncodedPiece{worker.piece->document, worker.piece->number,
                                     worker.piece->audioPath, failure});
        worker.piece.reset();
    }
}

std::string Encoders::giveToWorker(Worker& worker, Piece& piece, int slot) {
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
    const int sendErrno = errno;
    ::close(out);
    if (!sent) {
        retire(worker);
        return std::string(kEncoderWorkerName) +
               " could not take the piece: " + std::strerror(sendErrno);
    }
    return "";
}

void Encoders::startPieces(std::vector<EncodedPiece>& ended) {
    for (size_t slot = 0; slot < workers_.size() && !queued_.empty(); ++slot) {
        Worker& worker = workers_[slot];
        if (worker.piece) continue;
        Piece piece = std::move(queued_.front());
        queued_.pop_front();
        const std::string failure = giveToWorker(worker, piece, static_cast<int>(slot));
        // The worker has its own copy of the speech; ours goes.
        close(piece);
        if (!failure.empty()) {
            ended.push_back(EncodedPiece{piece.document, piece.number, piece.audioPath, failure});
            continue;
        }
        worker.piece = std::make_unique<Piece>(std::move(piece));
    }
}

std::vector<int> Encoders::ExitNotifiers(bool& pollOnly) const {
    std::vector<int> fds;
    pollOnly = false;
    for (const Piece& piece : running_) AddExitNotifier(*piece.process, fds, pollOnly);
    // A worker's answer, or its end, makes its socket readable.
    for (const Worker& worker : workers_)
        if (worker.piece) fds.push_back(worker.socket);
    return fds;
}

void Encoders::EndAll() {
    for (Piece& piece : running_) {
        piece.process->Kill();
        close(piece);
    }
    running_.clear();
    for (Piece& piece : queued_) close(piece);
    queued_.clear();
    for (Worker& worker : workers_) {
        retire(worker);
        worker.piece.reset();
    }
}

}  // namespace quillon
