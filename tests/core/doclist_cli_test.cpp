#include <gtest/gtest.h>
#include <unistd.h>

#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> lines(const QByteArray& bytes) {
    std::vector<std::string> result;
    for (const auto& line : QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts)) {
        result.push_back(line.toStdString());
    }
    return result;
}

TEST(ConverterGivenAFolder, ConvertsItsFilesInTheFolderSearchsOrder) {
    test::TempDir dir;
    dir.write("docs/zeta.txt", "The last letter comes first, because it lives at the top.\n");
    dir.write("docs/~$zeta.txt", "An owner file, never converted.\n");
    dir.write("docs/inner/alpha.txt", "The first letter waits one level down.\n");
    fs::create_directories(dir.path() / "out");

    const test::ConverterRun run =
        test::RunConverter(dir, {"--out", QString::fromStdString(dir.file("out")),
                                 QString::fromStdString(dir.file("docs"))});
    EXPECT_EQ(run.code, 0) << run.err;
    const auto written = lines(QByteArray::fromStdString(run.out));
    EXPECT_EQ(written,
              (std::vector<std::string>{dir.file("out/zeta.mp3"), dir.file("out/alpha.mp3")}));
    for (const auto& mp3 : written) EXPECT_GT(fs::file_size(mp3), 1000u) << mp3;
}

}  // namespace
}  // namespace quillon
