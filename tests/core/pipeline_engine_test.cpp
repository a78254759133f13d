#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/event_pump.h"
#include "platform/posix_process.h"
#include "platform/process.h"

namespace quillon {
namespace {

// A wait given far more time than the child needs: it can only come back in
// reasonable time when the exit is noticed as it happens.
constexpr int kLongWaitMs = 10 * 60 * 1000;

TEST(ChildExit, AWaitEndsWhenTheChildEndsWithTheWindowsEventsRunningMeanwhile) {
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    PosixProcessRunner runner;
    Invocation invocation;
    invocation.program = "sleep";
    invocation.args = {"0.2"};
    auto process = runner.Start(invocation);
    bool eventRan = false;
    QTimer::singleShot(0, [&] { eventRan = true; });
    EXPECT_TRUE(process->WaitFinished(kLongWaitMs));
    EXPECT_TRUE(eventRan);
    EXPECT_EQ(process->ExitCode(), 0);
}

TEST(ChildExit, AWaitOutsideTheEventLoopAlsoEndsWithTheChildAndReadsItsStatus) {
    NoEventPump pump;
    SetEventPump(&pump);
    PosixProcessRunner runner;
    Invocation invocation;
    invocation.program = "sh";
    invocation.args = {"-c", "exit 3"};
    auto process = runner.Start(invocation);
    const bool finished = process->WaitFinished(kLongWaitMs);
    SetEventPump(nullptr);
    EXPECT_TRUE(finished);
    EXPECT_EQ(process->ExitCode(), 3);
}

TEST(ChildExit, AShortWaitOnARunningChildReturnsFalseAndLeavesItRunning) {
    PosixProcessRunner runner;
    Invocation invocation;
    invocation.program = "sleep";
    invocation.args = {"30"};
    auto process = runner.Start(invocation);
    EXPECT_FALSE(process->WaitFinished(10));
    EXPECT_EQ(process->ExitCode(), kStillActive);
    process->Kill();
    EXPECT_TRUE(process->WaitFinished(kLongWaitMs));
}

}  // namespace
}  // namespace quillon
