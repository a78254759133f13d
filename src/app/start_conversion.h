#pragma once

#include <string>
#include <utility>
#include <vector>

#include "conversion/batch.h"
#include "conversion/batch_report.h"
#include "conversion/jobs.h"
#include "conversion/output_paths.h"

namespace quillon {

class ConversionHost;
class Dialogs;
class Trap;
struct Services;

// "Start Converting To MP3" on this thread: the batch over every row of the
// host's list, its progress shown on the host, then its refusal or "Done." (with
// every document that gave no MP3 and why) in a box. A stop request
// (ConversionHost::RequestStop) ends the batch after the running step, with no
// box; the request is cleared when it returns.
void StartConversion(ConversionHost& host, Services& services);

// Shows why a batch did not start, as the step of the start button that refuses it.
void ShowRefusal(Trap& trap, Dialogs& dialogs, const std::string& refusal);

// The host's rows and settings as they stand, for a batch.
BatchRequest BatchRequestFrom(ConversionHost& host);

// Shows a batch's progress on a host: its bar, its pointer, and each document
// started and done.
class HostProgress : public BatchProgress {
  public:
    explicit HostProgress(ConversionHost& host) : host_(host) {}
    void DocumentStarting(int number, int count, const std::string& path) override;
    void ProgressValue(int value) override;
    void ProgressText(const std::string& text) override;
    void MousePointer(int value) override;
    void DocumentFinished(size_t index, const DocumentOutcome& outcome) override;

  private:
    ConversionHost& host_;
};

// The MP3 path of a document under the host's output options.
std::string OutputPathFor(const std::string& documentPath, ConversionHost& host);

}  // namespace quillon
