/*
 * Checks the rules a conversion follows: how paths split into names, folders and extensions, where
 * each output file goes, how chunk files are joined, what the encoder identity holds, and how the
 * progress value, status text and time left are worked out. Most tests call these helpers directly
 * with fixed inputs and compare exact results. The encoder-identity and process-runner tests start
 * real programs through PosixProcessRunner. CountedRunner drives RunAndWaitWithProgress through an
 * exact number of polls without waiting on a real program.
 */
#include <gtest/gtest.h>

#include "app/start_conversion.h"
#include "audio/audio_format.h"
#include "audio/join.h"
#include "conversion/progress.h"
#include "core/encoder_protocol.h"
#include "core/path_names.h"
#include "core/stop.h"
#include "pipeline_support.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"

namespace quillon {
namespace {

// Each path is split on the backslash. FileNameOf keeps what follows the last separator, and
// FolderOf keeps everything up to and including it. So "C:\\" has an empty name, and "notes", with
// no separator, has an empty folder.
TEST(PathHelpers, SplitNamesAndExtensionsAsWritten) {
    struct Case {
        std::string path, name, folder;
    };
    const std::vector<Case> cases = {
        {"C:\\Docs\\report.final.docx", "report.final.docx", "C:\\Docs\\"},
        {"notes", "notes", ""},
        {"C:\\", "", "C:\\"}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileNameOf(c.path, '\\'), c.name);
        EXPECT_EQ(FolderOf(c.path, '\\'), c.folder);
    }
    // Only the last point is cut, so "report.final.docx" keeps its first point. A name that is
    // nothing but a leading point and an extension stays whole, and a trailing point is dropped,
    // leaving "a".
    EXPECT_EQ(RemoveExtension("report.final.docx"), "report.final");
    EXPECT_EQ(RemoveExtension(".docx"), ".docx");
    EXPECT_EQ(RemoveExtension("notes"), "notes");
    EXPECT_EQ(RemoveExtension(""), "");
    EXPECT_EQ(RemoveExtension("a."), "a");
    // Pads to three digits but never truncates, so 1000 stays four digits wide; the join test
    // below expects "output1000.mp3".
    EXPECT_EQ(ChunkNumber(1), "001");
    EXPECT_EQ(ChunkNumber(42), "042");
    EXPECT_EQ(ChunkNumber(1000), "1000");
}

// BesideEachDocument keeps the document's folder, and IntoFolder puts the file in host.folder,
// whose trailing slash must not double the separator. "/Docs/.docx" keeps ".docx" as its stem,
// because RemoveExtension leaves it whole, so the result is ".docx.mp3".
TEST(OutputPath, FollowsTheOptionsAndCollapsesDoubledSeparators) {
    test::RecordingHost host;
    host.place = OutputPlace::BesideEachDocument;
    EXPECT_EQ(OutputPathFor("/Docs/report.final.docx", host), "/Docs/report.final.mp3");
    host.place = OutputPlace::IntoFolder;
    host.folder = "/Out/";
    EXPECT_EQ(OutputPathFor("/Docs/report.final.docx", host), "/Out/report.final.mp3");
    host.place = OutputPlace::BesideEachDocument;
    EXPECT_EQ(OutputPathFor("/Docs/.docx", host), "/Docs/.docx.mp3");
}

// Each chunk path is quoted and followed by " /b". Chunks are joined with " + ", and the quoted
// output comes last, after the final /b.
TEST(JoinCommand, ListsEveryChunkInOrderAndEndsWithTheOutput) {
    EXPECT_EQ(JoinCommandText(2, "/T", "/O/x.mp3"),
              "copy /y \"/T/output001.mp3\" /b + \"/T/output002.mp3\" /b \"/O/x.mp3\"");
    EXPECT_EQ(JoinCommandText(3, "/T", "O"),
              "copy /y \"/T/output001.mp3\" /b + \"/T/output002.mp3\" /b + "
              "\"/T/output003.mp3\" /b \"O\"");
    // For chunks 1 to 1000 the join runs "cat" with "--" first and then 1000 chunk paths, which
    // makes 1001 arguments. That is why args[1], not args[0], is the first chunk. The second call
    // shows the range includes both ends: 4 to 5 gives two paths.
    const Invocation join = JoinProcess(1, 1000, "/T");
    EXPECT_EQ(join.program, "cat");
    EXPECT_EQ(join.args.size(), 1001u);
    EXPECT_EQ(join.args[1], "/T/output001.mp3");
    EXPECT_EQ(join.args.back(), "/T/output1000.mp3");
    EXPECT_EQ(JoinProcess(4, 5, "/T").args,
              (std::vector<std::string>{"--", "/T/output004.mp3", "/T/output005.mp3"}));
}

TEST(EncoderIdentity, NamesTheEncoderAndItsSettingsButNotWhereItIsAndItsVersion) {
    test::TempDir dir;
    PosixProcessRunner processes;
    // SCOPED_TRACE tags any failure inside the loop with the format's name.
    for (const AudioFormat* format : AudioFormats()) {
        SCOPED_TRACE(format->name);
        const std::string identity =
            EncoderIdentity(*format, processes, dir.file(std::string(format->name) + ".txt"));
        // The worker by its name, not where it is, and every argument of its.
        std::string expected = kEncoderWorkerName;
        for (const std::string& arg : format->encoderWorker().args) expected += " " + arg;
        // The prefix is compared with three more characters than the expected text, so " | " must
        // follow the last argument directly.
        ASSERT_EQ(identity.substr(0, expected.size() + 3), expected + " | ") << identity;
        EXPECT_EQ(identity.find("piece"), std::string::npos);
        // More than ten characters must follow the prefix, and the message names them as the
        // version.
        EXPECT_GT(identity.size(), expected.size() + 10) << "with its version";
    }
}

TEST(Progress, StatusTextAndValueRules) {
    EXPECT_EQ(StatusText(2, 5, 37),
              "Processing file 2 of 5.. please wait patiently.. Please do not click on "
              "anything..37");
    // Ties round to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    // Document 2 of 4: start 50, step 2, cap 73.
    EXPECT_EQ(JoinWaitValue(50, 50, 4), 50);
    // The first argument minus the start counts in units of 150. So 200 is one unit past 50 and
    // adds one step of 2. Forty units would add 80 to the start, but the value holds at the cap of
    // 73.
    EXPECT_EQ(JoinWaitValue(200, 50, 4), 52);
    EXPECT_EQ(JoinWaitValue(50 + 150 * 40, 50, 4), 73);
    // Without a document count: step round(5) = 5... cap 95 - from start 50.
    EXPECT_EQ(JoinWaitValue(200, 50, std::nullopt), 55);
    // Twenty units at a step of 5 would reach 150, so the value stops at the cap of 95.
    EXPECT_EQ(JoinWaitValue(50 + 150 * 20, 50, std::nullopt), 95);
}

TEST(Progress, TheBarCountsTheWorkDoneNotTheDocumentsStarted) {
    struct Case {
        const char* what;
        int number, count;
        double share;
        int percent;
    } cases[] = {
        {"one document at its start", 1, 1, 0.0, 0},
        {"one document halfway through its pieces", 1, 1, 0.5, 50},
        {"one document all but done", 1, 1, 0.999, 99},
        {"one document done", 1, 1, 1.0, 100},
        {"the first of fifteen, half spoken", 1, 15, 0.5, 3},
        {"the last of three at its start", 3, 3, 0.0, 66},
        {"the last of three halfway", 3, 3, 0.5, 83},
        {"the last of three done", 3, 3, 1.0, 100},
        {"the last of seven done", 7, 7, 1.0, 100},
        {"a share past its bounds", 2, 4, 1.5, 50},
        {"no documents", 1, 0, 0.5, 0},
    };
    // The finished documents plus the current document's share, over the count, truncated to a
    // whole percent. The last of three halfway gives (2 + 0.5) / 3 = 83.3, so 83. The first of
    // fifteen gives 0.5 / 15 = 3.3, so 3. A share of 0.999 stays at 99. A share of 1.5 is held to
    // 1, so 2 of 4 gives 1 / 4 = 25 plus 25, which is 50. A count of zero gives 0.
    for (const Case& c : cases)
        EXPECT_EQ(WorkDonePercent(c.number, c.count, c.share), c.percent) << c.what;

    EXPECT_EQ(ShareAppended(0, 0), 0.0);  // no text yet
    // The share is the first number over the second, held at 1, and it is 0 when the total is
    // zero.
    EXPECT_EQ(ShareAppended(250, 1000), 0.25);
    EXPECT_EQ(ShareAppended(1200, 1000), 1.0);  // pieces can carry a little more than the chunks
}

TEST(Progress, TheTimeLeftIsToldOnlyOnceItMeansSomething) {
    using std::chrono::seconds;
    // Nothing is given before ten seconds or while the share is zero. Otherwise the time left is
    // elapsed × (1 − share) / share: 30 s at 0.25 gives 90 s, and a share of 1.0 gives 0.
    EXPECT_EQ(TimeLeft(seconds(9), 0.5), std::nullopt);   // too soon
    EXPECT_EQ(TimeLeft(seconds(30), 0.0), std::nullopt);  // nothing done yet
    EXPECT_EQ(TimeLeft(seconds(10), 0.5), seconds(10));
    EXPECT_EQ(TimeLeft(seconds(30), 0.25), seconds(90));
    EXPECT_EQ(TimeLeft(seconds(30), 1.0), seconds(0));

    struct Case {
        long long seconds;
        const char* words;
    } cases[] = {
        {0, "less than a minute left"},
        {59, "less than a minute left"},
        {60, "about 1 minute left"},
        {89, "about 1 minute left"},
        {90, "about 2 minutes left"},
        {3569, "about 59 minutes left"},
        {3570, "about 1 hour left"},
        {3600 + 20 * 60, "about 1 hour 20 minutes left"},
        {2 * 3600 + 60, "about 2 hours 1 minute left"},
    };
    // Seconds round to the nearest minute, so 89 gives 1 and 90 gives 2. 3570 rounds to 60 minutes
    // and is told as an hour. Units are singular at 1, and a zero minute part is left out.
    for (const Case& c : cases) EXPECT_EQ(TimeLeftWords(seconds(c.seconds)), c.words) << c.seconds;
}

TEST(Progress, TheStatusTextKeepsItsWordsAndAddsTheNameAndTheTimeLeft) {
    // The name goes in parentheses after the count. The time left, when given, follows the name
    // after a comma: 200 s rounds to about 3 minutes.
    EXPECT_EQ(StatusText(2, 5, 37, "Notes on the Rhine.docx", std::nullopt),
              "Processing file 2 of 5 (Notes on the Rhine.docx).. please wait patiently.. Please "
              "do not click on anything..37");
    EXPECT_EQ(StatusText(1, 1, 4, "a.odt", std::chrono::seconds(200)),
              "Processing file 1 of 1 (a.odt, about 3 minutes left).. please wait patiently.. "
              "Please do not click on anything..4");
}

// A program that reports "still active" for a fixed number of polls.
class CountedRunner : public ProcessRunner {
  public:
    explicit CountedRunner(int polls) : polls_(polls) {}
    std::unique_ptr<RunningProcess> Start(const Invocation&) override {
        struct P : RunningProcess {
            int left;
            explicit P(int n) : left(n) {}
            bool Finished() override { return left <= 0; }
            // Each ExitCode call uses up one poll and returns kStillActive while polls remain,
            // then 3. Finished only reads the count, so the waiting ends only through ExitCode
            // calls.
            int ExitCode() override { return left-- > 0 ? kStillActive : 3; }
        };
        return std::make_unique<P>(polls_);
    }

