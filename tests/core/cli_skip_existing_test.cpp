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

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// Makes the document look changed after its MP3 was written, without waiting.
void touchAfter(const std::string& document, const std::string& mp3) {
    fs::last_write_time(document, fs::last_write_time(mp3) + std::chrono::seconds(2));
}

TEST(ConverterSkippingExisting, ASecondRunConvertsNothingAndATouchedDocumentAloneConvertsAgain) {
    test::TempDir dir;
    const std::string first = dir.write("docs/first.txt", "The first document.\n");
    const std::string second = dir.write("docs/second.txt", "The second document.\n");
    // An empty MP3 left by an interrupted run is no MP3, however new.
    dir.write("out/second.mp3", "");
    fs::last_write_time(dir.file("out/second.mp3"),
                        fs::last_write_time(second) + std::chrono::seconds(10));
    const QStringList args = {"--skip-existing", "--out", q(dir.file("out")), q(first), q(second)};

    const test::ConverterRun initial = test::RunConverter(dir, args);
    ASSERT_EQ(initial.code, 0) << initial.err;
    ASSERT_EQ(initial.out, dir.file("out/first.mp3") + "\n" + dir.file("out/second.mp3") + "\n");
    const auto firstWritten = fs::last_write_time(dir.file("out/first.mp3"));
    const auto secondWritten = fs::last_write_time(dir.file("out/second.mp3"));

    const test::ConverterRun again = test::RunConverter(dir, args);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "");
    EXPECT_EQ(again.err, "quillon-convert: skipped " + first + ": its MP3 is up to date\n" +
                             "quillon-convert: skipped " + second + ": its MP3 is up to date\n");
    EXPECT_EQ(fs::last_write_time(dir.file("out/first.mp3")), firstWritten);
    EXPECT_EQ(fs::last_write_time(dir.file("out/second.mp3")), secondWritten);

    touchAfter(second, dir.file("out/second.mp3"));
    const test::ConverterRun touched = test::RunConverter(dir, args);
    EXPECT_EQ(touched.code, 0) << touched.err;
    EXPECT_EQ(touched.out, dir.file("out/second.mp3") + "\n");
    EXPECT_NE(touched.err.find("skipped " + first), std::string::npos) << touched.err;
    EXPECT_EQ(touched.err.find("skipped " + second), std::string::npos) << touched.err;
    EXPECT_EQ(fs::last_write_time(dir.file("out/first.mp3")), firstWritten);
}

// Two documents of one name share "same.mp3" and "same (2).mp3" in batch order:
// converting only the changed one would give it the other's name.
TEST(ConverterSkippingExisting, ConvertsDocumentsSharingAnMp3NameTogetherSoNoneTakesAnothersName) {
    test::TempDir dir;
    const std::string one = dir.write("a/same.txt", "The first of two with one name.\n");
    const std::string two = dir.write("b/same.txt", "The second of two with one name.\n");
    fs::create_directories(dir.path() / "out");
    const QStringList args = {"--skip-existing", "-q", "--out", q(dir.file("out")), q(one), q(two)};

    ASSERT_EQ(test::RunConverter(dir, args).code, 0);
    const std::string laterMp3 = dir.file("out/same (2).mp3");
    ASSERT_TRUE(fs::exists(laterMp3));
    const auto laterWritten = fs::last_write_time(laterMp3);

    touchAfter(one, dir.file("out/same.mp3"));
    const test::ConverterRun touched = test::RunConverter(dir, args);
    EXPECT_EQ(touched.code, 0) << touched.err;
    EXPECT_EQ(touched.out, dir.file("out/same.mp3") + "\n" + laterMp3 + "\n");
    EXPECT_GE(fs::last_write_time(laterMp3), laterWritten);
    EXPECT_EQ(touched.err, "");  // quiet: nothing said about what was left out
}

}  // namespace
}  // namespace quillon
