#pragma once

#include <QApplication>

namespace quillon {

class Dialogs;

// The application object with a last guard around event handling: a failure
// that escapes any event handler is shown as the error report, with the
// receiving control's location, and the program carries on.
class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}
    // Where the report goes; without one a failure is only swallowed.
    void setReport(Dialogs* dialogs) { report_ = dialogs; }
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    Dialogs* report_ = nullptr;
};

}  // namespace quillon
