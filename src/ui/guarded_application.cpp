/*
 * Wraps every event delivery so that a C++ exception from any handler becomes an error report
 * instead of ending the program.
 */
#include "ui/guarded_application.h"

#include <exception>
#include <string>

#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"

namespace quillon {

// Returning true after a failure marks the event as handled, so it is not passed on again.
bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    std::string description;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        description = e.what();
    } catch (...) {
        description = "Unexpected failure";
    }
    std::string location = ReportLocation(where::kWindow);
    // The receiver's object name is appended unless it is empty or "Form1".
    if (receiver != nullptr && !receiver->objectName().isEmpty() &&
        receiver->objectName() != "Form1") {
        location += "." + receiver->objectName().toStdString();
    }
    if (report_ != nullptr) {
        try {
            ShowErrorReport(*report_, description, location, 0);
        } catch (...) {
            // Nothing is left to tell the user with.
        }
    }
    return true;
}

}  // namespace quillon
