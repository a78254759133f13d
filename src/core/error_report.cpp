#include "core/error_report.h"

#include "core/dialogs.h"
#include "core/identity.h"

namespace quillon {

std::string ErrorReportText(const std::string& description, const std::string& location, int line) {
    return description + "\r\n" + "in " + location + " " + "at line " + std::to_string(line) +
           "\r" + "\r" + "Please email screenshot of this message to " + kSupportEmail;
}

void ShowErrorReport(Dialogs& dialogs, const std::string& description, const std::string& location,
                     int line) {
    dialogs.messageBox(ErrorReportText(description, location, line), MsgButtons::Ok,
                       MsgIcon::Warning, "Application Error");
}

Trap::Trap(Dialogs& dialogs, std::string location)
    : dialogs_(&dialogs), location_(std::move(location)) {}

Trap Trap::quiet() {
    return Trap();
}

void Trap::expect(int number, std::function<void()> answer) {
    expected_ = number;
    expectedAnswer_ = std::move(answer);
}

void Trap::handle(int line, int number, const std::string& description) {
    if (failures_++ == 0) firstFailure_ = description;
    if (expected_ && *expected_ == number) {
        if (expectedAnswer_) expectedAnswer_();
        left_ = true;
        return;
    }
    if (dialogs_ != nullptr) {
        ShowErrorReport(*dialogs_, description, location_, line);
    }
}

}  // namespace quillon
