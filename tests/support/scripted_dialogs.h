#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace quillon {

// Dialogs for tests and unattended runs: answers come from a script, every
// question is recorded, and an unscripted question gets the cancelling answer
// (OK, No, empty text) instead of waiting.
class ScriptedDialogs : public Dialogs {
  public:
    struct Shown {
        std::string kind;  // "message", "input", "open", "folder", "external"
        std::string text;
        std::string title;
        MsgButtons buttons = MsgButtons::Ok;
        MsgIcon icon = MsgIcon::None;
    };

    void answerMessage(MsgAnswer answer) { messageAnswers_.push_back(answer); }
    void answerInput(std::string text) { inputAnswers_.push_back(std::move(text)); }
    void answerOpenFile(std::string result) { openAnswers_.push_back(std::move(result)); }
    // The next open-file dialog fails as a selection too large for its buffer does.
    void answerOpenFileTooMany() { openAnswers_.push_back(kTooMany); }
    void answerFolder(std::string folder) { folderAnswers_.push_back(std::move(folder)); }
    // Runs when a message box is shown, for example to act while a batch is paused on it.
    std::function<void(const Shown&)> onMessage;

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                         const std::string& title) override;
    std::string inputBox(const std::string& prompt, const std::string& title,
                         const std::string& defaultText) override;
    std::string openFileDialog(const OpenFileRequest& request) override;
    std::string browseForFolder(const std::string& title, const std::string& startFolder) override;
    bool openExternal(const std::string& target) override;
    // What openExternal answers: false stands for a desktop with no browser.
    bool externalOpens = true;

    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> messages() const;  // texts of the message boxes, in order
    void clear() { shown_.clear(); }

    std::string lastInputDefault;
    std::string lastFolderStart;
    OpenFileRequest lastOpenRequest;

  private:
    static constexpr const char* kTooMany = "\x01too many";
    std::deque<MsgAnswer> messageAnswers_;
    std::deque<std::string> inputAnswers_;
    std::deque<std::string> openAnswers_;
    std::deque<std::string> folderAnswers_;
    std::vector<Shown> shown_;
};

}  // namespace quillon
