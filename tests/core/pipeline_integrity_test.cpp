// A document counts as converted only when its whole MP3 is in place: runs that
// share nothing, exit statuses read, MP3s checked and renamed into place, stops
// that leave nothing behind, and true reasons.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "app/start_conversion.h"
#include "audio/frames.h"
#include "audio/output_file.h"
#include "conversion/batch_report.h"
#include "conversion/speak.h"
#include "core/encoder_protocol.h"
#include "core/path_names.h"
#include "documents/input_check.h"
#include "pipeline_support.h"
#include "support/seams.h"
#include "system/posix_process.h"
#include "system/programs.h"

namespace quillon {
namespace {

using test::NamesIn;

namespace fs = std::filesystem;

// Starts the invocation with a fresh runner and polls every 20 ms until it has ended. The exit
// status is ignored and there is no time limit, so a program that never ends blocks the test.
void runToEnd(const Invocation& invocation) {
    PosixProcessRunner runner;
    auto process = runner.Start(invocation);
    while (!process->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

// A document made by the word processor itself from a text file.
std::string MakeDocument(const test::TempDir& dir, const std::string& name,
                         const std::string& text) {
    // For "empty.docx" the stem is "empty" and the format is "docx": the text goes to
    // src/empty.txt, and the word processor converts it into docs/empty.docx.
    const std::string stem = RemoveExtension(name);
    const std::string source = dir.write("src/" + stem + ".txt", text);
    const std::string format = name.substr(name.rfind('.') + 1);
    Invocation make;
    make.program = "soffice";
    // A user profile inside the test folder keeps this headless run apart from any other profile
    // of the word processor.
    make.args = {"--headless",
                 "--norestore",
                 "-env:UserInstallation=file://" + dir.str() + "/make-profile",
                 "--convert-to",
                 format,
                 "--outdir",
                 dir.str() + "/docs",
                 source};
    runToEnd(make);
    // Returns the path where the converted document is expected; nothing here checks that it was
    // made.
    return dir.str() + "/docs/" + name;
}

std::string Lines(int count) {
    std::string text;
    for (int k = 0; k < count; ++k) text += "Line " + std::to_string(k) + " of the words.\n";
    return text;
}

// A word processor that "extracts" a fixed text from any document.
class FixedTextWord : public WordProcessor {
  public:
    explicit FixedTextWord(std::string text) : text_(std::move(text)) {}
    // Open ignores the path and the run, and SaveAs ignores the format and writes the fixed text.
    // So every document "extracts" to the same text, and only the later stages (speech, encoding,
    // output) are really tested.
    std::unique_ptr<WordApplication> CreateApplication() override {
        struct Doc : WordDocument {
            explicit Doc(std::string t) : text(std::move(t)) {}
            void SaveAs(const std::string& path, int) override { std::ofstream(path) << text; }
            void Close() override {}
            std::string text;
        };
        struct App : WordApplication {
            explicit App(std::string t) : text(std::move(t)) {}
            std::unique_ptr<WordDocument> Open(const std::string&, const WordRun&) override {
                return std::make_unique<Doc>(text);
            }
            void Quit() override {}
            std::string text;
        };
        return std::make_unique<App>(text_);
    }

  private:
    std::string text_;
};

// A process that has already ended with a given status or signal.
class EndedProcess : public RunningProcess {
  public:
    EndedProcess(int code, int signal) : code_(code), signal_(signal) {}
    bool Finished() override { return true; }
    // A signal is reported the way shells report it: signal 9 gives 128 + 9 = 137, and a plain
    // exit gives its code.
    int ExitCode() override { return signal_ != 0 ? 128 + signal_ : code_; }
    int TermSignal() override { return signal_; }

  private:
    int code_;
    int signal_;
};

// The real programs, except that one of them fails as told: faked, or really
// killed right after its start.
class FailingRunner : public ProcessRunner {
  public:
    FailingRunner(std::string program, int code, int signal, bool realKill = false)
        : program_(std::move(program)), code_(code), signal_(signal), realKill_(realKill) {}
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        // Programs are matched by file name, so a full path and a bare name both match. Every
        // other program goes to the real runner.
        if (fs::path(invocation.program).filename() != program_) return real_.Start(invocation);
        // The faked case starts no process at all and hands back one that has already ended with
        // the given code or signal.
        if (!realKill_) return std::make_unique<EndedProcess>(code_, signal_);
        // The real-kill case starts the program and kills it at once, so the pipeline sees a real
        // process ended by a signal.
        auto process = real_.Start(invocation);
        process->Kill();
        return process;
    }

  private:
    std::string program_;
    int code_;
    int signal_;
    bool realKill_;
    PosixProcessRunner real_;
};

// Finds quillon-convert from the test binary's own path. For /b/tests/t it gives
// /b/src/quillon-convert, and it gives an empty string if the link cannot be read.
std::string ConverterProgram() {
    char exe[4096] = {0};
    // readlink does not end its result with a NUL. The zeroed buffer and the size minus one leave
    // a terminator in place.
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return "";
    return (fs::path(exe).parent_path().parent_path() / "src/quillon-convert").string();
}

// quillon-convert with its standard output and error kept in the test's folder.
struct Converter {
    // The process starts in the constructor, so two Converters made one after the other run at the
    // same time. Its output and error go to <name>.out and <name>.err in the test folder.
    Converter(const test::TempDir& dir, const std::string& name, std::vector<std::string> args)
        : out(dir.file(name + ".out")), err(dir.file(name + ".err")) {
        Invocation invocation;
        invocation.program = ConverterProgram();
        invocation.args = std::move(args);
        invocation.stdoutPath = out;
        invocation.stderrPath = err;
        process = runner.Start(invocation);
    }
    // Polls every 50 ms with no time limit and returns the runner's exit code.
    int wait() {
        while (!process->Finished()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return process->ExitCode();
    }
    PosixProcessRunner runner;
    std::unique_ptr<RunningProcess> process;
    std::string out;
    std::string err;
};

TEST(RunFolder, IsPrivateLockedAndGoneAtTheEndAndADeadRunsFolderIsSweptButALiveOneIsNot) {
    test::TempDir dir;
    test::RealServices real(dir);
    // Run folders are made directly inside this temporary folder, which the test seeds with three
    // planted entries.
    const std::string temp = TempFolder();
    // A run that was killed: its lock is free.
    fs::create_directories(temp + "/run-dead01");
    std::ofstream(temp + "/run-dead01/run.lock");
    std::ofstream(temp + "/run-dead01/output.txt") << "left behind";
    // A run that lives in another program: its lock is held.
    fs::create_directories(temp + "/run-live01");
    // This descriptor keeps an exclusive lock on the file until the end of the test, standing in
    // for a run still alive elsewhere.
    const int held = ::open((temp + "/run-live01/run.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // A link named like a run folder is never followed.
    fs::create_directories(dir.file("elsewhere"));
    std::ofstream(dir.file("elsewhere/keep.txt")) << "keep";
    // The link's name looks like a run folder. The check on keep.txt afterwards shows that neither
    // the sweep nor the removal went through the link.
    fs::create_directory_symlink(dir.file("elsewhere"), temp + "/run-link01");

    std::string made;
    {
        // The constructor sweeps and creates; the block's end destroys it, after which its folder
        // must be gone.
        RunFolder run;
        made = run.path();
        // rfind with position 0 is a starts-with test on the prefix temp + "/run-".
        EXPECT_EQ(made.rfind(temp + "/run-", 0), 0u) << made;
        EXPECT_EQ(run.File("output.txt"), made + "/output.txt");
        // After masking, only owner read, write and search may remain, which is mode 0700.
        EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
        // A second open of the lock file gets its own open file description. A non-blocking
        // exclusive flock on it fails while the RunFolder holds its lock.
        const int probe = ::open((made + "/run.lock").c_str(), O_RDONLY);
        EXPECT_NE(::flock(probe, LOCK_EX | LOCK_NB), 0);  // locked while it lives
        ::close(probe);
        EXPECT_FALSE(fs::exists(temp + "/run-dead01"));
        EXPECT_TRUE(fs::exists(temp + "/run-live01"));
    }
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(test::ReadBytes(dir.file("elsewhere/keep.txt")), "keep");
    ::close(held);
}

TEST(Mp3Check, AcceptsTheEncodersWholeOutputAndTellsACutOrPaddedFileOrAWrongLength) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    const std::string text = dir.write("a.txt", "A short sentence to measure.");
    // A result that compares equal to "" means success; elsewhere the same result type gives its
    // reason through why().
    EXPECT_EQ(SpeakIntoWavOrAloud(text, dir.file("a.wav"), test::ChoiceOf(host), real.services,
                                  real.run(), real.stop),
              "");
    const double speech = WavSeconds(dir.file("a.wav"));
    // More than half a second of speech makes sure the WAV holds real audio before it is encoded.
    ASSERT_GT(speech, 0.5);
    runToEnd(
        Invocation{"lame", {"--quiet", "-h", dir.file("a.wav"), dir.file("a.mp3")}, "", -1, ""});
    const std::string whole = test::ReadBytes(dir.file("a.mp3"));
    // The encoder's untouched output passes for the measured speech length. In the later cases the
    // third argument grows with the number of whole outputs joined in one file.
    EXPECT_EQ(CheckMp3(dir.file("a.mp3"), speech, 1), "");

    // Dropping the last 50 bytes leaves the final frame incomplete, which is reported as a cut
    // frame rather than as a wrong length.
    dir.write("cut.mp3", whole.substr(0, whole.size() - 50));
    EXPECT_EQ(CheckMp3(dir.file("cut.mp3"), speech, 1),
              "the MP3 is damaged: its last frame is cut short");
    // Bytes after the last frame that are not a frame header give a reason naming the byte offset
    // where the walk stopped.
    dir.write("junk.mp3", whole + "some junk at the end");
    EXPECT_NE(CheckMp3(dir.file("junk.mp3"), speech, 1).why().find("no MPEG audio frame at byte"),
              std::string::npos);
    // Two copies of the frames against the speech of one copy is too long. The same file passes
    // once the length and the count are both doubled.
    dir.write("twice.mp3", whole + whole);
    EXPECT_NE(CheckMp3(dir.file("twice.mp3"), speech, 1).why().find("but the speech lasts"),
              std::string::npos);
    EXPECT_EQ(CheckMp3(dir.file("twice.mp3"), 2 * speech, 2), "");
    // Whole frames that are shorter than the speech: half of it, or just short of it.
    EXPECT_NE(CheckMp3(dir.file("a.mp3"), 2 * speech, 1).why().find("but the speech lasts"),
              std::string::npos);
    // The sum of the frame lengths passes exactly, and 10 ms more than that already fails, so a
    // short file gets no slack of that size.
    const double frames = WalkMp3Frames(dir.file("a.mp3")).seconds;
    EXPECT_EQ(CheckMp3(dir.file("a.mp3"), frames, 1), "");
    EXPECT_NE(CheckMp3(dir.file("a.mp3"), frames + 0.01, 1).why().find("but the speech lasts"),
              std::string::npos);
    dir.write("empty.mp3", "");
    // A file with no bytes is damaged even when zero seconds of speech are expected.
    EXPECT_EQ(CheckMp3(dir.file("empty.mp3"), 0, 1), "the MP3 is damaged: it holds no audio");

    // Longer than the block the walk reads at a time: frames across its borders.
    std::string many;
    int copies = 0;
    // Whole copies are appended until the file reaches 300 KiB; copies counts them, so the
    // expected length and count scale with it.
    for (; many.size() < 300 * 1024; ++copies) many += whole;
    dir.write("many.mp3", many);
    EXPECT_EQ(CheckMp3(dir.file("many.mp3"), copies * speech, copies), "");
    dir.write("many-cut.mp3", many.substr(0, many.size() - 50));
    EXPECT_EQ(CheckMp3(dir.file("many-cut.mp3"), copies * speech, copies),
              "the MP3 is damaged: its last frame is cut short");
    // The cut at 200 KiB + 3 bytes is followed by junk and then a whole run of copies. The bad
    // bytes sit past the first 200 KiB, and the reason must still name the frame-less byte.
    dir.write("many-junk.mp3", many.substr(0, 200 * 1024 + 3) + "junk" + many);
    EXPECT_NE(CheckMp3(dir.file("many-junk.mp3"), 2 * copies * speech, 2 * copies)
                  .why()
                  .find("no MPEG audio frame at byte"),
              std::string::npos);
}

TEST(Batch, AFailingOrKilledEncoderGivesNoMp3KeepsTheEarlierFileAndSaysWhy) {
    struct Case {
        int code;
        int signal;
        bool realKill;
        std::string reason;
    };
    // A faked exit with status 1, a faked signal 9, and a real kill must each yield the matching
    // reason text. The two signal cases give the same words.
    const std::vector<Case> cases = {
        {1, 0, false, "quillon-encode exited with status 1"},
        {0, 9, false, "quillon-encode was killed by signal 9 (Killed)"},
        {0, 0, true, "quillon-encode was killed by signal 9 (Killed)"},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        test::RealServices real(dir);
        FixedTextWord word("Hello there.\n");
        // Only the encoder worker fails; the speech engine and every other program run for real.
        FailingRunner runner(kEncoderWorkerName, c.code, c.signal, c.realKill);
        Services services{real.dialogs, real.settings, real.speech, word, runner};
        const std::string doc = dir.write("in/a.txt", "x");
        fs::create_directories(dir.file("out"));
        // The earlier MP3 at the output path must come through byte for byte. A failed encoding
        // must neither overwrite it nor leave a second file beside it.
        const std::string earlier = dir.write("out/a.mp3", "an earlier MP3");
        test::RecordingHost host;
        host.ConvertInto(doc, dir.file("out"));
        StartConversion(host, services);
        EXPECT_EQ(test::ReadBytes(earlier), "an earlier MP3") << c.reason;
        EXPECT_EQ(NamesIn(dir.file("out")), (std::vector<std::string>{"a.mp3"})) << c.reason;
        // One row and one empty output: the document produced no MP3.
        EXPECT_EQ(host.outputs, (std::vector<std::string>{""}));
        // The final dialog is the message DoneMessage builds from this document, its reason and
        // the count 1.
        EXPECT_EQ(real.dialogs.messages().back(), DoneMessage({{doc, c.reason}}, 1));
    }
}

TEST(Batch, ALinkPlantedAtTheOutputPathIsReplacedAndItsTargetLeftAlone) {
    test::TempDir dir;
    test::RealServices real(dir);
    FixedTextWord word("Hello there.\n");
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    const std::string doc = dir.write("in/a.txt", "x");
    const std::string victim = dir.write("victim.txt", "someone else's file");
    fs::create_directories(dir.file("out"));
    // The output path is a link to a file outside the output folder before the conversion starts.
    fs::create_symlink(victim, dir.file("out/a.mp3"));
    test::RecordingHost host;
    host.ConvertInto(doc, dir.file("out"));
    StartConversion(host, services);
    // The link's target is unchanged and the path is no longer a link, so the MP3 was not written
    // through it.
    EXPECT_EQ(test::ReadBytes(victim), "someone else's file");
    EXPECT_FALSE(fs::is_symlink(dir.file("out/a.mp3")));
    // Only checks that the reason does not say "damaged": the file is a whole MP3, whatever its
    // length against the 0.1 seconds given.
    EXPECT_EQ(CheckMp3(dir.file("out/a.mp3"), 0.1, 1).why().find("damaged"), std::string::npos);
    EXPECT_EQ(NamesIn(dir.file("out")), (std::vector<std::string>{"a.mp3"}));
    // Only "Done." is shown, so the conversion counted as a success.
    EXPECT_EQ(real.dialogs.messages(), (std::vector<std::string>{"Done."}));
}

TEST(Batch, TwoDocumentsWithOneNameGiveTwoMp3sAndTheSameNamesOnEveryRun) {
    test::TempDir dir;
    test::RealServices real(dir);
    FixedTextWord word("Hello there.\n");
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    const std::vector<std::string> docs = {dir.write("a/report.txt", "x"),
                                           dir.write("b/report.txt", "x"),
                                           dir.write("a/report.doc", "x")};
    fs::create_directories(dir.file("out"));
    // Rows are named in order: the first report.mp3, then "report (2).mp3" and "report (3).mp3".
    // Both a second folder and a second extension count as the same name.
    const std::vector<std::string> expected = {
        dir.file("out/report.mp3"), dir.file("out/report (2).mp3"), dir.file("out/report (3).mp3")};
    // The second run must give the same three names. The files from the first run are replaced
    // rather than pushing the new ones to (4), (5) and (6).
    for (int run = 0; run < 2; ++run) {
        test::RecordingHost host;
        host.rows = docs;
        host.place = OutputPlace::IntoFolder;
        host.folder = dir.file("out");
        StartConversion(host, services);
        EXPECT_EQ(host.outputs, expected);
        // The expected list is in byte order: the space in "report (2)" sorts before the dot in
        // "report.mp3".
        EXPECT_EQ(NamesIn(dir.file("out")),
                  (std::vector<std::string>{"report (2).mp3", "report (3).mp3", "report.mp3"}));
    }
}

TEST(Batch, AMissingOutputFolderAndATextWithNothingToSpeakAreToldBeforeAnyMp3) {
    test::TempDir dir;
    test::RealServices real(dir);
    // The fixed text holds only symbols and punctuation, which the pipeline reports as having
    // nothing to speak.
    FixedTextWord word("%%% *** ---\n\n...\n");
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    const std::string symbols = dir.write("in/symbols.txt", "x");
    // The second document's folder does not exist, so its MP3, which goes beside it, has nowhere
    // to go.
    const std::string gone = dir.file("gone/a.txt");
    test::RecordingHost host;
    host.rows = {symbols, gone};
    StartConversion(host, services);  // beside each document
    EXPECT_EQ(NamesIn(dir.file("in")), (std::vector<std::string>{"symbols.txt"}));
    // Both failures appear in the closing message in row order, with the count 2, and no MP3 was
    // left beside symbols.txt.
    EXPECT_EQ(real.dialogs.messages().back(),
              DoneMessage({{symbols, "no speakable text"},
                           {gone, "the output folder " + dir.file("gone") +
                                      " cannot be used: No such file or directory"}},
                          2));
}

// Asks for a stop when the batch reaches a given document, as a "Stop" button would.
class StoppingHost : public test::RecordingHost {
  public:
    explicit StoppingHost(int stopAt) : stopAt_(stopAt) {}
    // The request is made as document number stopAt begins. The test stops at 2 and then finds
    // only a.mp3, so the first document completes before the stop.
    void DocumentStarting(int number) override {
        if (number == stopAt_) stop.Request();
    }

  private:
    int stopAt_;
};

// Passes every program to the real runner and asks for a stop once the encoder runs.
class StopAtEncoderRunner : public ProcessRunner {
  public:
    explicit StopAtEncoderRunner(StopSignal& stop) : stop_(stop) {}
    // The process is started before the stop is requested, so the encoder is already running when
    // the stop arrives. A "--version" query of the encoder does not count.
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        auto process = real_.Start(invocation);
        if (fs::path(invocation.program).filename() == kEncoderWorkerName &&
            invocation.args.front() != "--version")
            stop_.Request();
        return process;
    }

  private:
    StopSignal& stop_;
    PosixProcessRunner real_;
};

TEST(Batch, AStopRequestEndsTheBatchKeepsFinishedMp3sAndLeavesNoPartOfTheCurrentOne) {
    test::TempDir dir;
    test::RealServices real(dir);
    FixedTextWord word("Hello there.\n");
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    const std::vector<std::string> docs = {dir.write("in/a.txt", "x"), dir.write("in/b.txt", "x"),
                                           dir.write("in/c.txt", "x")};
    // Stops as the second of the three documents starts.
    StoppingHost host(2);
    host.rows = docs;
    StartConversion(host, services);
    // A stopped batch shows no closing message at all.
    EXPECT_TRUE(real.dialogs.messages().empty());  // no "Done." after a stop
    // After the stop the host is back at rest: not running, the request cleared, and the label
    // showing "Progress Bar" again.
    EXPECT_FALSE(host.running);
    EXPECT_FALSE(host.stop.Requested());
    EXPECT_EQ(host.text, "Progress Bar");
    EXPECT_EQ(NamesIn(dir.file("in")),
              (std::vector<std::string>{"a.mp3", "a.txt", "b.txt", "c.txt"}));
    // No run folder is left behind in the temporary folder.
    for (const auto& name : NamesIn(TempFolder())) EXPECT_NE(name.rfind("run-", 0), 0u) << name;

    // Stopped while the encoder runs: its group ends and the earlier MP3 stays.
    ScriptedDialogs quiet;
    test::RecordingHost second;
    StopAtEncoderRunner runner(second.stop);
    Services stopping{quiet, real.settings, real.speech, word, runner};
    const std::string earlier = dir.write("in/b.mp3", "an earlier MP3");
    second.rows = {docs[1]};
    StartConversion(second, stopping);
    EXPECT_TRUE(quiet.messages().empty());
    EXPECT_EQ(test::ReadBytes(earlier), "an earlier MP3");
    // The only b.mp3 is the earlier file just read above; no part of the stopped encoding remains.
    EXPECT_EQ(NamesIn(dir.file("in")),
              (std::vector<std::string>{"a.mp3", "a.txt", "b.mp3", "b.txt", "c.txt"}));
    // The stop request is cleared once this batch ends too.
    EXPECT_FALSE(second.stop.Requested());
}

// The word processor's program replaced by one that never ends.
class HangingWordRunner : public ProcessRunner {
  public:
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        Invocation hang;
        hang.program = "sleep";
        hang.args = {"600"};
        // Any start that test::IsWordStart recognizes as the word processor becomes "sleep 600";
        // everything else runs as asked.
        return real_.Start(test::IsWordStart(invocation) ? hang : invocation);
    }

  private:
    PosixProcessRunner real_;
};

TEST(Batch, AWordProcessorPastItsTimeLimitIsEndedAndTheReasonSaysSo) {
    test::TempDir dir;
    test::RealServices real(dir);
    HangingWordRunner runner;
    // The real word processor wrapper drives the hanging runner, so the time limit is enforced by
    // the production code.
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    const std::string zip = dir.write("in/a.doc", "plain text that the word processor would read");
    // Brings the word processor's time limit down to one second for this test.
    const auto seam = test::Override(SetWordTimeLimitForTesting, 1);
    test::RecordingHost host;
    host.rows = {zip};
    StartConversion(host, services);
    // The reason reports the limit in seconds and that the program was ended.
    EXPECT_EQ(real.dialogs.messages().back(),
              DoneMessage({{zip,
                            "The word processor took longer than 1 seconds on the document "
                            "and was ended"}},
                          1));
    // Nothing but the input document is left in its folder.
    EXPECT_EQ(NamesIn(dir.file("in")), (std::vector<std::string>{"a.doc"}));
}

TEST(Batch, EveryFailureNamesItsCause) {
    test::TempDir dir;
    test::RealServices real(dir);
    FixedTextWord word("Hello there.\n");
    const std::string doc = dir.write("in/a.txt", "x");
    // Converts the one document beside itself, checks that no file was left next to it, and
    // returns the latest dialog message. All calls share real.dialogs, so back() is this call's
    // message.
    auto runOne = [&](Services& services) {
        test::RecordingHost host;
        host.rows = {doc};
        StartConversion(host, services);
        EXPECT_EQ(NamesIn(dir.file("in")), (std::vector<std::string>{"a.txt"}));
        return real.dialogs.messages().back();
    };
    Services plain{real.dialogs, real.settings, real.speech, word, real.processes};

    // Nothing on the program path: the join's program is the first one needed there.
    const std::string path = std::getenv("PATH");
    fs::create_directories(dir.file("empty-bin"));
    ::setenv("PATH", dir.file("empty-bin").c_str(), 1);
    const std::string noJoin = runOne(plain);
    ::setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(noJoin, DoneMessage({{doc, "cat could not be started: File not found"}}, 1));

    // The converter's own encoder missing beside its other programs.
    fs::create_directories(dir.file("programs"));
    // The programs folder holds only the keeper, linked from the package, so the encoder is the
    // program that cannot be found.
    fs::create_symlink(PackageProgram(kProcessKeeperName), dir.file("programs/quillon-keeper"));
    SetOwnProgramsFolderForTesting(dir.file("programs"));
    const std::string noEncoder = runOne(plain);
    // The programs folder is set back to the converter's own folder before the next case.
    SetOwnProgramsFolderForTesting(fs::path(ConverterProgram()).parent_path().string());
    EXPECT_EQ(noEncoder,
              DoneMessage({{doc, "quillon-encode could not be started: File not found"}}, 1));

    // A speech engine that fails.
    {
        // The expected reason carries the script's error line and names part 1. The braces keep
        // the worker to this case alone.
        test::ScriptedWorker failing(dir, "echo 'Speech engine error 1' >&2; exit 1");
        EXPECT_EQ(
            runOne(plain),
            DoneMessage({{doc, "the speech engine failed on part 1: Speech engine error 1"}}, 1));
    }

    // A temporary folder that is not there.
    ::setenv("TEMP", dir.file("no-temp").c_str(), 1);
    EXPECT_EQ(
        runOne(plain),
        DoneMessage({{doc, "Cannot make the temporary folder " + dir.file("no-temp") + "/quillon-" +
                               std::to_string(::getuid()) + ": No such file or directory"}},
                    1));
}

TEST(InputCheck, RefusesContentThatCannotBeTheFormatItsNameSays) {
    test::TempDir dir;
    std::string random;
    // 3000 fixed bytes from a simple formula, the same on every run, used as content that matches
    // no format.
    for (int k = 0; k < 3000; ++k) random += static_cast<char>((k * 7919 + 13) % 256);
    // The byte count is given because the literal holds NUL bytes, which would end a C string
    // early.
    const std::string riff = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(40, '\0');
    const std::string ole = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + std::string(600, '\0');
    // A ZIP whose first entry, "mimetype", says EPUB, and its end record.
    const std::string epubHead = std::string("PK\x03\x04", 4) + std::string(22, '\0') +
                                 std::string("\x08\0\0\0", 4) + "mimetypeapplication/epub+zip";
    // 4 signature bytes and 18 zero bytes, a 22-byte record appended after the books' content.
    const std::string end = std::string("PK\x05\x06", 4) + std::string(18, '\0');
    // Each pair holds a written file and its expected reason, where "" means accepted. Content,
    // not the extension, decides: WAV bytes named .doc are "not a document", while RTF and HTML
    // named .doc pass.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.write("noise.docx", random), "not a valid .docx document"},
        {dir.write("noise.odt", random), "not a valid .odt document"},
        {dir.write("cut.docx", std::string("PK\x03\x04", 4) + "nonsense"),
         "not a valid .docx document"},
        {dir.write("noise.doc", random), "not a valid .doc document"},
        {dir.write("noise.rtf", random), "not a valid .rtf document"},
        {dir.write("sound.wav", riff), "not a document"},
        {dir.write("sound.doc", riff), "not a document"},
        {dir.write("picture.png", "\x89PNG\r\n\x1a\n" + random), "not a document"},
        {dir.write("program",
                   "\x7f"
                   "ELF" +
                       random),
         "not a document"},
        {dir.write("archive.gz", "\x1f\x8b" + random), "not a document"},
        {dir.write("word.doc", ole), ""},
        {dir.write("rich.doc", "{\\rtf1 hello}"), ""},
        {dir.write("rich.rtf", "{\\rtf1 hello}"), ""},
        {dir.write("page.doc", "<html><body>hello</body></html>"), ""},
        {dir.write("plain.txt", "hello"), ""},
        {dir.write("book.epub", epubHead + random + end), ""},
        {dir.write("noise.epub", random), "not a valid .epub book"},
        {dir.write("office.epub", std::string("PK\x03\x04", 4) + "[Content_Types].xml" + end),
         "not a valid .epub book"},
        {dir.write("cut.epub", epubHead + random), "not a valid .epub book"},
        {dir.write("book.pdf", "%PDF-1.7\n" + random), ""},
        {dir.write("noise.pdf", random), "not a valid .pdf document"},
        {dir.write("page.pdf", "<html>%PDF-</html>"), "not a valid .pdf document"},
        // Named otherwise, a book is still one.
        {dir.write("book.bin", epubHead + random + end), ""},
        {dir.write("book", "%PDF-1.4\n" + random), ""},
    };
    // The path is streamed on failure so the failing case can be told apart.
    for (const auto& [path, reason] : cases) {
        EXPECT_EQ(CheckDocumentContent(path), reason) << path;
    }
    // A file that cannot be opened gives the system's error text in its reason.
    EXPECT_EQ(CheckDocumentContent(dir.file("missing.docx")),
              "it cannot be read: No such file or directory");
}

TEST(QuillonConvert, ACorruptAnEmptyAndASoundFileEachGiveTheirReasonAndNoMp3) {
    test::TempDir dir;
    // A real document made by the word processor from empty text, so it opens correctly but holds
    // nothing to speak.
    const std::string empty = MakeDocument(dir, "empty.docx", "");
    const std::string corrupt = dir.write("docs/corrupt.docx", std::string("PK\x03\x04", 4) + "xx");
    const std::string riff = std::string("RIFF\x24\0\0\0WAVEfmt ", 16) + std::string(4000, '\0');
    const std::string wav = dir.write("docs/sound.wav", riff);
    fs::create_directories(dir.file("out"));
    test::RealServices real(dir);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    Converter run(dir, "run", {"--out", dir.file("out"), corrupt, empty, wav});
    // Exit status 1 when documents fail, with nothing on standard output.
    EXPECT_EQ(run.wait(), 1);
    EXPECT_EQ(test::ReadBytes(run.out), "");
    const std::string err = test::ReadBytes(run.err);
    // Each failure appears on standard error as one line, "no MP3 for <path>: <reason>".
    EXPECT_NE(err.find("no MP3 for " + corrupt + ": not a valid .docx document\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("no MP3 for " + empty + ": no speakable text\n"), std::string::npos) << err;
    EXPECT_NE(err.find("no MP3 for " + wav + ": not a document\n"), std::string::npos) << err;
    EXPECT_TRUE(NamesIn(dir.file("out")).empty());
}

// The MP3 of one document as quillon-convert makes it into a folder of its own.
std::string ConvertAlone(const test::TempDir& dir, const std::string& doc,
                         const std::string& name) {
    // Converts at rate -10 into a folder named after the run. For docs/first.txt into alone1 it
    // reads back alone1/first.mp3.
    fs::create_directories(dir.file(name));
    Converter run(dir, name, {"--rate", "-10", "--out", dir.file(name), doc});
    EXPECT_EQ(run.wait(), 0) << test::ReadBytes(run.err);
    return test::ReadBytes(dir.file(name) + "/" + RemoveExtension(FileNameOf(doc)) + ".mp3");
}

TEST(QuillonConvert, TwoConversionsAtOnceInOneTemporaryFolderGiveTheMp3sTheyGiveAlone) {
    test::TempDir dir;
    // Two chunks each at the slowest rate: the runs' chunk files would share names.
    std::string firstText, secondText;
    for (int k = 0; k < 52; ++k) firstText += "Part " + std::to_string(k) + ".\n";
    for (int k = 0; k < 51; ++k) secondText += "Piece " + std::to_string(k) + ".\n";
    const std::string first = dir.write("docs/first.txt", firstText);
    const std::string second = dir.write("docs/second.txt", secondText);
    test::RealServices real(dir);
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    // Each document is first converted alone to get the reference bytes.
    const std::string firstAlone = ConvertAlone(dir, first, "alone1");
    const std::string secondAlone = ConvertAlone(dir, second, "alone2");
    // More than 1000 bytes makes sure the references hold real audio, so the byte comparisons
    // below mean something.
    ASSERT_GT(firstAlone.size(), 1000u);
    ASSERT_GT(secondAlone.size(), 1000u);

    fs::create_directories(dir.file("both1"));
    fs::create_directories(dir.file("both2"));
    // Both converters start here and run at once, sharing one temporary folder.
    Converter a(dir, "both1", {"--rate", "-10", "--out", dir.file("both1"), first});
    Converter b(dir, "both2", {"--rate", "-10", "--out", dir.file("both2"), second});
    EXPECT_EQ(a.wait(), 0) << test::ReadBytes(a.err);
    EXPECT_EQ(b.wait(), 0) << test::ReadBytes(b.err);
    // Byte-for-byte equal to the MP3s made alone, so neither run read or wrote the other's files.
    EXPECT_TRUE(test::ReadBytes(dir.file("both1/first.mp3")) == firstAlone);
    EXPECT_TRUE(test::ReadBytes(dir.file("both2/second.mp3")) == secondAlone);
    for (const auto& name : NamesIn(TempFolder())) EXPECT_NE(name.rfind("run-", 0), 0u) << name;
}

// Processes whose parent is this test process.
std::vector<pid_t> ChildrenOfThisProcess() {
    std::vector<pid_t> children;
    // Only numeric /proc entries are processes. An entry that vanishes mid-scan gives an empty
    // line and is skipped at the ')' check.
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The name in parentheses may itself hold spaces or ')', so the state and parent pid are
        // read after the last ')'. Processes already ended but not yet reaped are counted too.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid) == 2 &&
            ppid == ::getpid()) {
            children.push_back(std::stoi(name));
        }
    }
    return children;
}

// The process that runs `program` (not one that only names it, as the keeper
// that started it does) with `argument` on its command line; 0 when none does.
pid_t ProcessWithArgument(const std::string& argument, const std::string& program) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // cmdline holds the arguments separated by NUL bytes, and its first field is the program
        // that runs.
        const std::string cmdline = test::ReadBytes((entry.path() / "cmdline").string());
        const std::string runs = cmdline.substr(0, cmdline.find('\0'));
        // The argument may appear anywhere in the command line; the first match in /proc order is
        // returned.
        if (fs::path(runs).filename() == program && cmdline.find(argument) != std::string::npos) {
            return std::stoi(name);
        }
    }
    return 0;
}

