#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <filesystem>

#include "pipeline/driver.h"
#include "pipeline/mp3_check.h"
#include "pipeline/speak.h"
#include "pipeline_support.h"
#include "platform/environment.h"
#include "platform/event_pump.h"
#include "platform/libreoffice_word.h"
#include "platform/posix_process.h"
#include "platform/process.h"

namespace quillon {
namespace {

// A wait given far more time than the child needs: it can only come back in
// reasonable time when the exit is noticed as it happens.
constexpr int kLongWaitMs = 10 * 60 * 1000;

// The host of a batch on its first and only document.
test::RecordingHost firstDocumentHost() {
    test::RecordingHost host;
    host.rows = {"a"};
    host.CurrentFileNumber = 1;
    return host;
}

// Plain English long enough to keep the engine speaking for a while.
std::string numberedSentences(int count) {
    std::string words;
    for (int k = 0; k < count; ++k) words += "Sentence number " + std::to_string(k) + " is here. ";
    return words;
}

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

namespace quillon {
namespace {

// Runs the encoder as asked, keeping a copy of the speech it reads.
class TeeRunner : public ProcessRunner {
  public:
    explicit TeeRunner(std::string copy) : copy_(std::move(copy)) {}
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        Invocation tee = invocation;
        tee.program = "sh";
        tee.args = {"-c", "tee -- \"$1\" | lame -h - \"$2\"", "sh", copy_, invocation.args.back()};
        return real_.Start(tee);
    }

  private:
    std::string copy_;
    PosixProcessRunner real_;
};

TEST(SpeechIntoEncoder, TheEncoderReadsAWholeWavThroughThePipeAndNoWavFileIsWritten) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    test::RecordingHost host;
    host.rows = {"a"};
    host.CurrentFileNumber = 1;
    const std::string text =
        dir.write("chunk.txt",
                  "The first sentence is here. And a second one follows it, with a "
                  "comma; then a question? Yes!\nA new line.\n");
    TeeRunner runner(dir.file("heard.wav"));
    Services services{real.dialogs, real.settings, real.speech, real.word, runner};

    const StreamedSpeech streamed =
        SpeakIntoEncoder(text, dir.file("streamed.mp3"), -1, host, services);
    EXPECT_EQ(streamed.speechFailure, "");
    EXPECT_EQ(streamed.encoderFailure, "");
    EXPECT_FALSE(streamed.stopped);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CurrentRunFolder())) {
        EXPECT_NE(entry.path().extension(), ".wav") << entry.path();
    }

    // What went through the pipe is a 22,050 Hz mono WAV of the whole speech, and
    // the MP3 is what the encoder makes of it as a file.
    const std::string heard = test::ReadBytes(dir.file("heard.wav"));
    ASSERT_GT(heard.size(), 44u);
    EXPECT_EQ(heard.substr(0, 4), "RIFF");
    EXPECT_NEAR(streamed.seconds, static_cast<double>(heard.size() - 44) / (2 * 22050), 1e-9);
    EXPECT_GT(streamed.seconds, 3.0);
    PosixProcessRunner plain;
    auto lame = plain.Start(
        Invocation{"lame", {"--quiet", "-h", dir.file("heard.wav"), dir.file("byhand.mp3")}});
    ASSERT_TRUE(lame->WaitFinished(kLongWaitMs));
    ASSERT_EQ(lame->ExitCode(), 0);
    EXPECT_TRUE(test::ReadBytes(dir.file("streamed.mp3")) ==
                test::ReadBytes(dir.file("byhand.mp3")));
}

// An encoder that ends at once without reading its input.
class QuitAtOnceRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        Invocation quit = invocation;
        quit.program = "sh";
        quit.args = {"-c", "exit 2"};
        return real_.Start(quit);
    }
    PosixProcessRunner real_;
};

TEST(SpeechIntoEncoder, AnEncoderThatEndsWithoutReadingEndsTheSpeechAndGivesItsReason) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    test::RecordingHost host = firstDocumentHost();
    const std::string text = dir.write("chunk.txt", numberedSentences(400));
    QuitAtOnceRunner runner;
    Services services{real.dialogs, real.settings, real.speech, real.word, runner};
    const StreamedSpeech streamed = SpeakIntoEncoder(text, dir.file("out.mp3"), -1, host, services);
    EXPECT_EQ(streamed.encoderFailure, "lame exited with status 2");
    EXPECT_TRUE(real.dialogs.shown().empty());
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(ConversionGroups, OneCallPerImportFilterAndNeverTwoTextsOfOneName) {
    test::TempDir dir;
    const std::string a = dir.write("one/a.txt", "plain words");
    const std::string sameName = dir.write("two/a.txt", "other words");
    const std::string latin = dir.write("one/l.txt", std::string("caf\xe9 au lait"));
    const std::string b = dir.write("one/b.odt", "x");
    const std::string c = dir.write("one/c.docx", "x");
    const std::string otherB = dir.write("two/b.docx", "x");
    const auto groups = ConversionGroups({a, sameName, latin, b, otherB, c, a});
    // Text files tell their encoding, other documents none; "b.txt" twice needs two calls.
    const std::vector<std::vector<std::string>> expected = {
        {a}, {sameName}, {latin}, {b, c}, {otherB}};
    EXPECT_EQ(groups, expected);
}

