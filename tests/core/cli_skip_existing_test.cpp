#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <filesystem>
#include <string>

#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::q;

// Makes the document look changed after its MP3 was written, without waiting.
void touchAfter(const std::string& document, const std::string& mp3) {
    fs::last_write_time(document, fs::last_write_time(mp3) + std::chrono::seconds(2));
}

// An MP3 left by an earlier run, written after its document.
void earlierMp3(const test::TempDir& dir, const std::string& name, const std::string& document,
                const std::string& bytes) {
    dir.write(name, bytes);
    fs::last_write_time(dir.file(name), fs::last_write_time(document) + std::chrono::seconds(10));
}

TEST(ConverterSkippingExisting, ASecondRunConvertsNothingAndATouchedDocumentAloneConvertsAgain) {
    test::TempDir dir;
    const std::string first = dir.write("docs/first.txt", "The first document.\n");
    const std::string second = dir.write("docs/second.txt", "The second document.\n");
    earlierMp3(dir, "out/first.mp3", first, "done before");
    // An empty MP3 left by an interrupted run is no MP3, however new.
    earlierMp3(dir, "out/second.mp3", second, "");
    const QStringList args = {"--skip-existing", "--out", q(dir.file("out")), q(first), q(second)};
    const std::string skippedFirst =
        "quillon-convert: skipped " + first + ": its MP3 is up to date\n";

    const test::ConverterRun resumed = test::RunConverter(dir, args);
    EXPECT_EQ(resumed.code, 0) << resumed.err;
    EXPECT_EQ(resumed.out, dir.file("out/second.mp3") + "\n");
    EXPECT_EQ(resumed.err, skippedFirst + "[1/1] " + second + "\n");
    EXPECT_EQ(test::ReadBytes(dir.file("out/first.mp3")), "done before");
    const std::string secondMp3 = test::ReadBytes(dir.file("out/second.mp3"));
    ASSERT_GT(secondMp3.size(), 100u);

    const test::ConverterRun again = test::RunConverter(dir, args);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err,
              skippedFirst + "quillon-convert: skipped " + second + ": its MP3 is up to date\n");
    EXPECT_EQ(test::ReadBytes(dir.file("out/second.mp3")), secondMp3);

    touchAfter(first, dir.file("out/first.mp3"));
    const test::ConverterRun touched = test::RunConverter(dir, args);
    EXPECT_EQ(touched.code, 0) << touched.err;
    EXPECT_EQ(touched.out, dir.file("out/first.mp3") + "\n");
    EXPECT_NE(test::ReadBytes(dir.file("out/first.mp3")), "done before");
    EXPECT_EQ(test::ReadBytes(dir.file("out/second.mp3")), secondMp3);
}

// A document replaced by other words that keep an older time (a copy that
// keeps its times, an archive unpacked) is converted again: the audio's tag
// knows the document it spoke. Unchanged, it is left out, as MP3 or as M4B.
TEST(ConverterSkippingExisting, JudgesTheAudioByTheDocumentItSpokeNotByItsTime) {
    for (const std::string format : {"mp3", "m4b"}) {
        SCOPED_TRACE(format);
        test::TempDir dir;
        const std::string doc = dir.write("docs/notes.txt", "The first words of the notes.\n");
        const std::string audio = dir.file("out/notes." + format);
        fs::create_directories(dir.file("out"));
        const QStringList args = {"--skip-existing", "--format",         q(format),
                                  "--out",           q(dir.file("out")), q(doc)};
        const test::ConverterRun made = test::RunConverter(dir, args);
        ASSERT_EQ(made.code, 0) << made.err;
        const std::string first = test::ReadBytes(audio);
        ASSERT_FALSE(first.empty());

        const test::ConverterRun same = test::RunConverter(dir, args);
        EXPECT_EQ(same.out, "");
        EXPECT_NE(
            same.err.find("its " + std::string(format == "mp3" ? "MP3" : "M4B") + " is up to date"),
            std::string::npos)
            << same.err;

        const auto when = fs::last_write_time(audio) - std::chrono::hours(1);
        dir.write("docs/notes.txt", "Quite other words, replaced by a copy that kept its time.\n");
        fs::last_write_time(doc, when);
        const test::ConverterRun replaced = test::RunConverter(dir, args);
        EXPECT_EQ(replaced.code, 0) << replaced.err;
        EXPECT_EQ(replaced.out, audio + "\n") << replaced.err;
        EXPECT_NE(test::ReadBytes(audio), first);
    }
}

// Two documents of one name share "same.mp3" and "same (2).mp3" in batch order:
// converting only the changed one would give it the other's name.
TEST(ConverterSkippingExisting, ConvertsDocumentsSharingAnMp3NameTogetherSoNoneTakesAnothersName) {
    test::TempDir dir;
    const std::string one = dir.write("a/same.txt", "The first of two with one name.\n");
    const std::string two = dir.write("b/same.txt", "The second of two with one name.\n");
    earlierMp3(dir, "out/same.mp3", one, "first before");
    earlierMp3(dir, "out/same (2).mp3", two, "second before");
    touchAfter(one, dir.file("out/same.mp3"));

    const test::ConverterRun touched = test::RunConverter(
        dir, {"--skip-existing", "-q", "--out", q(dir.file("out")), q(one), q(two)});
    EXPECT_EQ(touched.code, 0) << touched.err;
    EXPECT_EQ(touched.out, dir.file("out/same.mp3") + "\n" + dir.file("out/same (2).mp3") + "\n");
    EXPECT_NE(test::ReadBytes(dir.file("out/same.mp3")), "first before");
    EXPECT_NE(test::ReadBytes(dir.file("out/same (2).mp3")), "second before");
    EXPECT_EQ(touched.err, "");  // quiet: nothing said about what was left out
}

}  // namespace
}  // namespace quillon
