/*
 * Builds and shows the error report, and runs the trap that catches a failed statement, counts it
 * and either reports it or hands it to the expected-error answer. Once the expected answer has
 * run, left() tells the procedure to stop.
 */
#include "core/error_report.h"

#include "core/dialogs.h"
#include "core/identity.h"
#include "core/translation.h"

namespace quillon {

std::string ErrorReportText(const std::string& description, const std::string& location, int line) {
    // The failure's own description and the location stay as they are: the
    // screenshot is read by support.
    return description + "\r\n" +
           Arg(Tr("ErrorReport", "in %1 at line %2"), {location, std::to_string(line)}) + "\r\r" +
           Arg(Tr("ErrorReport", "Please email screenshot of this message to %1"), {kSupportEmail});
}

void ShowErrorReport(Dialogs& dialogs, const std::string& description, const std::string& location,
                     int line) {
    dialogs.messageBox(ErrorReportText(description, location, line), MsgButtons::Ok,
                       MsgIcon::Warning, Tr("ErrorReport", "Application Error"));
}

Trap::Trap(Dialogs& dialogs, std::string location)
    : dialogs_(&dialogs), location_(std::move(location)) {}

// A quiet trap has no dialogs and an empty location, so handle() only counts.
Trap Trap::quiet() {
    return Trap();
}

void Trap::expect(int number, std::function<void()> answer) {
    expected_ = number;
    expectedAnswer_ = std::move(answer);
}

void Trap::handle(int line, int number, const std::string& description) {
    // The count and the first description are recorded before the expected check, so an expected
    // failure is counted too.
    if (failures_++ == 0) firstFailure_ = description;
    if (expected_ && *expected_ == number) {
        if (expectedAnswer_) expectedAnswer_();
        // The expected answer replaces the report, and no error report is shown.
        left_ = true;
        return;
    }
    if (dialogs_ != nullptr) {
        ShowErrorReport(*dialogs_, description, location_, line);
    }
}

}  // namespace quillon
