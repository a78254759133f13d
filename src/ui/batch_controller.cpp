#include "ui/batch_controller.h"

#include <QApplication>
#include <QTimer>

#include "app/conversion_host.h"
#include "app/start_conversion.h"
#include "conversion/lexicon.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/translation.h"
#include "system/process.h"
#include "ui/desktop_notification.h"
#include "ui/qt_dialogs.h"
#include "ui/report_box.h"

namespace quillon {

// The batch's boxes: handed to the window's thread to show, while the batch
// goes on at once. It asks no questions; a Yes/No would be answered No.
class BatchController::WorkerDialogs : public UnattendedDialogs {
  public:
    explicit WorkerDialogs(BatchController& owner) : owner_(owner) {}
    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) override {
        Box box{text, icon, title, 0, "", std::nullopt};
        QMetaObject::invokeMethod(
            &owner_, [owner = &owner_, box] { owner->boxFromWorker(box); }, Qt::QueuedConnection);
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }

  private:
    BatchController& owner_;
};

// The batch's progress, passed to the window's thread in the order told.
class BatchController::WorkerProgress : public BatchProgress {
  public:
    explicit WorkerProgress(BatchController& owner) : owner_(owner) {}
    void DocumentStarting(int number, int count, const std::string& path) override {
        post([=](BatchProgress& p) { p.DocumentStarting(number, count, path); });
    }
    void ProgressValue(int value) override {
        post([=](BatchProgress& p) { p.ProgressValue(value); });
    }
    void ProgressText(const std::string& text) override {
        post([=](BatchProgress& p) { p.ProgressText(text); });
    }
    void MousePointer(int value) override {
        post([=](BatchProgress& p) { p.MousePointer(value); });
    }

  private:
    void post(std::function<void(BatchProgress&)> call) {
        QMetaObject::invokeMethod(
            &owner_, [owner = &owner_, call = std::move(call)] { owner->progressFromWorker(call); },
            Qt::QueuedConnection);
    }
    BatchController& owner_;
};

BatchController::BatchController(ConversionHost& window, Services& services,
                                 std::function<void(const char*)> setCaption)
    : window_(window),
      services_(services),
      setCaption_(std::move(setCaption)),
      workerDialogs_(std::make_unique<WorkerDialogs>(*this)),
      workerProgress_(std::make_unique<WorkerProgress>(*this)),
      workerServices_{*workerDialogs_, services.settings, services.speech, services.word,
                      services.processes} {}

BatchController::~BatchController() {
    if (worker_.joinable()) {
        window_.stop.Request();
        worker_.join();
        window_.stop.Clear();
    }
}

void BatchController::StartOrStop() {
    if (workerRunning_) {
        // "Stop Converting": the running program ends at once, the document in
        // progress leaves no file, the MP3s already made stay.
        stopClicked_ = true;
        window_.stop.Request();
        return;
    }
    // Its report still up: the batch is through, so a click changes nothing.
    if (underWay_) return;
    start();
}

void BatchController::Close() {
    closing_ = true;
    if (workerRunning_) window_.stop.Request();
}

void BatchController::start() {
    Trap trap(services_.dialogs, ReportLocation(where::kStartConversion));
    if (window_.ConversionRunning()) return;  // 100: a Test Speed runs
    const std::string list = window_.PronunciationListPath();
    const auto problems = PronunciationListProblems(list);
    if (!problems.empty()) ShowInfo(services_.dialogs, LexiconProblemsMessage(list, problems));

    BatchRequest request;
    trap.step(114, [&] { request = BatchRequestFrom(window_); });
    const std::string refusal = BatchRefusal(request);
    if (!refusal.empty()) {
        ShowRefusal(trap, services_.dialogs, refusal);
        return;
    }
    trap.step(102, [&] { window_.SetConversionRunning(true); });
    underWay_ = true;
    workerRunning_ = true;
    stopClicked_ = false;
    closing_ = false;
    setCaption_(kStopCaption);
    settings_ = request.settings;
    started_.start();
    request.progress = workerProgress_.get();
    request.stop = &window_.stop;
    worker_ = std::thread([this, request = std::move(request)] {
        BatchOutcome outcome = RunBatch(request, workerServices_);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)] { workerDone(outcome); },
            Qt::QueuedConnection);
    });
}

void BatchController::progressFromWorker(std::function<void(BatchProgress&)> call) {
    HostProgress progress(window_);
    call(progress);
}

void BatchController::boxFromWorker(Box box) {
    if (closing_) return;
    boxes_.push_back(std::move(box));
    showBoxes();
}

void BatchController::workerDone(BatchOutcome outcome) {
    if (worker_.joinable()) worker_.join();
    workerRunning_ = false;
    // "Done." after every batch that ran through; "Stopped." when the user
    // stopped it; nothing when the window closed.
    if (!closing_ && (!outcome.stopped || stopClicked_)) {
        int converted = 0;
        for (const DocumentOutcome& d : outcome.documents) {
            converted +=
                d.status == DocumentStatus::Converted || d.status == DocumentStatus::Skipped;
        }
        // Once the report is closed, the bar keeps saying how the batch ended.
        const std::string line = ConvertedLine(
            converted, static_cast<int>(outcome.documents.size()), "", outcome.format->noun);
        lastOutcome_ =
            Arg(outcome.stopped ? Tr("Report", "Stopped: %1") : Tr("Report", "Done: %1"), {line});
        Box box;
        box.line = outcome.stopped ? 246 : 238;
        box.report = EndReportFor(outcome, settings_);
        // A long batch that ends while the window is in the background says so on the desktop.
        if (ShouldNotifyOfEnd(started_.elapsed(), QApplication::activeWindow() != nullptr))
            NotifyDesktop(ApplicationTitle(), ConvertedSentence(converted, outcome));
        boxes_.push_back(std::move(box));
    }
    reportDue_ = true;
    showBoxes();
}

void BatchController::showBoxes() {
    if (showing_) return;  // the box up now shows the rest when it closes
    if (QApplication::activeModalWidget() != nullptr) {
        // Another box is up (a slider's refusal, say): these wait for it.
        QTimer::singleShot(100, this, [this] { showBoxes(); });
        return;
    }
    showing_ = true;
    while (!boxes_.empty() && !closing_) {
        const Box box = boxes_.front();
        boxes_.pop_front();
        Trap trap(services_.dialogs, ReportLocation(where::kStartConversion));
        trap.step(box.line, [&] {
            if (box.report) {
                ShowEndReport(services_.dialogs, *box.report);
            } else if (box.details.empty()) {
                services_.dialogs.messageBox(box.text, MsgButtons::Ok, box.icon, box.title);
            } else {
                ShowWithDetails(services_.dialogs, box.text, box.details, box.title);
            }
        });
    }
    boxes_.clear();
    showing_ = false;
    if (reportDue_) end();
}

void BatchController::end() {
    reportDue_ = false;
    Trap trap(services_.dialogs, ReportLocation(where::kStartConversion));
    trap.step(244, [&] { window_.SetConversionRunning(false); });
    if (!lastOutcome_.empty()) window_.SetProgressText(lastOutcome_);
    lastOutcome_.clear();
    window_.stop.Clear();
    setCaption_(kStartCaption);
    underWay_ = false;
}

}  // namespace quillon
