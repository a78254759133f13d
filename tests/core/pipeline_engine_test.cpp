#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <optional>

#include "pipeline/batch.h"
#include "pipeline/driver.h"
#include "pipeline/mp3_check.h"
#include "pipeline/speak.h"
#include "pipeline/speaker.h"
#include "pipeline_support.h"
#include "platform/environment.h"
#include "platform/event_pump.h"
#include "platform/libreoffice_word.h"
#include "platform/posix_process.h"
#include "platform/process.h"
#include "platform/speech_engine.h"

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

// The pieces a speaker gives for one document, up to its end, releasing each
// as it comes; the WAVs are read whole before their descriptors are closed.
struct HeardPieces {
    std::vector<SpokenPiece> pieces;
    std::vector<std::string> wavs;
    int end = -1;
};

HeardPieces hearAll(Speaker& speaker) {
    HeardPieces heard;
    while (heard.end < 0) {
        WaitReadable(speaker.WakeFd(), kLongWaitMs);
        for (SpokenPiece& piece : speaker.Take()) {
            if (piece.end) {
                heard.end = piece.number;
                continue;
            }
            heard.wavs.push_back(test::ReadBytes("/proc/self/fd/" + std::to_string(piece.wavFd)));
            ::close(piece.wavFd);
            speaker.Release();
            heard.pieces.push_back(std::move(piece));
        }
    }
    return heard;
}

// The length of the samples as a WAV's header gives it.
size_t wavDataBytes(const std::string& wav) {
    if (wav.size() < 44) return 0;
    uint32_t data = 0;
    for (int b = 3; b >= 0; --b) data = data << 8 | static_cast<unsigned char>(wav[40 + b]);
    return data;
}

std::unique_ptr<SpeechVoice> firstVoice(test::RealServices& real) {
    test::RecordingHost host;
    std::string failure;
    return PreparedVoice(host, real.services, failure);
}

TEST(Speaker, SpeaksEachPieceInOrderIntoAWholeWavInMemoryAndWritesNoWavFile) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    // Over one piece's length, then a short chunk, then one with nothing to say.
    const std::string first = dir.write("output001.txt", numberedSentences(100));
    ASSERT_GT(first.size(), 0u);
    const std::string second = dir.write("output002.txt", "a short last chunk. ");
    const std::string third = dir.write("output003.txt", " . , ; ");
    Speaker speaker(CurrentRunFolder(), 4);
    speaker.Speak(
        7, firstVoice(real),
        {dir.file("output001.txt"), dir.file("output002.txt"), dir.file("output003.txt")});
    const HeardPieces heard = hearAll(speaker);

    ASSERT_EQ(heard.pieces.size(), 3u);
    EXPECT_EQ(heard.end, 3);
    for (size_t k = 0; k < heard.pieces.size(); ++k) {
        const SpokenPiece& piece = heard.pieces[k];
        const std::string& wav = heard.wavs[k];
        EXPECT_EQ(piece.document, 7);
        EXPECT_EQ(piece.number, static_cast<int>(k) + 1);
        EXPECT_EQ(piece.failure, "");
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(wav.substr(0, 4), "RIFF");
        // The header gives the length the encoder will read.
        EXPECT_EQ(wavDataBytes(wav), wav.size() - 44);
        EXPECT_NEAR(piece.seconds, static_cast<double>(wav.size() - 44) / (2 * 22050), 1e-9);
        EXPECT_GT(piece.seconds, 0.5);
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CurrentRunFolder())) {
        EXPECT_NE(entry.path().extension(), ".wav") << entry.path();
    }
    EXPECT_TRUE(speaker.Idle());
}

TEST(Speaker, WaitsWhileItsPiecesFillTheBufferAndGoesOnWhenOneIsReleased) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    dir.write("output001.txt", numberedSentences(250));  // several pieces
    Speaker speaker(CurrentRunFolder(), 1);
    speaker.Speak(1, firstVoice(real), {dir.file("output001.txt")});
    std::vector<SpokenPiece> got;
    while (got.empty()) {
        WaitReadable(speaker.WakeFd(), kLongWaitMs);
        got = speaker.Take();
    }
    ASSERT_EQ(got.size(), 1u);
    // Nothing more comes while the one piece is held.
    EXPECT_FALSE(WaitReadable(speaker.WakeFd(), 1500));
    EXPECT_TRUE(speaker.Take().empty());
    ::close(got[0].wavFd);
    speaker.Release();
    const HeardPieces rest = hearAll(speaker);
    EXPECT_GE(rest.pieces.size(), 2u);
    EXPECT_EQ(rest.pieces.front().number, 2);
}

