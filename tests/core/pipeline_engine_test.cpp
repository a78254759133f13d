/*
 * Tests the engine beneath the batch. It covers waits on child processes, with and without an
 * event pump, and the speech workers that speak several pieces at once into whole in-memory WAVs.
 * It checks how each way a worker ends becomes its own reason, how documents are grouped into
 * word-processor calls, and how read-ahead keeps starts few while the first MP3 still comes early.
 * hearAll drives SpeechWorkers by waiting on their exit notifiers, collecting finished pieces and
 * reading each WAV through its descriptor. CountingRunner and FirstMp3Clock only observe starts
 * and timing, passing every start to real processes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <thread>

#include "app/start_conversion.h"
#include "audio/frames.h"
#include "book_fixtures.h"
#include "conversion/batch.h"
#include "conversion/speak.h"
#include "conversion/speech_workers.h"
#include "documents/book_reader.h"
#include "documents/libreoffice_word.h"
#include "pipeline_support.h"
#include "speech/speech_engine.h"
#include "support/id3_fields.h"
#include "support/seams.h"
#include "system/event_pump.h"
#include "system/posix_process.h"
#include "system/process.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

// A wait given far more time than the child needs: it can only come back in
// reasonable time when the exit is noticed as it happens.
constexpr int kLongWaitMs = 10 * 60 * 1000;

// Plain English long enough to keep the engine speaking for a while.
std::string numberedSentences(int count) {
    // Each sentence carries its own number, so the text never repeats.
    std::string words;
    for (int k = 0; k < count; ++k) words += "Sentence number " + std::to_string(k) + " is here. ";
    return words;
}

TEST(ChildExit, AWaitEndsWhenTheChildEndsWithTheWindowsEventsRunningMeanwhile) {
    // A QCoreApplication must exist for queued Qt events to be delivered during the wait.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    PosixProcessRunner runner;
    Invocation invocation;
    invocation.program = "sleep";
    invocation.args = {"0.2"};
    auto process = runner.Start(invocation);
    bool eventRan = false;
    // A zero-delay single shot runs only when events are processed, so `eventRan` being true shows
    // that WaitFinished pumped Qt events while it waited.
    QTimer::singleShot(0, [&] { eventRan = true; });
    EXPECT_TRUE(process->WaitFinished(kLongWaitMs));
    EXPECT_TRUE(eventRan);
    EXPECT_EQ(process->ExitCode(), 0);
}

TEST(ChildExit, AWaitOutsideTheEventLoopAlsoEndsWithTheChildAndReadsItsStatus) {
    // NoEventPump is installed as the global pump for this wait and removed right after it, before
    // the checks, so later tests run with none set.
    NoEventPump pump;
    SetEventPump(&pump);
    PosixProcessRunner runner;
    Invocation invocation;
    invocation.program = "sh";
    // Exit status 3 shows the wait reads the real status, not just that the child finished.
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
    // A 10 ms wait on a 30 s sleep returns false, and while the child lives ExitCode reports
    // kStillActive.
    EXPECT_FALSE(process->WaitFinished(10));
    EXPECT_EQ(process->ExitCode(), kStillActive);
    // Killing the child, then waiting, reaps it so that no process outlives the test.
    process->Kill();
    EXPECT_TRUE(process->WaitFinished(kLongWaitMs));
}

}  // namespace
}  // namespace quillon

namespace quillon {
namespace {

// A text espeak-ng 1.51 aborts on ("*** buffer overflow detected ***"): plain
// letters and apostrophes, which the cleaning keeps.
std::string crashingText() {
    std::string text;
    // 220 repeats of two characters make a 440-character text.
    for (int k = 0; k < 220; ++k) text += "s'";
    return text;
}

// The pieces the workers give until `count` have ended, in piece order, each
// WAV read whole before its descriptor is closed.
struct HeardPieces {
    std::vector<SpokenPiece> pieces;
    std::vector<std::string> wavs;
};

// Loops until `count` pieces have been collected; it returns only once that many have ended.
HeardPieces hearAll(SpeechWorkers& workers, size_t count) {
    std::vector<std::pair<SpokenPiece, std::string>> got;
    while (got.size() < count) {
        // When ExitNotifiers sets pollOnly, the wait is cut to 5 ms so the loop polls; otherwise
        // it blocks up to 200 ms on the notifiers.
        bool pollOnly = false;
        WaitAnyReadable(workers.ExitNotifiers(pollOnly), pollOnly ? 5 : 200);
        for (SpokenPiece& piece : workers.Collect()) {
            std::string wav;
            if (piece.wavFd >= 0) {
                // Reads the WAV through /proc/self/fd, so the bytes are taken from the open
                // descriptor without needing any path on disk.
                wav = test::ReadBytes("/proc/self/fd/" + std::to_string(piece.wavFd));
                ::close(piece.wavFd);
                // Marks the descriptor closed so that nothing closes it a second time.
                piece.wavFd = -1;
            }
            got.emplace_back(std::move(piece), std::move(wav));
        }
    }
    // Pieces arrive in the order they finish; sorting by number restores start order, so wavs[k]
    // pairs with texts[k] when pieces are numbered 1 to n.
    std::sort(got.begin(), got.end(),
              [](const auto& a, const auto& b) { return a.first.number < b.first.number; });
    HeardPieces heard;
    for (auto& [piece, wav] : got) {
        heard.pieces.push_back(std::move(piece));
        heard.wavs.push_back(std::move(wav));
    }
    return heard;
}

// The length of the samples as a WAV's header gives it.
size_t wavDataBytes(const std::string& wav) {
    // A canonical WAV header is 44 bytes, and bytes 40 to 43 hold the data length, least
    // significant byte first.
    if (wav.size() < 44) return 0;
    uint32_t data = 0;
    // Byte 43 is shifted in first and ends highest: bytes 10 27 00 00 (hex) give 0x2710 = 10000.
    for (int b = 3; b >= 0; --b) data = data << 8 | static_cast<unsigned char>(wav[40 + b]);
    return data;
}

SpeechRequest firstVoice(test::RealServices& real) {
    std::string failure;
    // A new request is prepared on each call, so each worker start gets its own; `failure` is
    // filled but not checked here.
    return PreparedSpeech(SpeechChoice{0, 100, 0}, real.services, failure).value();
}

TEST(SpeechWorkers, SpeakSeveralPiecesAtOnceEachIntoAWholeWavInMemoryAndLeaveNoFile) {
    test::TempDir dir;
    test::RealServices real(dir);
    SpeechWorkers workers(real.processes, real.run());
    const std::vector<std::string> texts = {numberedSentences(40), "a short piece. ",
                                            numberedSentences(5)};
    for (size_t k = 0; k < texts.size(); ++k) {
        // Document 7, pieces numbered 1 to 3, each with its own error file path.
        workers.Start(7, static_cast<int>(k) + 1, texts[k], firstVoice(real),
                      real.run().path() + "/errors" + std::to_string(k));
    }
    // All three are running before any is collected, so they speak at the same time.
    EXPECT_EQ(workers.Running(), 3);
    const HeardPieces heard = hearAll(workers, texts.size());
    ASSERT_EQ(heard.pieces.size(), 3u);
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
        // 2 * 22050 = 44100 bytes of samples per second, so for example 88200 data bytes give 2.0
        // seconds.
        EXPECT_NEAR(piece.seconds, static_cast<double>(wav.size() - 44) / (2 * 22050), 1e-9);
        EXPECT_GT(piece.seconds, 0.5);
    }
    // Forty sentences against five must give more than four times the speech.
    EXPECT_GT(heard.pieces[0].seconds, heard.pieces[2].seconds * 4);
    EXPECT_EQ(workers.Running(), 0);
    // The run's lock is its one file (the workers' own folders stay empty).
    for (const auto& entry : std::filesystem::recursive_directory_iterator(real.run().path()))
        if (!entry.is_directory()) EXPECT_EQ(entry.path().filename(), "run.lock") << entry.path();
}

TEST(SpeechWorkers, AnEngineThatCrashesOnAPieceFailsThatPieceAloneAndSaysWhy) {
    test::TempDir dir;
    test::RealServices real(dir);
    SpeechWorkers workers(real.processes, real.run());
    const std::vector<std::string> texts = {"before the crash. ", crashingText(),
                                            "after the crash. "};
    for (size_t k = 0; k < texts.size(); ++k) {
        workers.Start(1, static_cast<int>(k) + 1, texts[k], firstVoice(real),
                      real.run().path() + "/errors" + std::to_string(k));
    }
    const HeardPieces heard = hearAll(workers, texts.size());
    // The crashed piece reports signal 6 and quotes its text cut after 40 characters, with an
    // ellipsis.
    EXPECT_EQ(heard.pieces[1].failure,
              "the speech engine crashed (signal 6, Aborted) while speaking part 2: "
              "\"s's's's's's's's's's's's's's's's's's's's'\u2026\"");
    // A crashed piece yields no WAV bytes at all.
    EXPECT_TRUE(heard.wavs[1].empty());
    // The pieces before and after the crash still speak in full.
    for (size_t k : {0u, 2u}) {
        EXPECT_EQ(heard.pieces[k].failure, "") << k;
        EXPECT_GT(heard.pieces[k].seconds, 0.5) << k;
    }
}

TEST(SpeechWorkers, AHungEngineIsEndedAtItsTimeLimitAndNothingOfItStaysRunning) {
    test::TempDir dir;
    test::RealServices real(dir);
    // The script writes its own pid and then execs sleep, so that pid belongs to the sleeping
    // process the time limit must end.
    test::ScriptedWorker worker(dir, "echo $$ > '" + dir.file("pid") + "'; exec sleep 600");
    const auto seam = test::Override(SetSpeechTimeLimitForTesting, 1);
    SpeechWorkers workers(real.processes, real.run());
    workers.Start(1, 4, "words that never come", firstVoice(real), dir.file("errors"));
    const HeardPieces heard = hearAll(workers, 1);
    // The reason gives the one-second limit and part number 4 passed to Start.
    EXPECT_EQ(heard.pieces[0].failure,
              "the speech engine took longer than 1 seconds on part 4 and was ended: \"words "
              "that never come\"");
    // Gone, or dead and waiting for whoever reaps orphans; a kill takes a moment.
    const std::string stat = "/proc/" + test::ReadBytes(dir.file("pid")).substr(0, 12);
    auto alive = [&] {
        std::string text = test::ReadBytes(stat.substr(0, stat.find('\n')) + "/stat");
        // In /proc/<pid>/stat the state letter follows ") " after the command name, hence rfind of
        // ')' and the offset of 2; 'Z' marks a zombie, which counts as not alive, and a missing
        // file reads empty, which also counts as gone.
        const auto close = text.rfind(')');
        return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
    };
    // Polls up to 100 times 20 ms, two seconds in all, for the kill to take effect.
    for (int k = 0; k < 100 && alive(); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(alive());
}

TEST(SpeechWorkers, APieceSoundsTheSameWhateverWasSpokenBeforeItOrBesideIt) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::string text = numberedSentences(12);
    // Each call uses fresh workers, so only the earlier or neighbouring pieces differ between
    // runs.
    auto speak = [&](const std::vector<std::string>& before) {
        SpeechWorkers workers(real.processes, real.run());
        for (size_t k = 0; k < before.size(); ++k) {
            workers.Start(1, static_cast<int>(k) + 1, before[k], firstVoice(real),
                          dir.file("e" + std::to_string(k)));
            // The window reads the voice list while the speech runs.
            real.speech.RereadVoices();
        }
        workers.Start(1, static_cast<int>(before.size()) + 1, text, firstVoice(real),
                      dir.file("e"));
        // After sorting, the last WAV is the one for `text`.
        return hearAll(workers, before.size() + 1).wavs.back();
    };
    const std::string alone = speak({});
    ASSERT_GT(alone.size(), 44u);
    // Byte-for-byte equality: neither earlier texts nor a long neighbour change the piece's audio.
    EXPECT_EQ(speak({"Quite another text, spoken first.", numberedSentences(30)}), alone);
    // A neighbour that crashes the engine leaves the piece's audio unchanged too.
    EXPECT_EQ(speak({crashingText()}), alone);
}

TEST(SpeechWorkers, AWorkerThatCannotStartFailsItsPieceWithTheReason) {
    test::TempDir dir;
    test::RealServices real(dir);
    // Points the worker at a file that does not exist, so starting it fails.
    const auto seam = test::Override(SetSpeechWorkerForTesting, dir.file("no-such-worker"));
    SpeechWorkers workers(real.processes, real.run());
    workers.Start(2, 1, "text", firstVoice(real), dir.file("e"));
    const HeardPieces heard = hearAll(workers, 1);
    EXPECT_EQ(heard.pieces[0].failure,
              "the speech engine could not be started: quillon-speak: File not found");
}

TEST(SpeechWorkers, EachWayAWorkerEndsGivesItsOwnReason) {
    struct Case {
        ProcessEnd end;
        std::string reason;
    };
    // Builds a ProcessEnd from an exit code, a signal and optional error output.
    auto ended = [](int code, int signal, std::string output = "") {
        ProcessEnd end;
        end.exitCode = code;
        end.signal = signal;
        end.errorOutput = std::move(output);
        return end;
    };
    // A timeout with a 60-second limit and nothing else set.
    ProcessEnd late;
    late.timedOut = true;
    late.timeLimitSeconds = 60;
    // The expected reasons show the newline turned into a space and the quote cut after "good
    // deal", followed by an ellipsis.
    const std::string text = "first line\nsecond line and a good deal more text after it";
    // Exit 0 gives no reason. Exit 1 with error output quotes that output. Exit 2 with none names
    // the status. SIGSEGV is said to have crashed and SIGKILL to have ended the engine, and a
    // timeout gives the limit.
    const std::vector<Case> cases = {
        {ended(0, 0), ""},
        {ended(1, 0, "Speech engine error 1"),
         "the speech engine failed on part 3: Speech engine error 1"},
        {ended(2, 0), "the speech engine failed on part 3: quillon-speak exited with status 2"},
        {ended(139, SIGSEGV),
         "the speech engine crashed (signal 11, Segmentation fault) while speaking part 3: "
         "\"first line second line and a good deal\u2026\""},
        {ended(137, SIGKILL),
         "the speech engine was ended (signal 9, Killed) while speaking part 3: \"first line "
         "second line and a good deal\u2026\""},
        {late,
         "the speech engine took longer than 60 seconds on part 3 and was ended: \"first "
         "line second line and a good deal\u2026\""},
    };
    for (const Case& c : cases) EXPECT_EQ(SpeechFailure(c.end, 3, text), c.reason);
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
    // Its non-ASCII byte gives this text an encoding different from the two plain ones, so it gets
    // its own call.
    const std::string latin = dir.write("one/l.txt", std::string("caf\xe9 au lait"));
    const std::string b = dir.write("one/b.odt", "x");
    const std::string c = dir.write("one/c.docx", "x");
    const std::string otherB = dir.write("two/b.docx", "x");
    // Text files tell their encoding, other documents none; a document listed twice is read once.
    const std::vector<std::vector<std::string>> expected = {{a, sameName}, {latin}, {b, otherB, c}};
    // The trailing duplicate `a` is dropped, and same-named files from different folders share a
    // group.
    EXPECT_EQ(ConversionGroups({a, sameName, latin, b, otherB, c, a}), expected);

    // A long list goes in groups of a bounded number of documents, a small one
    // first, and of bytes.
    std::vector<std::string> many;
    // One document more than the first two groups can hold; paths cycle through 10 folders, so
    // many share a file name.
    for (size_t k = 0; k < kFirstReadAheadDocuments + kReadAheadDocuments + 1; ++k)
        many.push_back(dir.write(
            "many/" + std::to_string(k % 10) + "/d" + std::to_string(k / 10) + ".docx", "x"));
    const auto groups = ConversionGroups(many);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].size(), kFirstReadAheadDocuments);
    EXPECT_EQ(groups[1].size(), kReadAheadDocuments);
    // The one document left over forms the last group by itself.
    EXPECT_EQ(groups[2], std::vector<std::string>{many.back()});
    // Each big file is just over half the byte bound, so two together exceed it: big1 goes alone,
    // and big2 shares a group with the small one.
    const std::string big(kReadAheadBytes / 2 + 1, 'x');
    const std::string big1 = dir.write("big/1.docx", big);
    const std::string big2 = dir.write("big/2.docx", big);
    const std::string small = dir.write("big/3.docx", "x");
    EXPECT_EQ(ConversionGroups({big1, big2, small}),
              (std::vector<std::vector<std::string>>{{big1}, {big2, small}}));
}

// Counts the word processor's and the book reader's starts and lets every program run.
class CountingRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        if (test::IsWordStart(invocation)) ++wordStarts;
        // The same test as isReaderStart in the other file: the name as the program or among the
        // arguments.
        const auto reader = [](const std::string& arg) {
            return fs::path(arg).filename() == kBookReaderName;
        };
        if (reader(invocation.program) ||
            std::any_of(invocation.args.begin(), invocation.args.end(), reader))
            ++readerStarts;
        return real_.Start(invocation);
    }
    int wordStarts = 0;
    int readerStarts = 0;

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
    // A separate runner makes the ODT inputs, so these starts are not counted.
    PosixProcessRunner plain;
    // Its own profile folder under the test directory keeps this start apart from the converter's.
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
    host.place = OutputPlace::IntoFolder;
    host.folder = dir.file("out");
    // Two jobs let a group and speech run side by side.
    host.jobs = 2;
    std::vector<int> barAtReport;
    // Records the progress bar's file number each time a message is shown.
    real.dialogs.onMessage = [&](const ScriptedDialogs::Shown&) {
        barAtReport.push_back(host.CurrentFileNumber);
    };
    StartConversion(host, services);

    EXPECT_EQ(runner.wordStarts, 2);  // the group, then the bad document alone
    // The bad document's reports wait until the bar stands for it; "Done." ends.
    ASSERT_GE(barAtReport.size(), 2u);
    // The closing "Done." report is dropped; every other message must come while the bar stands at
    // 2, the bad document's row.
    barAtReport.pop_back();
    EXPECT_EQ(barAtReport, std::vector<int>(barAtReport.size(), 2));
    ASSERT_EQ(host.outputs.size(), 3u);
    EXPECT_EQ(host.outputs[0], dir.file("out/first.mp3"));
    // The bad document has no output, and its neighbours still convert.
    EXPECT_EQ(host.outputs[1], "");
    EXPECT_EQ(host.outputs[2], dir.file("out/second.mp3"));
    const std::string done = real.dialogs.messages().back();
    // The closing report lists the bad document with a reason, and not the first one.
    EXPECT_NE(done.find(bad + ": "), std::string::npos) << done;
    EXPECT_EQ(done.find(first + ": "), std::string::npos) << done;
}

TEST(ReadAhead, WordProcessorFilesReadTogetherHaveTheirChaptersFromOneReaderStart) {
    test::TempDir dir;
    test::RealServices real(dir);
    CountingRunner runner;
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    fs::create_directories(dir.file("in"));
    fs::create_directories(dir.file("out"));
    const std::string docx = dir.file("in/from-docx.docx");
    const std::string odt = dir.file("in/from-odt.odt");
    fs::copy_file(test::BookFixture("book.docx"), docx);
    fs::copy_file(test::BookFixture("book.odt"), odt);
    const std::string plain = dir.write("in/plain.txt", "Chapter One\nNo heading here.\n");
    test::RecordingHost host;
    host.rows = {docx, plain, odt};
    host.place = OutputPlace::IntoFolder;
    host.folder = dir.file("out");
    host.jobs = 2;
    StartConversion(host, services);

    EXPECT_EQ(runner.wordStarts, 2);  // the two files in one call; a plain text reads alone
    EXPECT_EQ(runner.readerStarts, 2)
        << "the two files' words in one start after their call, the plain text's alone";
    ASSERT_EQ(host.outputs.size(), 3u);
    for (const size_t k : {0u, 2u}) {
        const auto chapters = test::ReadChapters(host.outputs[k]);
        // Each fixture book has three chapters; the first and last titles are checked.
        ASSERT_EQ(chapters.size(), 3u) << host.rows[k];
        EXPECT_EQ(chapters[0].title, "Chapter One");
        EXPECT_EQ(chapters[2].title, "Chapter Three");
    }
    // A plain text gives an MP3 with no chapters, even though it contains a "Chapter One" line.
    EXPECT_TRUE(test::ReadChapters(host.outputs[1]).empty());
}

// When the first MP3 of a batch came, counted from its start.
class FirstMp3Clock : public BatchProgress {
  public:
    // The clock starts when it is made, just before RunBatch.
    FirstMp3Clock() : started_(std::chrono::steady_clock::now()) {}
    void DocumentFinished(size_t, const DocumentOutcome& outcome) override {
        // `first` is set only once, at the first converted document.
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
        // Takes the first `count` documents of the 300, in folder order.
        request.documents.assign(documents.begin(), documents.begin() + static_cast<long>(count));
        request.settings.place = OutputPlace::IntoFolder;
        request.settings.folder = out;
        FirstMp3Clock clock;
        request.progress = &clock;
        RunBatch(request, services);
        EXPECT_EQ(clock.converted, static_cast<int>(count));
        EXPECT_TRUE(clock.first.has_value());
        // If no MP3 came, one hour stands in, which fails the timing check instead of throwing.
        return Run{clock.first.value_or(std::chrono::hours(1)), runner.wordStarts};
    };
    convert(2);  // the word processor's first start is behind both
    const Run few = convert(30);
    const Run many = convert(300);
    // One call per group of documents, whatever their names: a small one, then
    // groups of kReadAheadDocuments.
    const auto calls = [](size_t count) {
        // One call for the first group, plus the rest of the documents divided by
        // kReadAheadDocuments and rounded up.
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
