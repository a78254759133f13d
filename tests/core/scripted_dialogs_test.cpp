#include "support/scripted_dialogs.h"

#include <gtest/gtest.h>

#include "core/failure.h"
#include "core/identity.h"

namespace quillon {
namespace {

TEST(ScriptedDialogs, AnUnscriptedQuestionGetsTheCancellingAnswerAtOnce) {
    ScriptedDialogs dialogs;
    EXPECT_EQ(dialogs.messageBox("q", MsgButtons::YesNo, MsgIcon::None, "t"), MsgAnswer::No);
    EXPECT_EQ(dialogs.inputBox("p", "t", "do*"), "");
    EXPECT_EQ(dialogs.lastInputDefault, "do*");
    EXPECT_EQ(dialogs.openFileDialog({}), "");
    EXPECT_EQ(dialogs.browseForFolder("Please select folder:", "/start"), "");
    EXPECT_EQ(dialogs.lastFolderStart, "/start");
}

TEST(ScriptedDialogs, ScriptedAnswersComeInOrderAndATooLargeSelectionFails) {
    ScriptedDialogs dialogs;
    dialogs.answerMessage(MsgAnswer::Yes);
    // Queued after the Yes, so the message box takes Yes and the file dialog then throws a Failure
    // numbered kDialogBufferTooSmall.
    dialogs.answerOpenFileTooMany();
    EXPECT_TRUE(AskYesNo(dialogs, "Open?"));
    EXPECT_EQ(dialogs.shown()[0].title, ApplicationTitle());
    try {
        dialogs.openFileDialog({});
        ADD_FAILURE();
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), errors::kDialogBufferTooSmall);
    }
}

}  // namespace
}  // namespace quillon
