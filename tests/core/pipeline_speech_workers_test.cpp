/*
 * Runs the converter end to end, mostly as a separate program through RunConverter, to check how
 * speech workers behave across a batch. A document that crashes or hangs the engine fails alone
 * while the others still get their MP3s. No files stay in the home or temporary folder, and a
 * document gives the same MP3 bytes whatever is converted with it and however many jobs run.
 * Hidden partial MP3s left by a killed run are swept by the next run.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/start_conversion.h"
#include "conversion/batch.h"
#include "conversion/speech_workers.h"
#include "pipeline_support.h"
#include "support/converter_run.h"
#include "support/seams.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// Letters and apostrophes that make espeak-ng 1.51 abort.
std::string crashingText() {
    std::string text;
    // 220 repeats make one line of 440 characters before the newline.
    for (int k = 0; k < 220; ++k) text += "s'";
    return text + "\n";
}

// Plain sentences, several speech pieces long.
std::string sentences(const std::string& topic, int count) {
    std::string text;
    // Each sentence carries its own number, so no two sentences are alike.
    for (int k = 0; k < count; ++k)
        text += "The " + topic + " has part " + std::to_string(k) + " to tell. ";
    return text + "\n";
}

TEST(SpeechWorkerBatch, ADocumentThatCrashesTheSpeechEngineFailsAloneAndTheOthersConvert) {
    test::TempDir dir;
    const std::string a = dir.write("docs/a.txt", sentences("river", 20));
    const std::string crash = dir.write("docs/crash.txt", crashingText());
    const std::string c = dir.write("docs/c.txt", sentences("garden", 20));
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun run =
        test::RunConverter(dir, {"--out", q(dir.file("out")), q(a), q(crash), q(c)});
    // Exit code 1 marks a batch with a failure. Standard output lists only the two finished paths,
    // in order. Standard error names the signal, the part number and a shortened, capitalised
    // excerpt ending in an ellipsis.
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(run.out, dir.file("out/a.mp3") + "\n" + dir.file("out/c.mp3") + "\n");
    EXPECT_NE(run.err.find("no MP3 for " + crash +
                           ": the speech engine crashed (signal 6, Aborted) while speaking part "
                           "1: \"S's's's's's's's's's's's's's's's's's's's'\u2026\"\n"),
              std::string::npos)
        << run.err;
    // No half-made file of the crashed one stays beside the two whole MP3s.
    EXPECT_EQ(test::NamesIn(dir.file("out")), (std::vector<std::string>{"a.mp3", "c.mp3"}));
}

TEST(SpeechWorkerBatch, TheSpeechLeavesNothingInTheUsersHomeOrTemporaryFolder) {
    test::TempDir dir;
    const std::string doc = dir.write("docs/a.txt", sentences("harbour", 12));
    fs::create_directories(dir.path() / "out");
    fs::create_directories(dir.path() / "tmp");
    // HOME is the test's folder; TMPDIR one of its own (TEMP keeps the run folders).
    const test::ConverterRun run =
        test::RunConverterUnder(dir, "TMPDIR='" + dir.file("tmp") + "' exec \"$0\" \"$@\"",
                                {"-q", "--out", q(dir.file("out")), q(doc)});
    ASSERT_EQ(run.code, 0) << run.err;
    // Only the piece cache is kept, where the user's caches are (XDG_CACHE_HOME).
    for (const std::string& name : test::NamesIn(dir.str()))
        EXPECT_TRUE(name == "config" || name == "docs" || name == "out" || name == "temp" ||
                    name == "tmp" || name.rfind("cache-", 0) == 0)
            << name;
    EXPECT_EQ(test::NamesIn(dir.file("tmp")), std::vector<std::string>{});
}

TEST(SpeechWorkerBatch, ADocumentGivesTheSameMp3AloneAfterOthersAndWithAnyNumberOfJobs) {
    test::TempDir dir;
    // Several pieces each, so the jobs really share a document's speech.
    const std::string a = dir.write("docs/a.txt", sentences("river", 90));
    const std::string b = dir.write("docs/b.txt", sentences("garden", 60));
    const std::string c = dir.write("docs/c.txt", sentences("window", 30));
    auto convert = [&](const std::string& out, const QStringList& args) {
        fs::create_directories(dir.path() / out);
        const test::ConverterRun run =
            test::RunConverter(dir, QStringList{"-q", "--out", q(dir.file(out))} + args);
        EXPECT_EQ(run.code, 0) << run.err;
        return test::ReadBytes(dir.file(out + "/a.mp3"));
    };
    const std::string alone = convert("alone", {q(a)});
    ASSERT_GT(alone.size(), 10000u);
    // The MP3 of document a is compared byte for byte: alone, last after two others with one job,
    // and in the middle with three jobs.
    EXPECT_EQ(convert("one-job", {"--jobs", "1", q(b), q(c), q(a)}), alone);
    EXPECT_EQ(convert("three-jobs", {"--jobs", "3", q(c), q(a), q(b)}), alone);
}

TEST(SpeechWorkerBatch, AHungSpeechEngineFailsItsDocumentAtTheTimeLimitAndTheBatchGoesOn) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::PlainTextWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    // The worker sleeps for ten minutes whenever its input contains the marker text and otherwise
    // runs the real program given in REAL.
    test::ScriptedWorker worker(dir,
                                "if grep -qi zzhangzz; then exec sleep 600; fi\n"
                                "exec \"$REAL\" \"$@\"");
    // The speech time limit is set to 1 second, so the hung document fails quickly.
    const auto seam = test::Override(SetSpeechTimeLimitForTesting, 1);
    test::RecordingHost host;
    const std::string a = dir.write("docs/a.txt", "The first document.\n");
    const std::string hung = dir.write("docs/hung.txt", "zzhangzz never ends\n");
    const std::string c = dir.write("docs/c.txt", "The last document.\n");
    fs::create_directories(dir.path() / "out");
    host.ConvertInto(a, dir.file("out") + "/");
    host.rows = {a, hung, c};
    // Runs in this process. The last message must be the finished-batch message listing only the
    // hung document's failure, out of 3 documents.
    StartConversion(host, services);
    ASSERT_FALSE(real.dialogs.messages().empty());
    EXPECT_EQ(real.dialogs.messages().back(),
              DoneMessage({{hung,
                            "the speech engine took longer than 1 seconds on part 1 and was "
                            "ended: \"Zzhangzz never ends.\""}},
                          3));
    EXPECT_EQ(test::NamesIn(dir.file("out")), (std::vector<std::string>{"a.mp3", "c.mp3"}));
}

TEST(SpeechWorkerBatch, TheHalfMadeMp3sOfAKilledConverterAreRemovedByTheNextRun) {
    test::TempDir dir;
    std::vector<std::string> docs;
    for (const char* name : {"a", "b", "c"})
        docs.push_back(dir.write(std::string("docs/") + name + ".txt", sentences(name, 60)));
    const std::string out = dir.file("out");
    fs::create_directories(out);
    fs::create_directories(dir.path() / "temp");

    // The same environment as every converter run of the tests, started here so
    // it can be killed mid-batch.
    const pid_t pid = ::fork();
    // The child takes the same HOME, config and TEMP settings as every converter run in these
    // tests, then execs the converter with two jobs. _exit(127) is reached only if execl fails.
    if (pid == 0) {
        ::setenv("HOME", dir.str().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
        ::setenv("TEMP", dir.file("temp").c_str(), 1);
        const std::string program = test::ConverterProgram().toStdString();
        ::execl(program.c_str(), program.c_str(), "-q", "--jobs", "2", "--out", out.c_str(),
                docs[0].c_str(), docs[1].c_str(), docs[2].c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Killed once two documents have their MP3s under way at once.
    auto hidden = [&] {
        int count = 0;
        // Counts the names starting with a point, which the test takes as MP3s still being
        // written.
        for (const std::string& name : test::NamesIn(out)) count += name[0] == '.';
        return count;
    };
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // Polls every 5 ms for up to two minutes, then kills the converter and reaps it.
    while (hidden() < 2 && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    ASSERT_EQ(hidden(), 2) << "the batch never had two MP3s under way";

    // Any later run sweeps what the dead one left.
    const std::string other = dir.write("other/d.txt", "Another document.\n");
    // The next run reads from and writes into a different folder, yet hidden() still checks the
    // first one. So the sweep must reach beyond the new run's own output folder.
    const test::ConverterRun next =
        test::RunConverter(dir, {"-q", "--out", q(dir.file("other")), q(other)});
    EXPECT_EQ(next.code, 0) << next.err;
    EXPECT_EQ(hidden(), 0);
}

}  // namespace
}  // namespace quillon
