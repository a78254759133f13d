/*
 * Runs one conversion batch for a host on the calling thread. It copies the host's rows and
 * settings into a BatchRequest and gives RunBatch a HostProgress that passes the bar, the pointer
 * and each document's outcome back to the host. Afterwards it shows either the refusal or the
 * batch report. The running flag is set before the batch and cleared after it, so a call made
 * while a batch runs returns at once.
 */
#include "app/start_conversion.h"

#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "app/conversion_host.h"
#include "cache/piece_cache.h"
#include "conversion/pieces.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/path_names.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "system/file_helpers.h"
#include "system/process.h"

namespace quillon {

std::string OutputPathFor(const std::string& documentPath, ConversionHost& host) {
    BatchSettings settings;
    settings.place = host.Place();
    settings.folder = host.FolderText();
    return OutputPathFor(documentPath, settings);
}

BatchRequest BatchRequestFrom(ConversionHost& host) {
    BatchRequest request;
    const int rows = host.RowCount();
    // Asks for rows 1 through RowCount, so three rows give RowText(1), RowText(2) and RowText(3),
    // in that order.
    for (int i = 1; i <= rows; ++i) request.documents.push_back(host.RowText(i));
    BatchSettings& s = request.settings;
    s.voice = host.VoiceIndex();
    s.volume = host.Volume();
    s.rate = host.Rate();
    s.place = host.Place();
    s.folder = host.FolderText();
    s.pronunciationList = host.PronunciationListPath();
    // A positive request is capped by JobsAllowed, so 8 with 4 allowed gives 4. Zero or a negative
    // number passes on as 0.
    s.jobs = host.Jobs() > 0 ? std::min(host.Jobs(), JobsAllowed()) : 0;
    s.pieceCacheBytes = host.PieceCacheBytes();
    // A cache folder is named only when the host gives a positive byte budget.
    if (s.pieceCacheBytes > 0) s.pieceCache = PieceCacheFolder();
    // A name matching no format, the empty one included, falls back to the default format.
    s.format = &AudioFormatNamed(host.AudioFormatName());
    s.subtitles = FindSubtitleFormat(host.SubtitlesName());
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
    // Outcomes arrive with 0-based indexes, and the host counts from 1, so index 0 is document 1.
    const int number = static_cast<int>(index) + 1;
    switch (outcome.status) {
        case DocumentStatus::Converted:
            host_.DocumentDone(number, outcome.document, outcome.audio);
            break;
        case DocumentStatus::Failed:
            // A failed document is first reported with its reason, and then also marked done with
            // no audio path. Skipped and stopped documents reach the host not at all.
            host_.DocumentFailed(number, outcome.document, outcome.reason);
            host_.DocumentDone(number, outcome.document, "");
            break;
        case DocumentStatus::Skipped:
        case DocumentStatus::Stopped:
            break;
    }
}

void ShowRefusal(Trap& trap, Dialogs& dialogs, const std::string& refusal) {
    trap.step(refusal == kNoFilesAdded ? 242 : 240,
              [&] { ShowInfo(dialogs, Tr("Batch", refusal.c_str())); });
}

void StartConversion(ConversionHost& host, Services& services) {
    Trap trap(services.dialogs, ReportLocation(where::kStartConversion));
    // The running flag and the stop request of the batch already under way are left as they are.
    if (host.ConversionRunning()) return;  // 100
    trap.step(102, [&] { host.SetConversionRunning(true); });
    BatchRequest request;
    trap.step(114, [&] { request = BatchRequestFrom(host); });
    HostProgress progress(host);
    request.progress = &progress;
    // The host's own stop signal, which is cleared at the end so that the next batch does not
    // start already stopped.
    request.stop = &host.stop;
    const BatchOutcome outcome = RunBatch(request, services);
    if (!outcome.refusal.empty()) {
        ShowRefusal(trap, services.dialogs, outcome.refusal);
    } else if (!outcome.stopped) {
        trap.step(238, [&] { ShowInfo(services.dialogs, BatchReport(outcome)); });
    }
    trap.step(244, [&] { host.SetConversionRunning(false); });
    host.stop.Clear();
}

}  // namespace quillon
