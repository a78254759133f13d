#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/posix_process.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

TEST(ChildDescriptors, AProgramHoldsOnlyItsStandardStreamsWhateverTheConverterHasOpen) {
    test::TempDir dir;
    // Opened as careless code would: without close-on-exec.
    const int file = ::open("/dev/null", O_RDONLY);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    PosixProcessRunner runner;
    Invocation list;
    list.program = "ls";
    list.args = {"-1", "/proc/self/fd"};
    list.stdoutPath = dir.file("fds.txt");
    auto process = runner.Start(list);
    ASSERT_TRUE(process->WaitFinished(60000));
    ::close(file);
    ::close(pipe[0]);
    ::close(pipe[1]);
    std::vector<std::string> fds;
    for (const std::string& line : SplitAt(test::ReadBytes(dir.file("fds.txt")), '\n'))
        if (!line.empty()) fds.push_back(line);
    // 3 is the folder ls reads.
    EXPECT_EQ(fds, (std::vector<std::string>{"0", "1", "2", "3"}));
}

// What a run of the built quillon-convert gave, started by `bash -c SCRIPT` with
// the converter as $0, so the script can change what it inherits.
struct ConverterRun {
    int code;
    std::string err;
};
ConverterRun runConverterUnder(const test::TempDir& dir, const std::string& script,
                               const QStringList& args, const std::string& pathFirst = "",
                               const std::string& stdoutFile = "") {
    const fs::path program =
        fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "quillon-convert";
    QProcess run;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", q(dir.str()));
    env.insert("XDG_CONFIG_HOME", q(dir.file("config")));
    env.insert("TEMP", q(dir.file("temp")));
    if (!pathFirst.empty()) env.insert("PATH", q(pathFirst) + ":" + env.value("PATH"));
    fs::create_directories(dir.path() / "temp");
    run.setProcessEnvironment(env);
    if (!stdoutFile.empty()) run.setStandardOutputFile(q(stdoutFile));
    run.start("bash", QStringList{"-c", q(script), q(program.string())} + args);
    run.closeWriteChannel();
    run.waitForFinished(-1);
    return {run.exitCode(), run.readAllStandardError().toStdString()};
}

TEST(InheritedState, WithSigchldIgnoredAFailingEncoderStillGivesItsOwnStatus) {
    test::TempDir dir;
    const std::string doc = dir.write("docs/a.txt", "A short document.\n");
    const std::string lame =
        dir.write("bin/lame", "#!/bin/sh\necho 'the encoder gave up' >&2\nexit 3\n");
    ::chmod(lame.c_str(), 0755);
    fs::create_directories(dir.path() / "out");
    const ConverterRun run =
        runConverterUnder(dir, "trap '' CHLD; exec \"$0\" \"$@\"",
                          {"--out", q(dir.file("out")), q(doc)}, dir.file("bin"));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(run.err.find("no MP3 for " + doc + ": lame exited with status 3"), std::string::npos)
        << run.err;
}

TEST(InheritedState, AClosedOrFullStandardOutputNeverSpoilsTheMp3sOrHidesAFailure) {
    test::TempDir dir;
    const std::string good = dir.write("docs/good.txt", "This one is spoken.\n");
    const std::string symbols = dir.write("docs/symbols.txt", " . , ;\n");
    fs::create_directories(dir.path() / "out");
    struct Case {
        const char* what;
        std::string script;
        std::string stdoutFile;
        QStringList documents;
        int code;
        const char* says;  // on standard error
    };
    const Case cases[] = {
        // Closed at start: it reads as empty, and no file of the converter takes its number.
        {"closed", "exec \"$0\" \"$@\" >&-", "", {q(good)}, 0, nullptr},
        // Full: the MP3s are made, each failure is told, and the run fails.
        {"full",
         "exec \"$0\" \"$@\"",
         "/dev/full",
         {q(good), q(symbols)},
         1,
         "the list of MP3s could not be written to standard output"},
    };
    for (const Case& c : cases) {
        fs::remove(dir.file("out/good.mp3"));
        const ConverterRun run =
            runConverterUnder(dir, c.script, QStringList{"--out", q(dir.file("out"))} + c.documents,
                              "", c.stdoutFile);
        EXPECT_EQ(run.code, c.code) << c.what << ": " << run.err;
        if (c.says != nullptr) {
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("no MP3 for " + symbols + ": no speakable text"),
                      std::string::npos)
                << run.err;
        }
        const std::string mp3 = test::ReadBytes(dir.file("out/good.mp3"));
        EXPECT_GT(mp3.size(), 1000u) << c.what;
        EXPECT_EQ(mp3.rfind("ID3", 0), 0u) << c.what;
    }
}

}  // namespace
}  // namespace quillon
