#pragma once

#include <string>

#include "core/stop.h"

namespace quillon {

enum class MsgButtons { Ok, YesNo };
enum class MsgIcon { None, Warning };
enum class MsgAnswer { Ok, Yes, No };

// What the open-file dialog is set up with on each use.
struct OpenFileRequest {
    std::string title;
    std::string filter;  // "Name (*.x)|*.x|All Files (*.*)|*.*"
    bool multiSelect = true;
};

// Every modal question the program asks. The window uses the Qt implementation,
// tests a scripted one, so nothing ever waits on a box nobody can answer.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    virtual MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                 const std::string& title) = 0;

    // The typed text, or the empty text when cancelled.
    virtual std::string inputBox(const std::string& prompt, const std::string& title,
                                 const std::string& defaultText) = 0;

    // One chosen file: its full path. Several: the folder, then each name, separated
    // by NUL characters. Empty when cancelled. Throws Failure 20476 when the
    // selection is too large for the result buffer.
    virtual std::string openFileDialog(const OpenFileRequest& request) = 0;

    // The chosen folder, or the empty text when cancelled.
    virtual std::string browseForFolder(const std::string& title,
                                        const std::string& startFolder) = 0;

    // Opens a folder in the file manager or a web page in the browser. False when
    // nothing could be started to open it (no browser installed, for example).
    virtual bool openExternal(const std::string& target) = 0;
};

// Dialogs with nobody to ask: what they show goes where the subclass says, and
// every question gets the empty answer.
class UnattendedDialogs : public Dialogs {
  public:
    std::string inputBox(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    std::string openFileDialog(const OpenFileRequest&) override { return ""; }
    std::string browseForFolder(const std::string&, const std::string&) override { return ""; }
    bool openExternal(const std::string&) override { return false; }
};

// The dialogs of work that can be stopped: once it is, the failures the stop
// causes are not news, so nothing more is shown, and every question gets its
// "no" answer.
class QuietOnceStopped : public Dialogs {
  public:
    QuietOnceStopped(Dialogs& dialogs, const StopSignal& stop) : dialogs_(dialogs), stop_(stop) {}
    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) override {
        if (stop_.Requested()) return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
        return dialogs_.messageBox(text, buttons, icon, title);
    }
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override {
        return stop_.Requested() ? "" : dialogs_.inputBox(prompt, title, defaultText);
    }
    std::string openFileDialog(const OpenFileRequest& request) override {
        return stop_.Requested() ? "" : dialogs_.openFileDialog(request);
    }
    std::string browseForFolder(const std::string& title, const std::string& start) override {
        return stop_.Requested() ? "" : dialogs_.browseForFolder(title, start);
    }
    bool openExternal(const std::string& target) override {
        return !stop_.Requested() && dialogs_.openExternal(target);
    }

  private:
    Dialogs& dialogs_;
    const StopSignal& stop_;
};

// Shortcut for the information boxes: OK only, no icon, the application title.
void ShowInfo(Dialogs& dialogs, const std::string& text);

// Yes/No question, no icon, the application title. True on Yes.
bool AskYesNo(Dialogs& dialogs, const std::string& text);

}  // namespace quillon
