#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

fs::path converterProgram() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" /
           "quillon-convert";
}

std::vector<std::string> lines(const QByteArray& bytes) {
    std::vector<std::string> result;
    for (const auto& line : QString::fromUtf8(bytes).split('\n', Qt::SkipEmptyParts)) {
        result.push_back(line.toStdString());
    }
    return result;
}

TEST(ConverterGivenAFolder, ConvertsItsFilesInTheFolderSearchsOrder) {
    const fs::path program = converterProgram();
    if (!fs::exists(program)) GTEST_SKIP() << "the command-line converter is not built";
    test::TempDir dir;
    dir.write("docs/zeta.txt", "The last letter comes first, because it lives at the top.\n");
    dir.write("docs/~$zeta.txt", "An owner file, never converted.\n");
    dir.write("docs/inner/alpha.txt", "The first letter waits one level down.\n");
    fs::create_directories(dir.path() / "out");

    QProcess run;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir.str()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
    env.insert("TEMP", QString::fromStdString(dir.file("temp")));
    fs::create_directories(dir.path() / "temp");
    run.setProcessEnvironment(env);
    run.start(QString::fromStdString(program.string()),
              {"--out", QString::fromStdString(dir.file("out")),
               QString::fromStdString(dir.file("docs"))});
    ASSERT_TRUE(run.waitForFinished(-1));
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const auto written = lines(run.readAllStandardOutput());
    EXPECT_EQ(written,
              (std::vector<std::string>{dir.file("out/zeta.mp3"), dir.file("out/alpha.mp3")}));
    for (const auto& mp3 : written) EXPECT_GT(fs::file_size(mp3), 1000u) << mp3;
}

}  // namespace
}  // namespace quillon