// Counts the word processor's starts and lets every program run.
class CountingRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        if (invocation.program == "soffice") ++wordStarts;
        return real_.Start(invocation);
    }
    int wordStarts = 0;

  private:
    PosixProcessRunner real_;
};

TEST(ReadAhead, ABatchStartsTheWordProcessorOnceAndABadDocumentIsTriedAloneAndSaysWhy) {
    test::TempDir dir;
    test::RealServices real(dir);
    CountingRunner runner;
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    // Three documents for one call: two the word processor made itself, and
    // between them one it cannot read.
    dir.write("src/first.txt", "The first document speaks.\n");
    dir.write("src/second.txt", "The second document speaks too.\n");
    PosixProcessRunner plain;
    auto make = plain.Start(Invocation{
        "soffice",
        {"--headless", "--norestore", "-env:UserInstallation=file://" + dir.str() + "/make",
         "--convert-to", "odt", "--outdir", dir.file("in"), dir.file("src/first.txt"),
         dir.file("src/second.txt")}});
    ASSERT_TRUE(make->WaitFinished(kLongWaitMs));
    const std::string first = dir.file("in/first.odt");
    const std::string second = dir.file("in/second.odt");
    ASSERT_TRUE(fs::exists(first) && fs::exists(second));
    // A ZIP with no package in it: it passes the content check, and only the
    // word processor finds it unreadable.
    const std::string bad =
        dir.write("in/bad.docx", std::string("PK\x03\x04", 4) + std::string(26, '\0') +
                                     std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    fs::create_directories(dir.file("out"));
    test::RecordingHost host;
    host.rows = {first, bad, second};
    host.option1 = true;
    host.option2 = false;
    host.folder = dir.file("out");
    PushButton1_Click(host, services);

    EXPECT_EQ(runner.wordStarts, 2);  // the group, then the bad document alone
    ASSERT_EQ(host.outputs.size(), 3u);
    EXPECT_EQ(host.outputs[0], dir.file("out/first.mp3"));
    EXPECT_EQ(host.outputs[1], "");
    EXPECT_EQ(host.outputs[2], dir.file("out/second.mp3"));
    const std::string done = real.dialogs.messages().back();
    EXPECT_NE(done.find(bad + ": "), std::string::npos) << done;
    EXPECT_EQ(done.find(first + ": "), std::string::npos) << done;
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A window that reads the voice list at every wait, as a "Refresh List" click
// during a conversion does.
class VoiceReadingPump : public EventPump {
  public:
    explicit VoiceReadingPump(SpeechEngine& engine) : engine_(engine) {}
    void yield() override {
        engine_.RereadVoices();
        if (engine_.VoiceCount() > 0) ++reads;
    }
    int reads = 0;

  private:
    SpeechEngine& engine_;
};

TEST(SpeechIntoEncoder, TheVoiceListReadWhileTheSpeechRunsLeavesTheSpeechWhole) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    test::RecordingHost host = firstDocumentHost();
    const std::string text = dir.write("chunk.txt", numberedSentences(150));
    TeeRunner runner(dir.file("heard.wav"));
    Services services{real.dialogs, real.settings, real.speech, real.word, runner};
    VoiceReadingPump pump(real.speech);
    SetEventPump(&pump);
    const StreamedSpeech streamed =
        SpeakIntoEncoder(text, dir.file("streamed.mp3"), -1, host, services);
    SetEventPump(nullptr);
    EXPECT_EQ(streamed.speechFailure, "");
    EXPECT_EQ(streamed.encoderFailure, "");
    EXPECT_GT(pump.reads, 0);
    const std::string heard = test::ReadBytes(dir.file("heard.wav"));
    ASSERT_GT(heard.size(), 44u);
    EXPECT_NEAR(streamed.seconds, static_cast<double>(heard.size() - 44) / (2 * 22050), 1e-9);
    EXPECT_TRUE(CheckMp3(dir.file("streamed.mp3"), streamed.seconds, 1).empty())
        << CheckMp3(dir.file("streamed.mp3"), streamed.seconds, 1);
}

}  // namespace
}  // namespace quillon
