#pragma once

#include "core/dialogs.h"

class QString;
class QWidget;

namespace quillon {

// Dialogs that can show a box with a scrollable details part below its text.
// Dialogs without one are given the text and the details as one text.
class DetailedMessages {
  public:
    virtual ~DetailedMessages() = default;
    // An information box: OK only, no icon.
    virtual void messageWithDetails(const std::string& text, const std::string& details,
                                    const std::string& title) = 0;
};

struct EndReport;

// Dialogs that can show a batch's closing report in a box of its own.
class EndReports {
  public:
    virtual ~EndReports() = default;
    virtual void endReport(const EndReport& report) = 0;
};

// Shows the closing report in its own box where the dialogs can, else as a
// message box: its text and details, with a warning icon when some failed.
void ShowEndReport(Dialogs& dialogs, const EndReport& report);

// Shows the box with its details where the dialogs can, else all in its text.
void ShowWithDetails(Dialogs& dialogs, const std::string& text, const std::string& details,
                     const std::string& title);

// Dialogs shown with Qt's message box, input box, file dialogs and desktop services.
class QtDialogs : public Dialogs, public DetailedMessages, public EndReports {
  public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
    void setOwner(QWidget* owner) { owner_ = owner; }

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) override;
    void messageWithDetails(const std::string& text, const std::string& details,
                            const std::string& title) override;
    void endReport(const EndReport& report) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    std::string openFileDialog(const OpenFileRequest& request) override;
    std::string browseForFolder(const std::string& title, const std::string& startFolder) override;
    bool openExternal(const std::string& target) override;

    // The longest result text the open dialog hands back, as a fixed buffer would.
    static constexpr size_t kOpenResultLimit = 32767;

  private:
    QWidget* owner_;
};

// True when a web page can be shown: $BROWSER is set, a browser program is on
// the PATH, or the desktop names a handler for web addresses and xdg-open is
// there to start it. Qt's own opener hands a page to a helper script that
// fails later and unseen when there is no browser.
bool WebBrowserAvailable();

// A filter of "label|patterns|..." pairs (patterns separated by ";") as Qt's
// file dialog takes it: "label (p1 p2);;...".
QString QtFileFilter(const std::string& filter);

// "a\r\nb\rc" as Qt shows line breaks.
std::string DisplayText(const std::string& text);

}  // namespace quillon