// Reads the engine's voice list at every yield of the window's events.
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

TEST(Speaker, TheVoiceListReadWhileTheSpeechRunsLeavesTheSpeechAsItIsAlone) {
    test::TempDir dir;
    test::RealServices real(dir);
    RunFolder run;
    dir.write("output001.txt", numberedSentences(150));
    auto speakAll = [&](EventPump* pump) {
        Speaker speaker(CurrentRunFolder(), 8);
        speaker.Speak(1, firstVoice(real), {dir.file("output001.txt")});
        if (pump == nullptr) return hearAll(speaker);
        SetEventPump(pump);
        HeardPieces heard;
        while (heard.end < 0) {
            pump->yield();
            WaitReadable(speaker.WakeFd(), 20);
            for (SpokenPiece& piece : speaker.Take()) {
                if (piece.end) {
                    heard.end = piece.number;
                    continue;
                }
                heard.wavs.push_back(
                    test::ReadBytes("/proc/self/fd/" + std::to_string(piece.wavFd)));
                ::close(piece.wavFd);
                speaker.Release();
            }
        }
        SetEventPump(nullptr);
        return heard;
    };
    const HeardPieces alone = speakAll(nullptr);
    VoiceReadingPump pump(real.speech);
    const HeardPieces read = speakAll(&pump);
    EXPECT_GT(pump.reads, 0);
    // The engine's timing carries a little from one call to the next, so a second
    // speech of a text is only nearly as long as the first; a cut one is far shorter.
    ASSERT_EQ(read.wavs.size(), alone.wavs.size());
    for (size_t k = 0; k < alone.wavs.size(); ++k) {
        EXPECT_NEAR(static_cast<double>(read.wavs[k].size()),
                    static_cast<double>(alone.wavs[k].size()), alone.wavs[k].size() * 0.01)
            << k;
        EXPECT_EQ(wavDataBytes(read.wavs[k]), read.wavs[k].size() - 44) << k;
    }
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

namespace fs = std::filesystem;

TEST(ConversionGroups, OneCallPerImportFilterInBoundedGroupsWhereDocumentsOfOneNameShareACall) {
    test::TempDir dir;
    const std::string a = dir.write("one/a.txt", "plain words");
    const std::string sameName = dir.write("two/a.txt", "other words");
    const std::string latin = dir.write("one/l.txt", std::string("caf\xe9 au lait"));
    const std::string b = dir.write("one/b.odt", "x");
    const std::string c = dir.write("one/c.docx", "x");
    const std::string otherB = dir.write("two/b.docx", "x");
    // Text files tell their encoding, other documents none; a document listed twice is read once.
    const std::vector<std::vector<std::string>> expected = {{a, sameName}, {latin}, {b, otherB, c}};
    EXPECT_EQ(ConversionGroups({a, sameName, latin, b, otherB, c, a}), expected);

    // A long list goes in groups of a bounded number of documents, a small one
    // first, and of bytes.
    std::vector<std::string> many;
    for (size_t k = 0; k < kFirstReadAheadDocuments + kReadAheadDocuments + 1; ++k)
        many.push_back(dir.write(
            "many/" + std::to_string(k % 10) + "/d" + std::to_string(k / 10) + ".docx", "x"));
    const auto groups = ConversionGroups(many);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), kFirstReadAheadDocuments);
    EXPECT_EQ(groups[1].size(), kReadAheadDocuments);
    EXPECT_EQ(groups[2], std::vector<std::string>{many.back()});
    const std::string big(kReadAheadBytes / 2 + 1, 'x');
    const std::string big1 = dir.write("big/1.docx", big);
    const std::string big2 = dir.write("big/2.docx", big);
    const std::string small = dir.write("big/3.docx", "x");
    EXPECT_EQ(ConversionGroups({big1, big2, small}),
              (std::vector<std::vector<std::string>>{{big1}, {big2, small}}));
}