TEST(QuillonConvert, ASignalMidDocumentEndsEveryChildAndLeavesNoPartialFile) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        test::TempDir dir;
        const std::string doc = dir.write("docs/long.txt", Lines(300));
        fs::create_directories(dir.file("out"));
        const std::string earlier = dir.write("out/long.mp3", "an earlier MP3");
        test::RealServices real(dir);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        // Orphans of the converter come to this process, so none can hide.
        ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
        {
            Converter run(dir, "run", {"--rate", "-10", "--out", dir.file("out"), doc});
            // Mid-document: once the new MP3's file is there, the programs are at work.
            while (NamesIn(dir.file("out")).size() < 2 && !run.process->Finished()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            // The converter must still be running, or the signal would not land mid-document.
            ASSERT_FALSE(run.process->Finished());
            // The signal goes to the process that runs quillon-convert itself, found by the output
            // folder among its arguments.
            const pid_t converter = ProcessWithArgument(dir.file("out"), "quillon-convert");
            ASSERT_GT(converter, 0);
            ::kill(converter, signal);
            if (signal == SIGKILL) {
                // 128 + SIGKILL is 137, and a SIGTERM is expected as 128 + 15 = 143.
                EXPECT_EQ(run.wait(), 128 + SIGKILL);  // ended by the signal itself
            } else {
                EXPECT_EQ(run.wait(), 128 + signal);  // the front end's exit status
            }
        }
        // Everything the converter started has ended: reap what came to us.
        std::vector<pid_t> left;
        // Up to 100 rounds of 50 ms each. Every round reaps any ended children without blocking,
        // so reaped ones drop out of /proc before the scan.
        for (int k = 0; k < 100; ++k) {
            while (::waitpid(-1, nullptr, WNOHANG) > 0) {
            }
            left = ChildrenOfThisProcess();
            if (left.empty()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
        EXPECT_TRUE(left.empty()) << signal;
        // A killed run's folder and half-made MP3 go at the next run's start.
        if (signal == SIGKILL) RunFolder next;
        // Only the earlier MP3 remains, as the next line confirms, and no half-made file stays
        // beside it.
        EXPECT_EQ(NamesIn(dir.file("out")), (std::vector<std::string>{"long.mp3"})) << signal;
        EXPECT_EQ(test::ReadBytes(earlier), "an earlier MP3");
        for (const auto& name : NamesIn(TempFolder())) {
            EXPECT_NE(name.rfind("run-", 0), 0u) << name;
        }
    }
}

TEST(Batch, AFullOutputFolderGivesNoMp3AndTheSystemsReason) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small tmpfs needs root";
    test::TempDir dir;
    fs::create_directories(dir.file("full"));
    // A 16 KiB tmpfs on the output folder makes writes there run out of space.
    if (::mount("tmpfs", dir.file("full").c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    }
    {
        test::RealServices real(dir);
        // Thirty lines of text, which the test expects to overflow the 16 KiB folder.
        FixedTextWord word(Lines(30));
        Services services{real.dialogs, real.settings, real.speech, word, real.processes};
        const std::string doc = dir.write("in/a.txt", "x");
        test::RecordingHost host;
        host.ConvertInto(doc, dir.file("full"));
        StartConversion(host, services);
        // No file, whole or partial, is left in the full folder.
        EXPECT_TRUE(NamesIn(dir.file("full")).empty());
        const std::string done = real.dialogs.messages().back();
        // The reason carries the system's "No space left on device" text together with a program's
        // exit status of 1.
        EXPECT_NE(done.find("No space left on device"), std::string::npos) << done;
        EXPECT_NE(done.find("exited with status 1"), std::string::npos) << done;
    }
    ::umount(dir.file("full").c_str());
}

}  // namespace
}  // namespace quillon