  private:
    int polls_;
};

TEST(RunAndWaitWithProgress, ShowsPleaseWaitAfterFiftyPollsThenRestoresTheSavedText) {
    struct Bar : BatchProgress {
        void ProgressValue(int value) override { values.push_back(value); }
        void ProgressText(const std::string& text) override { texts.push_back(text); }
        std::vector<int> values;
        std::vector<std::string> texts;
    } bar;
    // With 51 polls the program stays active past fifty checks and then exits with 3, which
    // RunAndWaitWithProgress must return. The bar gets its value of 50 once. It then shows "Please
    // wait.." texts with a rising number, and at the end the saved "Progress Bar" text returns.
    CountedRunner runner(51);
    const StopSignal stop;
    EXPECT_EQ(RunAndWaitWithProgress(Invocation{"x", {}, ""}, runner, stop, &bar, "", 50, 4), 3);
    ASSERT_GE(bar.texts.size(), 2u);
    EXPECT_EQ(bar.texts.front(), "Please wait.. 0");
    EXPECT_EQ(bar.texts[bar.texts.size() - 2], "Please wait.. 2");
    EXPECT_EQ(bar.texts.back(), "Progress Bar");
    EXPECT_EQ(bar.values, (std::vector<int>{50}));
}

TEST(ProcessRunner, ArgumentsReachTheProgramIntactAndOutputGoesToTheFile) {
    test::TempDir dir;
    PosixProcessRunner runner;
    // The file name holds spaces, quotes, shell characters, a newline and two bytes outside ASCII.
    // cat must receive it as one argument, and "--" stops it from being read as an option.
    const std::string odd = dir.write("a b \"q\" $HOME `x` \n\xc3\xa9.txt", "content");
    auto process = runner.Start(Invocation{"cat", {"--", odd}, dir.file("out $x.txt")});
    // Busy-waits with no time limit until the child ends.
    while (!process->Finished()) {
    }
    EXPECT_EQ(process->ExitCode(), 0);
    EXPECT_EQ(test::ReadBytes(dir.file("out $x.txt")), "content");
}

}  // namespace
}  // namespace quillon
