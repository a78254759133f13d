/*
 * Shortcuts for the two most common message boxes, which always carry the application title and no
 * icon.
 */
#include "core/dialogs.h"

#include "core/identity.h"

namespace quillon {

void ShowInfo(Dialogs& dialogs, const std::string& text) {
    dialogs.messageBox(text, MsgButtons::Ok, MsgIcon::None, ApplicationTitle());
}

bool AskYesNo(Dialogs& dialogs, const std::string& text) {
    // Any answer other than Yes counts as false, including the No that QuietOnceStopped gives once
    // work is stopped.
    return dialogs.messageBox(text, MsgButtons::YesNo, MsgIcon::None, ApplicationTitle()) ==
           MsgAnswer::Yes;
}

}  // namespace quillon
