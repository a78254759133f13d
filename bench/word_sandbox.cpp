// The cost of the word processor's sandbox: a batch of ten small documents in
// the bubblewrap sandbox against the same batch without it (a bubblewrap name
// that is not on PATH), rounds interleaved, as the ratio of the medians: once
// with one start per document, the worst case, and once read ahead in one start
// as a batch runs. Then the same for lame encoding a short WAV ten times,
// run directly and in the same kind of sandbox, to see whether it would cost
// anything there.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "build_tree.h"
#include "core/stop.h"
#include "documents/libreoffice_word.h"
#include "system/posix_process.h"
#include "system/sandbox.h"
#include "system/temp_folders.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Ten documents, each in its own start or all read ahead in one.
double batch(const std::string& sandbox, const std::vector<std::string>& documents,
             const fs::path& work, bool readAhead) {
    quillon::PosixProcessRunner runner;
    quillon::LibreOfficeWordProcessor word(runner, "soffice", sandbox);
    quillon::RunFolder run;
    const quillon::StopSignal stop;
    word.SandboxProblem();  // the trial start counts, as it does once per run
    const auto start = Clock::now();
    if (readAhead) word.ReadAhead(documents, {run, stop});
    auto app = word.CreateApplication();
    for (const auto& document : documents) {
        auto opened = app->Open(document, {run, stop});
        opened->SaveAs((work / "out.txt").string(), 2);
    }
    return seconds(start);
}

void runAndWait(quillon::ProcessRunner& runner, const quillon::Invocation& invocation) {
    auto process = runner.Start(invocation);
    while (!process->WaitFinished(1000)) {
    }
}

}  // namespace

int main() {
    UseBuildTreePrograms();
    const fs::path work =
        fs::temp_directory_path() / ("quillon-bench-sandbox-" + std::to_string(::getpid()));
    fs::remove_all(work);
    fs::create_directories(work / "temp");
    ::setenv("TEMP", (work / "temp").c_str(), 1);
    std::vector<std::string> documents;
    for (int k = 0; k < 10; ++k) {
        const fs::path doc = work / ("doc" + std::to_string(k) + ".txt");
        std::ofstream out(doc);
        for (int line = 0; line < 40; ++line) {
            out << "Paragraph " << line << " of document " << k
                << ", with plain words to be spoken aloud.\n";
        }
        documents.push_back(doc.string());
    }

    {
        quillon::PosixProcessRunner runner;
        quillon::LibreOfficeWordProcessor probe(runner);
        const std::string problem = probe.SandboxProblem();
        if (!problem.empty()) {
            std::printf("word sandbox: not measured, %s\n", problem.c_str());
            fs::remove_all(work);
            return 0;
        }
    }
    const int rounds = std::getenv("BENCH_ROUNDS") ? std::atoi(std::getenv("BENCH_ROUNDS")) : 3;
    batch("quillon-no-such-bwrap", documents, work, false);  // warms the kept profile and caches
    for (const bool readAhead : {false, true}) {
        std::vector<double> with, without;
        for (int r = 0; r < std::max(rounds, 1); ++r) {
            without.push_back(batch("quillon-no-such-bwrap", documents, work, readAhead));
            with.push_back(batch("bwrap", documents, work, readAhead));
        }
        const int starts = readAhead ? 1 : 10;
        std::printf(
            "word sandbox: a batch of 10 documents %s takes %.3f times as long in the "
            "sandbox (%.2f s against %.2f s, %+.0f ms a start, medians of %d rounds)\n",
            readAhead ? "read ahead in one start" : "with one start each",
            median(with) / median(without), median(with), median(without),
            (median(with) - median(without)) * 1000 / starts, static_cast<int>(with.size()));
    }

    // lame on ten seconds of silence, ten times, directly and sandboxed.
    const fs::path wav = work / "silence.wav";
    {
        std::ofstream out(wav, std::ios::binary);
        const uint32_t rate = 22050, samples = rate * 10, bytes = samples * 2;
        auto put = [&](uint32_t v, int n) {
            for (int k = 0; k < n; ++k) out.put(static_cast<char>((v >> (8 * k)) & 0xff));
        };
        out << "RIFF";
        put(36 + bytes, 4);
        out << "WAVEfmt ";
        put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
        out << "data";
        put(bytes, 4);
        for (uint32_t k = 0; k < samples; ++k) put(0, 2);
    }
    const std::string lame = quillon::FindProgram("lame");
    const std::string bwrap = quillon::FindProgram("bwrap");
    if (lame.empty()) {
        std::printf("lame sandbox: not measured, lame is not installed\n");
    } else {
        quillon::PosixProcessRunner runner;
        quillon::Invocation plain{lame, {"--quiet", "-h", wav.string(), (work / "a.mp3").string()}};
        quillon::Invocation boxed{bwrap, quillon::SandboxArguments(work.string(), {})};
        boxed.args.push_back(lame);
        boxed.args.insert(boxed.args.end(), plain.args.begin(), plain.args.end());
        std::vector<double> lameWith, lameWithout;
        for (int r = 0; r < std::max(rounds, 1); ++r) {
            auto start = Clock::now();
            for (int k = 0; k < 10; ++k) runAndWait(runner, plain);
            lameWithout.push_back(seconds(start));
            start = Clock::now();
            for (int k = 0; k < 10; ++k) runAndWait(runner, boxed);
            lameWith.push_back(seconds(start));
        }
        std::printf(
            "lame sandbox: 10 encodings of 10 s take %.3f times as long in the sandbox "
            "(%.2f s against %.2f s)\n",
            median(lameWith) / median(lameWithout), median(lameWith), median(lameWithout));
    }
    fs::remove_all(work);
    return 0;
}
