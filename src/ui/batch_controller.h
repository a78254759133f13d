#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "conversion/batch.h"
#include "conversion/services.h"
#include "core/dialogs.h"
#include "ui/end_report_dialog.h"

namespace quillon {

class ConversionHost;

// The window's batch: started by the start button, it runs on a thread of its
// own, so no box, drag or handler of the window ever holds it up, and no window
// handler runs inside one of its steps. Its progress reaches the window in list
// order; the boxes it shows, and the "Done." or "Stopped." report built from its
// outcomes, come up one at a time, never over another box.
class BatchController : public QObject {
    Q_OBJECT
  public:
    // `window`: the list, settings and bar the batch works from; `setCaption`
    // names the start button ("Start Converting To MP3" or "Stop Converting").
    BatchController(ConversionHost& window, Services& services,
                    std::function<void(const char*)> setCaption);
    // Stops a batch still running and waits for its end.
    ~BatchController() override;

    // The start button: starts a batch, or asks the one under way to stop.
    void StartOrStop();
    // The window closes: a batch under way stops and reports nothing.
    void Close();
    // From the click until its report is through.
    bool UnderWay() const { return underWay_; }

  private:
    class WorkerDialogs;
    class WorkerProgress;
    struct Box {
        std::string text;
        MsgIcon icon = MsgIcon::None;
        std::string title;
        int line = 0;         // the statement the error report names if showing it fails
        std::string details;  // the report's long list, shown scrollable below its text
        std::optional<EndReport> report;  // the batch's closing report, shown in its own box
    };

    void start();
    // On the window's thread, in the order the batch told them.
    void progressFromWorker(std::function<void(BatchProgress&)> call);
    void boxFromWorker(Box box);
    void workerDone(BatchOutcome outcome);
    // Shows the waiting boxes, one at a time and never over another box, then
    // ends the batch once its report is through.
    void showBoxes();
    void end();

    ConversionHost& window_;
    Services& services_;
    std::function<void(const char*)> setCaption_;
    std::unique_ptr<WorkerDialogs> workerDialogs_;
    std::unique_ptr<WorkerProgress> workerProgress_;
    Services workerServices_;
    std::thread worker_;

    bool underWay_ = false;
    bool workerRunning_ = false;
    bool stopClicked_ = false;
    bool closing_ = false;
    bool showing_ = false;
    bool reportDue_ = false;
    std::string lastOutcome_;  // "Done: 2 of 5 documents were converted."
    std::deque<Box> boxes_;
    BatchSettings settings_;  // where the batch's MP3s go, as its report says it
    QElapsedTimer started_;
};

// The text of the start button.
inline constexpr const char* kStartCaption = "Start Converting To MP3";
inline constexpr const char* kStopCaption = "Stop Converting";

}  // namespace quillon
