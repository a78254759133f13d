/*
 * Stands in for the dialog service by recording every call in shown_ with a kind tag. Each call
 * then answers from that kind's queue, oldest first, falling back to a default ("" or No/Ok) when
 * the queue is empty. messages() filters the record to message boxes only.
 */
#include "support/scripted_dialogs.h"

#include "core/failure.h"

namespace quillon {

// With no queued answer, a Yes/No box answers No and every other box answers Ok. A queued answer
// is used whatever the buttons are.
MsgAnswer ScriptedDialogs::messageBox(const std::string& text, MsgButtons buttons, MsgIcon icon,
                                      const std::string& title) {
    shown_.push_back({"message", text, title, buttons, icon});
    // The hook runs after the record is added and before an answer is chosen.
    if (onMessage) onMessage(shown_.back());
    MsgAnswer answer = buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    if (!messageAnswers_.empty()) {
        answer = messageAnswers_.front();
        messageAnswers_.pop_front();
    }
    return answer;
}

std::string ScriptedDialogs::inputBox(const std::string& prompt, const std::string& title,
                                      const std::string& defaultText) {
    shown_.push_back({"input", prompt, title});
    lastInputDefault = defaultText;
    if (inputAnswers_.empty()) return "";
    std::string answer = std::move(inputAnswers_.front());
    inputAnswers_.pop_front();
    return answer;
}

std::string ScriptedDialogs::openFileDialog(const OpenFileRequest& request) {
    shown_.push_back({"open", request.filter, request.title});
    lastOpenRequest = request;
    if (openAnswers_.empty()) return "";
    std::string answer = std::move(openAnswers_.front());
    openAnswers_.pop_front();
    // The kTooMany answer is consumed like any other but raises the dialog-buffer failure instead
    // of returning a path.
    if (answer == kTooMany) {
        throw Failure(errors::kDialogBufferTooSmall, "Buffer too small");
    }
    return answer;
}

std::string ScriptedDialogs::browseForFolder(const std::string& title,
                                             const std::string& startFolder) {
    shown_.push_back({"folder", "", title});
    lastFolderStart = startFolder;
    if (folderAnswers_.empty()) return "";
    std::string answer = std::move(folderAnswers_.front());
    folderAnswers_.pop_front();
    return answer;
}

bool ScriptedDialogs::openExternal(const std::string& target) {
    shown_.push_back({"external", target, ""});
    // The target is recorded, and the result is whatever externalOpens holds.
    return externalOpens;
}

std::vector<std::string> ScriptedDialogs::messages() const {
    std::vector<std::string> texts;
    for (const auto& s : shown_) {
        if (s.kind == "message") texts.push_back(s.text);
    }
    return texts;
}

}  // namespace quillon
