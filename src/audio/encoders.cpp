#include "audio/encoders.h"

#include <unistd.h>

#include <algorithm>

#include "audio/audio_format.h"
#include "system/process_runs.h"

namespace quillon {

Encoders::Encoders(int jobs, ProcessRunner& processes, const AudioFormat& format)
    : jobs_(std::max(1, jobs)), processes_(processes), format_(format) {}

Encoders::~Encoders() {
    EndAll();
}

void Encoders::Add(int document, int number, int wavFd, std::string audioPath,
                   std::string errorsPath) {
    Invocation command = format_.pieceEncoder(audioPath);
    command.stdinFd = wavFd;
    command.stderrPath = std::move(errorsPath);
    queued_.push_back(Piece{document, number, wavFd, std::move(audioPath), std::move(command), {}});
}

void Encoders::close(Piece& piece) {
    if (piece.wavFd >= 0) ::close(piece.wavFd);
    piece.wavFd = -1;
}

std::vector<EncodedPiece> Encoders::Collect() {
    std::vector<EncodedPiece> ended;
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

std::vector<int> Encoders::ExitNotifiers(bool& pollOnly) const {
    std::vector<int> fds;
    pollOnly = false;
    for (const Piece& piece : running_) AddExitNotifier(*piece.process, fds, pollOnly);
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
}

}  // namespace quillon
