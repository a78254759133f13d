#include "conversion/batch.h"

#include <optional>
#include <set>

#include "conversion/batch_report.h"
#include "conversion/document_finish.h"
#include "conversion/jobs.h"
#include "conversion/output_paths.h"
#include "conversion/progress.h"
#include "conversion/scheduler.h"
#include "conversion/services.h"
#include "conversion/skip_existing.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/path_names.h"
#include "core/report_locations.h"
#include "core/stop.h"
#include "core/window_pointer.h"
#include "documents/input_check.h"
#include "documents/word_processor.h"
#include "system/file_helpers.h"
#include "system/programs.h"
#include "system/temp_folders.h"

namespace quillon {

namespace {

// Every document refused with the batch's reason.
void refuseAll(BatchOutcome& outcome, BatchProgress& progress) {
    for (size_t k = 0; k < outcome.documents.size(); ++k) {
        outcome.documents[k].status = DocumentStatus::Failed;
        outcome.documents[k].reason = outcome.refusal;
        progress.DocumentFinished(k, outcome.documents[k]);
    }
}

// Documents whose audio is up to date are settled before any work; the
// request positions of the others come back.
std::vector<size_t> settleUpToDate(const BatchRequest& request, BatchOutcome& outcome,
                                   BatchProgress& progress) {
    const BatchSettings& settings = request.settings;
    std::set<size_t> skipped;
    std::vector<std::string> named;
    if (request.skipExisting) {
        named = BatchOutputPaths(request.documents, settings);
        skipped = UpToDateDocuments(request.documents, settings, named);
    }
    std::vector<size_t> kept;
    for (size_t k = 0; k < request.documents.size(); ++k) {
        if (skipped.count(k) == 0) {
            kept.push_back(k);
            continue;
        }
        DocumentOutcome& d = outcome.documents[k];
        d.status = DocumentStatus::Skipped;
        d.audio = named[k];
        d.reason = std::string("its ") + settings.format->noun + " is up to date";
        progress.DocumentFinished(k, d);
    }
    return kept;
}

// Each document's content is checked and its identity taken before any is
// read, and the word processor starts once for the batch, not once per
// document, reading them ahead.
void checkAndReadAhead(BatchDocuments& list, Services& services, const RunFolder& run,
                       const StopSignal& stop, BatchOutcome& outcome) {
    std::vector<std::string> ahead;
    for (const std::string& path : list.paths) {
        list.identities.push_back(IdentityOf(path));
        list.refusals.push_back(CheckDocumentContent(path));
        if (list.refusals.back().empty()) ahead.push_back(path);
    }
    Trap::guard([&] { services.word.ReadAhead(ahead, WordRun{run, stop}); });
    if (!ahead.empty())
        Trap::guard([&] { outcome.sandboxProblem = services.word.SandboxProblem(); });
}

// What came of a document whose work is through.
void settle(DocumentOutcome& outcome, const DocumentWork& d) {
    if (!d.reason.empty()) {
        outcome.status = DocumentStatus::Failed;
        outcome.reason = d.reason;
        return;
    }
    outcome.status = DocumentStatus::Converted;
    outcome.audio = d.output;
    outcome.subtitles = d.subtitlesPath;
    outcome.seconds = d.seconds;
    outcome.note = d.note;
    outcome.readingNotes = d.readingNotes;
    outcome.chapters = d.chapterCount;
    outcome.title = d.metadata.title;
    outcome.author = d.metadata.author;
    outcome.language = d.language;
    outcome.cover = !d.cover.empty();
}

// Converts the documents of `list` (the request's positions `kept`) one by
// one in list order, with their work running ahead. False on a stop.
bool convertAll(const BatchSettings& settings, const BatchDocuments& list,
                const std::vector<size_t>& kept, Services& services, BatchProgress& progress,
                const StopSignal& stop, const RunFolder& run, Trap& trap, BatchOutcome& outcome) {
    const int jobs = settings.jobs > 0 ? settings.jobs : DefaultJobs();
    BatchScheduler scheduler(settings, list, services, progress, stop, run, trap, jobs);
    bool stopped = false;
    for (int i = 1; i <= list.count() && !stopped; ++i) {
        const size_t index = kept[static_cast<size_t>(i - 1)];
        DocumentOutcome& outcomeOf = outcome.documents[index];
        progress.DocumentStarting(i, list.count(), outcomeOf.document);
        scheduler.RestartCounter();
        trap.step(122, [&] { progress.MousePointer(pointer::kHourglass); });
        trap.step(124, [&] { progress.ProgressValue(scheduler.PercentDone(i)); });
        trap.step(126,
                  [&] { progress.ProgressText("Processing: " + FileNameOf(outcomeOf.document)); });
        trap.step(130, [&] { scheduler.ShowProgress(i); });
        if (!scheduler.WorkOn(i)) {
            stopped = true;
            break;
        }
        DocumentWork& d = scheduler.Document(i);
        stopped = !FinishDocument(d, services, stop, run, trap, [&] { scheduler.ShowProgress(i); });
        if (d.piecesWrong) scheduler.DistrustPieces(d);
        if (!stopped) {
            settle(outcomeOf, d);
            progress.DocumentFinished(index, outcomeOf);
        }
        scheduler.Forget(i);
    }
    outcome.cacheProblem = scheduler.CacheProblem();
    return !stopped;
}

}  // namespace

std::string BatchRefusal(const BatchRequest& request) {
    if (request.documents.empty()) return kNoFilesAdded;
    if (request.settings.place == OutputPlace::IntoFolder && !IsFolderPath(request.settings.folder))
        return kFolderMissing;
    return "";
}

BatchOutcome RunBatch(const BatchRequest& request, Services& givenServices) {
    BatchProgress nobody;
    BatchProgress& progress = request.progress != nullptr ? *request.progress : nobody;
    static const StopSignal never;
    const StopSignal& stop = request.stop != nullptr ? *request.stop : never;
    // Once stopped, the failures the stop causes are not news.
    QuietOnceStopped dialogs(givenServices.dialogs, stop);
    Services services{dialogs, givenServices.settings, givenServices.speech, givenServices.word,
                      givenServices.processes};
    Trap trap(services.dialogs, ReportLocation(where::kStartConversion));
    const BatchSettings& settings = request.settings;
    BatchOutcome outcome;
    outcome.format = settings.format;
    for (const std::string& path : request.documents) {
        DocumentOutcome d;
        d.document = path;
        outcome.documents.push_back(std::move(d));
    }
    bool refused = false;
    trap.step(104, [&] {
        outcome.refusal = BatchRefusal(request);  // 240, 242
        refused = !outcome.refusal.empty();
    });
    if (refused) {
        refuseAll(outcome, progress);
        return outcome;
    }
    const std::vector<size_t> kept = settleUpToDate(request, outcome, progress);
    if (kept.empty()) return outcome;
    BatchDocuments list;
    for (size_t k : kept) list.paths.push_back(request.documents[k]);

    trap.step(108, [&] { progress.MousePointer(pointer::kHourglass); });
    // The installed encoder is used where it is; nothing is written to the temporary folder.
    trap.step(110, [&] { FindProgram(settings.format->encoderWorker().program); });
    // The batch's folder for the fixed temporary names: the caller's, or one of
    // its own, removed when it returns.
    std::optional<RunFolder> own;
    std::string noRunFolder;
    if (request.run == nullptr) {
        if (const auto failed = Trap::guard([&] { own.emplace(); })) noRunFolder = failed->what();
    }
    const RunFolder* run = request.run != nullptr ? request.run : own ? &*own : nullptr;
    bool stopped = false;
    if (run != nullptr) {
        // The word processor reads the documents first: the bar says so.
        Trap::guard([&] { progress.ProgressText(Tr("Progress", kReadingDocuments)); });
        checkAndReadAhead(list, services, *run, stop, outcome);
        stopped = !convertAll(settings, list, kept, services, progress, stop, *run, trap, outcome);
    } else {
        // No folder to work in: every document says why.
        for (int i = 1; i <= list.count(); ++i) {
            const size_t index = kept[static_cast<size_t>(i - 1)];
            progress.DocumentStarting(i, list.count(), list.path(i));
            outcome.documents[index].status = DocumentStatus::Failed;
            outcome.documents[index].reason = noRunFolder;
            progress.DocumentFinished(index, outcome.documents[index]);
        }
    }
    own.reset();

    outcome.stopped = stopped;
    // What the stop left undone is told in list order too.
    for (size_t k = 0; stopped && k < outcome.documents.size(); ++k) {
        if (outcome.documents[k].status == DocumentStatus::Stopped)
            progress.DocumentFinished(k, outcome.documents[k]);
    }
    trap.step(226, [&] { progress.MousePointer(pointer::kDefault); });
    trap.step(228, [&] { progress.ProgressValue(0); });
    trap.step(230, [&] { progress.ProgressText(Tr("Progress", kProgressRestText)); });
    return outcome;
}

}  // namespace quillon
