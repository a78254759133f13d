#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringList>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/text.h"
#include "support/converter_run.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::q;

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

TEST(InheritedState, WithSigchldIgnoredAFailingProgramStillGivesItsOwnStatus) {
    test::TempDir dir;
    const std::string doc = dir.write("docs/a.txt", "A short document.\n");
    const std::string ffmpeg =
        dir.write("bin/ffmpeg", "#!/bin/sh\necho 'the muxer gave up' >&2\nexit 3\n");
    ::chmod(ffmpeg.c_str(), 0755);
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun run = test::RunConverterUnder(
        dir, "trap '' CHLD; exec \"$0\" \"$@\"",
        {"--format", "m4b", "--out", q(dir.file("out")), q(doc)}, dir.file("bin"));
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_NE(
        run.err.find("no M4B for " + doc + ": cannot make the M4B: ffmpeg exited with status 3"),
        std::string::npos)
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
        const test::ConverterRun run = test::RunConverterUnder(
            dir, c.script, QStringList{"--out", q(dir.file("out"))} + c.documents, "",
            c.stdoutFile);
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

namespace quillon {
namespace {

// Bytes of the ID3v2 tag at the front of an MP3; 0 when there is none.
size_t tagBytes(const std::string& mp3) {
    if (mp3.size() < 10 || mp3.compare(0, 3, "ID3") != 0) return 0;
    auto b = [&](size_t k) {
        return static_cast<size_t>(static_cast<unsigned char>(mp3[k]) & 0x7f);
    };
    return 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
}

// A small file system mounted for one test, removed with it.
class SmallFolder {
  public:
    SmallFolder(const std::string& path, size_t bytes) : path_(path) {
        fs::create_directories(path);
        const std::string size = "size=" + std::to_string(bytes);
        mounted_ =
            std::system(("mount -t tmpfs -o " + size + " tmpfs '" + path + "'").c_str()) == 0;
    }
    ~SmallFolder() {
        if (mounted_) std::system(("umount '" + path_ + "'").c_str());
    }
    bool mounted() const { return mounted_; }

  private:
    std::string path_;
    bool mounted_ = false;
};

// An output folder with room for a document's audio but not for the tag that
// goes in front of it: the disk fills up while the tag is written.
TEST(TaggedMp3, ATagThatCannotBeWrittenWholeKeepsTheEarlierFileAndSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    test::TempDir dir;
    constexpr size_t kPage = 4096;  // the small file system's unit of room
    fs::create_directories(dir.path() / "out");
    // A text whose audio leaves too little room in its last page for the tag.
    std::string doc;
    size_t audio = 0;
    for (int words = 0; words < 16 && doc.empty(); ++words) {
        std::string text;
        for (int k = 0; k < 60; ++k) text += "Sentence number " + std::to_string(k) + " is here. ";
        for (int w = 0; w < words; ++w) text += "more ";
        const std::string path = dir.write("docs/long.txt", text + "\n");
        const test::ConverterRun whole = test::RunConverterUnder(
            dir, "exec \"$0\" \"$@\"", {"--out", q(dir.file("out")), q(path)});
        ASSERT_EQ(whole.code, 0) << whole.err;
        const std::string mp3 = test::ReadBytes(dir.file("out/long.mp3"));
        const size_t tag = tagBytes(mp3);
        ASSERT_GT(tag, 0u);
        audio = mp3.size() - tag;
        const size_t slack = (kPage - audio % kPage) % kPage;
        if (slack < tag) doc = path;
    }
    ASSERT_FALSE(doc.empty());
    const size_t audioPages = (audio + kPage - 1) / kPage;
    SmallFolder small(dir.file("small"), (audioPages + 1) * kPage);
    ASSERT_TRUE(small.mounted());
    // The earlier MP3 takes the one page beyond the audio's.
    const std::string earlier = dir.write("small/long.mp3", "an earlier MP3");

    const test::ConverterRun full =
        test::RunConverterUnder(dir, "exec \"$0\" \"$@\"", {"--out", q(dir.file("small")), q(doc)});
    EXPECT_EQ(full.code, 1) << full.err;
    EXPECT_NE(full.err.find("no MP3 for " + doc + ": cannot tag the MP3"), std::string::npos)
        << full.err;
    EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
    EXPECT_TRUE(test::ReadBytes(earlier) == "an earlier MP3");  // not printed: it may be an MP3
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path() / "small"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"long.mp3"});
}

}  // namespace
}  // namespace quillon
