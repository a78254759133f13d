#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace quillon::test {

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// What one run of the built quillon-convert gave.
struct ConverterRun {
    int code;
    std::string out;
    std::string err;
};

// Runs the built quillon-convert with HOME, settings, cache and TEMP inside
// `dir`, so the user's own are never touched. Each run has a piece cache of its
// own, so no run reuses another's pieces, unless it names --cache-size: then
// the runs of the test that do share one. The program runs as `program` with `args`: the
// converter itself, or a shell that starts it. `pathFirst` goes before PATH;
// `stdoutFile`, when set, takes standard output.
inline ConverterRun RunInDir(const TempDir& dir, const QString& program, const QStringList& args,
                             const QByteArray& input, const std::string& pathFirst = "",
                             const std::string& stdoutFile = "") {
    QProcess run;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", QString::fromStdString(dir.str()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir.file("config")));
    static int runs = 0;
    const bool shared = args.contains("--cache-size");
    env.insert(
        "XDG_CACHE_HOME",
        QString::fromStdString(dir.file(shared ? "cache" : "cache-" + std::to_string(++runs))));
    env.insert("TEMP", QString::fromStdString(dir.file("temp")));
    if (!pathFirst.empty())
        env.insert("PATH", QString::fromStdString(pathFirst) + ":" + env.value("PATH"));
    std::filesystem::create_directories(dir.path() / "temp");
    run.setProcessEnvironment(env);
    if (!stdoutFile.empty()) run.setStandardOutputFile(QString::fromStdString(stdoutFile));
    run.start(program, args);
    run.write(input);
    run.closeWriteChannel();
    run.waitForFinished(-1);
    return {run.exitCode(), run.readAllStandardOutput().toStdString(),
            run.readAllStandardError().toStdString()};
}

// The built quillon-convert beside the tests.
inline QString ConverterProgram() {
    namespace fs = std::filesystem;
    return QString::fromStdString(
        (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "quillon-convert")
            .string());
}

// Runs the built quillon-convert, feeding `input` on standard input.
inline ConverterRun RunConverter(const TempDir& dir, const QStringList& args,
                                 const QByteArray& input = {}) {
    return RunInDir(dir, ConverterProgram(), args, input);
}

// The same, started by `bash -c SCRIPT` with the converter as $0, so the script
// can change what it inherits (signals, limits, standard streams).
inline ConverterRun RunConverterUnder(const TempDir& dir, const std::string& script,
                                      const QStringList& args, const std::string& pathFirst = "",
                                      const std::string& stdoutFile = "") {
    return RunInDir(dir, "bash",
                    QStringList{"-c", QString::fromStdString(script), ConverterProgram()} + args,
                    {}, pathFirst, stdoutFile);
}

}  // namespace quillon::test
