#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quillon {

// A batch's closing report as the window shows it.
struct EndReport {
    std::string title;
    std::string text;      // the report, or its first part when its list is long
    std::string details;   // the long list; empty when all of it is in the text
    std::string where;     // how many were converted and where, when the text does not say
    bool warning = false;  // some documents gave no MP3
    std::string folder;    // the one folder that holds the MP3s, for "Open Folder"; or empty
};

// The closing report: its text, where the MP3s are, the long list in a part
// that scrolls, and "Open Folder" when one folder holds them. It can be made
// larger or smaller, and it opens no larger than the screen.
class EndReportDialog : public QDialog {
    Q_OBJECT
  public:
    EndReportDialog(const EndReport& report, QWidget* owner,
                    std::function<void(const std::string& folder)> openFolder);

    QLabel* summary() const { return summary_; }
    QPlainTextEdit* details() const { return details_; }           // null without details
    QPushButton* openFolderButton() const { return openFolder_; }  // null without a folder

  private:
    QLabel* summary_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* openFolder_ = nullptr;
};

}  // namespace quillon
