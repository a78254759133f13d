// The chunking with its filter on a 5 MB text against a plain 256-pass version of
// the same rule: both must give the same chunks; printed as a speed ratio.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>

#include "app/file_helpers.h"
#include "app/services.h"
#include "pipeline/chunking.h"
#include "pipeline/conversion_state.h"
#include "pipeline/paths.h"
#include "platform/environment.h"
#include "platform/espeak_engine.h"
#include "platform/libreoffice_word.h"
#include "platform/posix_process.h"
#include "platform/scripted_dialogs.h"
#include "platform/settings_store.h"

using namespace quillon;

namespace {
// The batch's view of the window while it chunks: one row, a fixed rate.
ConversionState chunkingHost() {
    ConversionState host;
    host.rows = {""};
    host.rate = -3;
    host.running = true;
    return host;
}

std::string plain(const std::string& input) {
    std::string all;
    size_t start = 0;
    int j = 1;
    long size = 0;
    std::string chunks;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        std::string line = input.substr(start, end - start);
        start = end == std::string::npos ? input.size() : end + 1;
        for (size_t at; (at = line.find("&#xa0;")) != std::string::npos;) line.erase(at, 6);
        for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (int c = 0; c < 256; ++c) {
            if ((c < 128 && std::isalnum(c)) || c == ' ' || c == '.' || c == ',' || c == '?' ||
                c == '!' || c == ';')
                continue;
            for (char& x : line) {
                if (x == static_cast<char>(c)) x = ' ';
            }
        }
        chunks += line;
        size += static_cast<long>(line.size());
        if (++j < ChunkLineLimit(-3) && size < ChunkSizeLimitKB(-3) * 1024L) continue;
        chunks += '|';
        j = 1;
        size = 0;
    }
    return chunks;
}
}  // namespace

int main() {
    const std::string dir = std::filesystem::temp_directory_path() / "quillon-bench-chunking";
    std::filesystem::create_directories(dir);
    ::setenv("TEMP", dir.c_str(), 1);
    std::mt19937 random(1);
    const std::string words[] = {"The",       "quick,", "brown", "fox's", "jump",
                                 "\xe9t\xe9", "(done)", "5:30",  "&#xa0;"};
    std::string text;
    while (text.size() < 5 * 1024 * 1024) {
        text += words[random() % 9];
        text += random() % 12 == 0 ? "\n" : " ";
    }
    ScriptedDialogs dialogs;
    ConversionState host = chunkingHost();
    auto t0 = std::chrono::steady_clock::now();
    const std::string expected = plain(text);
    auto t1 = std::chrono::steady_clock::now();
    const std::string input = TempPath("output.txt");
    std::ofstream(input, std::ios::binary) << text;
    auto t2 = std::chrono::steady_clock::now();
    MemorySettingsStore settings;
    EspeakEngine speech;
    PosixProcessRunner processes;
    LibreOfficeWordProcessor word(processes);
    Services services{dialogs, settings, speech, word, processes};
    const int n = CutTextFileFSO(input, host, services);
    auto t3 = std::chrono::steady_clock::now();
    std::string ours;
    for (int k = 1; k <= n; ++k) {
        ours += ReadWholeFile(TempPath("output" + ChunkNumber(k) + ".txt")) == "empty file"
                    ? ""
                    : ReadWholeFile(TempPath("output" + ChunkNumber(k) + ".txt"));
        if (k < n) ours += '|';
    }
    if (!expected.empty() && expected.back() == '|') ours += "|";
    std::filesystem::remove_all(dir);
    const double plainTime = std::chrono::duration<double>(t1 - t0).count();
    const double ourTime = std::chrono::duration<double>(t3 - t2).count();
    std::cout << "chunking 5 MB: same output " << (ours == expected ? "yes" : "NO")
              << ", single pass is " << plainTime / ourTime << "x faster than 256 passes\n";
    return ours == expected ? 0 : 1;
}
