#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <string>

#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::q;

TEST(ConverterGivenAListFile, ConvertsEveryListedDocumentAndShowsOneLinePerDocument) {
    test::TempDir dir;
    const std::string first = dir.write("docs/first one.txt", "The first listed document.\n");
    const std::string second = dir.write("docs/second.txt", "The second listed document.\n");
    dir.write("list.txt", first + "\n\n" + second + "\n");
    fs::create_directories(dir.path() / "out");

    const test::ConverterRun result = test::RunConverter(
        dir, {"--out", q(dir.file("out")), "--files-from", q(dir.file("list.txt"))});
    EXPECT_EQ(result.code, 0) << result.err;
    EXPECT_EQ(result.out, dir.file("out/first one.mp3") + "\n" + dir.file("out/second.mp3") + "\n");
    // Off a terminal: one line per document, nothing drawn in place.
    EXPECT_EQ(result.err, "[1/2] " + first + "\n[2/2] " + second + "\n");
}

TEST(ConverterGivenAListFile, ReadsANulSeparatedListFromStandardInputAndStaysQuiet) {
    test::TempDir dir;
    const std::string odd = dir.write("docs/line\nbreak.txt", "A name with a line break.\n");
    const std::string missing = dir.file("docs/missing.txt");
    fs::create_directories(dir.path() / "out");

    const std::string list = odd + std::string(1, '\0') + missing + std::string(1, '\0');
    const test::ConverterRun result =
        test::RunConverter(dir, {"-q", "--out", q(dir.file("out")), "--files-from", "-", "-0"},
                           QByteArray(list.data(), static_cast<qsizetype>(list.size())));
    EXPECT_EQ(result.code, 1);
    // The MP3 keeps the name; its line on standard output says it escaped.
    EXPECT_EQ(result.out, dir.file("out/line\\nbreak.mp3") + "\n");
    EXPECT_TRUE(fs::exists(dir.file("out/line\nbreak.mp3")));
    // Quiet: the only words on standard error are about the document that failed.
    EXPECT_EQ(result.err.find("[1/2]"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("no MP3 for " + missing), std::string::npos) << result.err;
}

}  // namespace
}  // namespace quillon
