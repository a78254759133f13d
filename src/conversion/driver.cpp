/*
 * Turns the host's rows and settings into a batch request, runs the batch, and passes its progress
 * and results back to the host. It also derives output paths and the number of parallel jobs.
 * StartConversion marks the host as running before anything else and clears that mark and the stop
 * signal at the end. A second start while a run is under way returns without doing anything.
 */
#include "conversion/driver.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "conversion/conversion_host.h"
#include "conversion/paths.h"
#include "conversion/pieces.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "system/file_helpers.h"
#include "system/process.h"

namespace quillon {

bool HasSpeakableText(int chunks) {
    // Chunks are numbered from 1 and read from the temporary folder; the first speakable piece in
    // any chunk ends the search.
    for (int j = 1; j <= chunks; ++j) {
        PieceReader reader(TempPath("output" + ChunkNumber(j) + ".txt"));
        std::string piece;
        while (reader.next(piece)) {
            if (HasSpeakableCharacters(piece)) return true;
        }
    }
    return false;
}

std::string SameFileMessage(const std::string& documentPath) {
    return "Skipped: the MP3 file would replace the document itself." + std::string("\r\n\r\n") +
           documentPath;
}

std::string OutputPathFor(const std::string& documentPath, const BatchSettings& settings) {
    // The name always gets ".mp3", whichever folder it goes to.
    const std::string name = RemoveExtension(FileNameOf(documentPath)) + ".mp3";
    const std::string folder =
        settings.place == OutputPlace::IntoFolder ? settings.folder : FolderOf(documentPath);
    return CleanPath(folder + "/" + name);
}

std::string OutputPathFor(const std::string& documentPath, ConversionHost& host) {
    BatchSettings settings;
    settings.place = host.Place();
    settings.folder = host.FolderText();
    return OutputPathFor(documentPath, settings);
}

int JobsAllowed() {
    // Each job holds a speech worker's WAV in memory and its exit notifier, an
    // encoder's exit notifier, and a spoken piece waiting for the encoder; a
    // start opens a few files for a moment, and the program itself (libraries,
    // the run, the MP3s) keeps some.
    constexpr long kFilesPerJob = 5;
    constexpr long kFilesKept = 96;
    struct rlimit files {};
    // When the limit cannot be read or is unlimited, the full kMaxJobs is allowed.
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return kMaxJobs;
    // Worked examples: a limit of 1024 gives (1024 − 96) / 5 = 185 jobs. A limit of 100 gives 4 /
    // 5 = 0, which is raised to 1. The cap at 1<<20 keeps the long from overflowing, and the
    // result is then clamped down to kMaxJobs.
    const long spare = static_cast<long>(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - kFilesKept;
    return static_cast<int>(std::clamp(spare / kFilesPerJob, 1L, static_cast<long>(kMaxJobs)));
}

int DefaultJobs() {
    // hardware_concurrency can return 0, so it counts as at least one core.
    return std::min(static_cast<int>(std::max(1U, std::thread::hardware_concurrency())),
                    JobsAllowed());
}

BatchRequest BatchRequestFrom(ConversionHost& host) {
    BatchRequest request;
    const int rows = host.RowCount();
    // Host rows are numbered from 1.
    for (int i = 1; i <= rows; ++i) request.documents.push_back(host.RowText(i));
    BatchSettings& s = request.settings;
    s.voice = host.VoiceIndex();
    s.volume = host.Volume();
    s.rate = host.Rate();
    s.place = host.Place();
    s.folder = host.FolderText();
    s.pronunciationList = host.PronunciationListPath();
    // A host count of 0 or less is passed on as 0; a positive count is capped at JobsAllowed().
    s.jobs = host.Jobs() > 0 ? std::min(host.Jobs(), JobsAllowed()) : 0;
    return request;
}

void HostProgress::DocumentStarting(int number, int, const std::string&) {
    host_.CurrentFileNumber = number;
    host_.DocumentStarting(number);
}
void HostProgress::ProgressValue(int value) {
    host_.SetProgressValue(value);
}
void HostProgress::ProgressText(const std::string& text) {
    host_.SetProgressText(text);
}
void HostProgress::MousePointer(int value) {
    host_.SetMousePointer(value);
}
void HostProgress::DocumentFinished(size_t index, const DocumentOutcome& outcome) {
    // The batch numbers documents from 0, while the host numbers them from 1.
    const int number = static_cast<int>(index) + 1;
    switch (outcome.status) {
        case DocumentStatus::Converted:
            host_.DocumentDone(number, outcome.document, outcome.mp3);
            break;
        // A failed document is reported and then marked done with no MP3 path. Skipped and stopped
        // documents are not passed to the host.
        case DocumentStatus::Failed:
            host_.DocumentFailed(number, outcome.document, outcome.reason);
            host_.DocumentDone(number, outcome.document, "");
            break;
        case DocumentStatus::Skipped:
        case DocumentStatus::Stopped:
            break;
    }
}

void ShowRefusal(Trap& trap, Dialogs& dialogs, const std::string& refusal) {
    // The no-files refusal is shown under its own step number, and every other refusal under
    // another.
    trap.step(refusal == kNoFilesAdded ? 242 : 240, [&] { ShowInfo(dialogs, refusal); });
}

void StartConversion(ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kStartConversion));
    if (host.ConversionRunning()) return;  // 100
    trap.step(102, [&] { host.SetConversionRunning(true); });
    BatchRequest request;
    trap.step(114, [&] { request = BatchRequestFrom(host); });
    HostProgress progress(host);
    const BatchOutcome outcome = RunBatch(request, services, progress);
    // A refusal takes the place of the report, and a stopped batch shows neither.
    if (!outcome.refusal.empty()) {
        ShowRefusal(trap, services.dialogs, outcome.refusal);
    } else if (!outcome.stopped) {
        trap.step(238, [&] { ShowInfo(services.dialogs, BatchReport(outcome)); });
    }
    // The running mark is cleared before the stop signal, so the next start sees a finished run.
    trap.step(244, [&] { host.SetConversionRunning(false); });
    ClearStop();
}

}  // namespace quillon