// Counts the word processor's starts and lets every program run.
class CountingRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        if (test::IsWordStart(invocation)) ++wordStarts;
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
    host.jobs = 2;
    std::vector<int> barAtReport;
    real.dialogs.onMessage = [&](const ScriptedDialogs::Shown&) {
        barAtReport.push_back(host.CurrentFileNumber);
    };
    PushButton1_Click(host, services);

    EXPECT_EQ(runner.wordStarts, 2);  // the group, then the bad document alone
    // The bad document's reports wait until the bar stands for it; "Done." ends.
    ASSERT_GE(barAtReport.size(), 2u);
    barAtReport.pop_back();
    EXPECT_EQ(barAtReport, std::vector<int>(barAtReport.size(), 2));
    ASSERT_EQ(host.outputs.size(), 3u);
    EXPECT_EQ(host.outputs[0], dir.file("out/first.mp3"));
    EXPECT_EQ(host.outputs[1], "");
    EXPECT_EQ(host.outputs[2], dir.file("out/second.mp3"));
    const std::string done = real.dialogs.messages().back();
    EXPECT_NE(done.find(bad + ": "), std::string::npos) << done;
    EXPECT_EQ(done.find(first + ": "), std::string::npos) << done;
}

// When the first MP3 of a batch came, counted from its start.
class FirstMp3Clock : public BatchProgress {
  public:
    FirstMp3Clock() : started_(std::chrono::steady_clock::now()) {}
    void DocumentFinished(size_t, const DocumentOutcome& outcome) override {
        if (outcome.status == DocumentStatus::Converted && !first)
            first = std::chrono::steady_clock::now() - started_;
        if (outcome.status == DocumentStatus::Converted) ++converted;
    }
    std::optional<std::chrono::duration<double>> first;
    int converted = 0;

  private:
    std::chrono::steady_clock::time_point started_;
};

TEST(ReadAhead, ALongListOfSameNamedDocumentsGivesItsFirstMp3AsSoonAsAShortOneInFewStarts) {
    test::TempDir dir;
    test::RealServices real(dir);
    // 300 short documents in 30 folders, with the same 10 names in each.
    std::vector<std::string> documents;
    for (int folder = 1; folder <= 30; ++folder) {
        for (int name = 1; name <= 10; ++name) {
            documents.push_back(dir.write(
                "library/" + std::to_string(folder) + "/doc" + std::to_string(name) + ".txt",
                "Document " + std::to_string(name) + " of folder " + std::to_string(folder) +
                    ".\n"));
        }
    }
    struct Run {
        std::chrono::duration<double> first;
        int starts;
    };
    auto convert = [&](size_t count) {
        CountingRunner runner;
        LibreOfficeWordProcessor word(runner);
        Services services{real.dialogs, real.settings, real.speech, word, runner};
        const std::string out = dir.file("out" + std::to_string(count));
        fs::create_directories(out);
        BatchRequest request;
        request.documents.assign(documents.begin(), documents.begin() + static_cast<long>(count));
        request.settings.option1 = true;
        request.settings.option2 = false;
        request.settings.folder = out;
        FirstMp3Clock clock;
        RunBatch(request, services, clock);
        EXPECT_EQ(clock.converted, static_cast<int>(count));
        EXPECT_TRUE(clock.first.has_value());
        return Run{clock.first.value_or(std::chrono::hours(1)), runner.wordStarts};
    };
    convert(2);  // the word processor's first start is behind both
    const Run few = convert(30);
    const Run many = convert(300);
    // One call per group of documents, whatever their names: a small one, then
    // groups of kReadAheadDocuments.
    const auto calls = [](size_t count) {
        return 1 + static_cast<int>((count - kFirstReadAheadDocuments + kReadAheadDocuments - 1) /
                                    kReadAheadDocuments);
    };
    EXPECT_EQ(few.starts, calls(30));
    EXPECT_EQ(many.starts, calls(300));
    // The first group is read, then spoken while the next is read.
    EXPECT_LT(many.first.count(), 2.5 * few.first.count())
        << many.first.count() << " s against " << few.first.count() << " s";
}

}  // namespace
}  // namespace quillon
