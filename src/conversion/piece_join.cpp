/*
 * Joins a document's encoded audio pieces onto its output in number order and records them in its
 * timeline, and turns a writer's failure into a full-disk report when the run folder lacks room.
 */
#include "conversion/piece_join.h"

#include "audio/join.h"
#include "conversion/document_work.h"
#include "core/error_report.h"
#include "core/stop.h"
#include "system/file_helpers.h"
#include "system/process_runs.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

// Less room than this where pieces are written means the file system is full.
constexpr std::uintmax_t kPieceRoom = 1 << 20;

}  // namespace

std::string FailureInRunFolder(const std::string& folder, const std::string& failure) {
    const std::string full = TemporaryFolderFull(folder, kPieceRoom);
    return full.empty() ? failure : full;
}

void AppendEncodedPieces(DocumentWork& d, ProcessRunner& processes, const StopSignal& stop,
                         const RunFolder& run, Trap& trap) {
    // Extends the run of consecutive encoded pieces: with 4 appended and pieces 5 and 6 encoded
    // but 7 not yet, last becomes 6; a gap stops the run, which keeps the pieces in order.
    int last = d.appended;
    for (auto next = d.pieceWork.find(last + 1); next != d.pieceWork.end() && next->second.encoded;
         next = d.pieceWork.find(last + 1))
        ++last;
    if (last == d.appended) return;
    const bool intoOutput = d.format->joinsIntoOutput;
    Invocation join = JoinProcess(d.appended + 1, last, d.folder, d.format->pieceExtension);
    // Into the open file, never through a path.
    join.stdoutFd = intoOutput ? d.pending.fd() : d.streamFd;
    join.stderrPath = run.File("join-errors.txt");
    const ProcessEnd end = RunToEnd(join, processes, stop);
    // When stopped, appended and the piece records stay as they were.
    if (end.stopped) return;
    if (const std::string joined = DescribeProcessEnd("cat", end); !joined.empty())
        d.fail(intoOutput ? d.pending.WithFullDisk(joined) : FailureInRunFolder(d.folder, joined));
    for (; d.appended < last; ++d.appended) {
        const auto piece = d.pieceWork.find(d.appended + 1);
        d.timeline->Append(piece->second.timed);
        d.appendedBytes += piece->second.bytes;
        const std::string path = piece->second.timed.audioPath;
        // A piece's file is deleted only after the join has ended and its timing and size are
        // recorded.
        trap.step(218, [&] { DeleteFileQuietly(path); });
        d.pieceWork.erase(piece);
    }
}

}  // namespace quillon
