/*
 * Tests the text and dialog of the error report, and Trap, which runs numbered statements one at a
 * time, reports each failure with that statement's number and carries on. Trap can also send one
 * expected error number to its own handler and leave the procedure, skip failures silently and
 * only count them, or, through guard, hand a failure back to the caller with no dialog at all.
 */
#include "core/error_report.h"

#include <gtest/gtest.h>

#include "support/scripted_dialogs.h"

namespace quillon {
namespace {

TEST(ErrorReport, TextIsAssembledByteForByte) {
    // The description and the location line are joined by CRLF, but a bare pair of CRs comes
    // before the closing line; comparing every byte keeps that difference.
    EXPECT_EQ(ErrorReportText("Object required", "Quillon2021/08/31.Form1.Form_Load", 134),
              "Object required\r\nin Quillon2021/08/31.Form1.Form_Load at line 134\r\r"
              "Please email screenshot of this message to support@tarnwell.example");
}

TEST(ErrorReport, EmptyDescriptionStillPutsTheLocationOnTheSecondLine) {
    const std::string text = ErrorReportText("", "Quillon2021/08/31.Speak.WAVToMP3", 100);
    // rfind at position 0 is a starts-with test: with no description the text opens straight with
    // CRLF.
    EXPECT_EQ(text.rfind("\r\nin Quillon2021/08/31.Speak.WAVToMP3 at line 100\r\r", 0), 0u);
}

TEST(ErrorReport, IsShownWithItsOwnTitleAndTheWarningIcon) {
    ScriptedDialogs dialogs;
    ShowErrorReport(dialogs, "Boom", "Quillon2021/08/31.Form1.PushButton7_Click", 102);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown()[0].title, "Application Error");
    EXPECT_EQ(dialogs.shown()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(dialogs.shown()[0].buttons, MsgButtons::Ok);
}

TEST(Trap, AFailingStatementIsReportedWithItsNumberAndTheNextOneRuns) {
    ScriptedDialogs dialogs;
    Trap trap(dialogs, "Quillon2021/08/31.Form1.Form_Load");
    std::vector<int> ran;
    int local = 0;
    trap.step(132, [&] {
        ran.push_back(132);
        local = 7;
    });
    // step catches the thrown Failure; the step for 136 still runs afterwards and sees the 7 that
    // the step for 132 set.
    trap.step(134, [&] { throw Failure(13, "Type mismatch"); });
    trap.step(136, [&] {
        ran.push_back(136);
        local += 1;
    });

    EXPECT_EQ(ran, (std::vector<int>{132, 136}));
    EXPECT_EQ(local, 8);  // local state survives the report
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0],
              ErrorReportText("Type mismatch", "Quillon2021/08/31.Form1.Form_Load", 134));
    EXPECT_EQ(trap.failures(), 1);
}

TEST(Trap, ALoopWhoseStatementFailsEachPassReportsOncePerPass) {
    ScriptedDialogs dialogs;
    Trap trap(dialogs, "Quillon2021/08/31.Speak.CutTextFileFSO");
    // A statement that fails on every pass is reported each time, and a std::runtime_error is
    // reported like a Failure.
    for (int i = 0; i < 3; ++i) trap.step(140, [] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(dialogs.messages().size(), 3u);
}

TEST(Trap, AnExpectedErrorNumberGetsItsOwnMessageAndTheProcedureLeaves) {
    ScriptedDialogs dialogs;
    Trap trap(dialogs, "Quillon2021/08/31.Form1.PushButton3_Click");
    trap.expect(errors::kDialogBufferTooSmall,
                [&] { dialogs.messageBox("own", MsgButtons::Ok, MsgIcon::None, "t"); });
    // Once the number is expected, its handler shows its own message in place of the report, step
    // returns false, and left() tells the caller to run no further statements.
    EXPECT_FALSE(trap.step(100, [] { throw Failure(errors::kDialogBufferTooSmall, "Buffer"); }));
    EXPECT_TRUE(trap.left());
    EXPECT_EQ(dialogs.messages(), (std::vector<std::string>{"own"}));
}

TEST(Trap, OtherErrorNumbersAreStillReportedWhenOneIsExpected) {
    ScriptedDialogs dialogs;
    Trap trap(dialogs, "loc");
    trap.expect(errors::kDialogBufferTooSmall, [] {});
    trap.step(100, [] { throw Failure(5, "other"); });
    EXPECT_FALSE(trap.left());
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

TEST(Trap, AQuietTrapSkipsFailuresWithoutAWordAndCountsThem) {
    Trap trap = Trap::quiet();
    int after = 0;
    trap.step(0, [] { throw Failure(5, "x"); });
    trap.step(0, [&] { after = 1; });
    EXPECT_EQ(after, 1);
    EXPECT_EQ(trap.failures(), 1);
}

TEST(Trap, GuardHandsTheFailureToALocalHandlerWithoutAReport) {
    auto failure = Trap::guard([] { throw Failure(-2147221164, "Class not registered"); });
    ASSERT_TRUE(failure.has_value());
    EXPECT_STREQ(failure->what(), "Class not registered");
    EXPECT_FALSE(Trap::guard([] {}).has_value());
}

}  // namespace
}  // namespace quillon
