// The chunking with its filter on a 5 MB text against a plain version of the same
// rule (whole text in memory, each line decoded, lower-cased and judged character
// by character): both must give the same chunks; printed as a speed ratio.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <vector>

#include "conversion/chunking.h"
#include "core/path_names.h"
#include "support/plain_cleaning.h"
#include "support/scripted_dialogs.h"
#include "system/file_helpers.h"
#include "system/temp_folders.h"

using namespace quillon;

namespace {
// Splits the text at '\n' and cleans each line with PlainCleanLine, which adds to size. A '|' is
// appended when a chunk closes. j starts at 1 and is raised before the test, so with a line limit
// L a chunk closes after L − 1 lines, or sooner once size reaches the KB limit.
std::string plain(const std::string& input) {
    std::string chunks;
    int j = 1;
    long size = 0;
    size_t start = 0;
    while (start < input.size()) {
        const size_t end = input.find('\n', start);
        const bool lineBreak = end != std::string::npos;
        std::string line = input.substr(start, lineBreak ? end - start : std::string::npos);
        // A last piece without '\n' moves start to the end and ends the loop. A text ending in
        // '\n' gives no empty final line, because start then equals the size.
        start = lineBreak ? end + 1 : input.size();
        // A '\r' is dropped only before a '\n', so a '\r' at the very end of the text stays.
        if (!line.empty() && line.back() == '\r' && lineBreak) line.pop_back();
        chunks += test::PlainCleanLine(line, lineBreak, size);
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
    // The fixed seed gives the same text on every run, so timings compare across runs.
    std::mt19937 random(1);
    const std::vector<std::string> words = {"The",
                                            "quick,",
                                            "brown",
                                            "fox's",
                                            "jump",
                                            "\xc3\xa9t\xc3\xa9",
                                            "(done)",
                                            "5:30",
                                            "&#xa0;",
                                            "Stra\xc3\x9f"
                                            "e",
                                            "\xce\x9a\xce\xb1\xce\xbb\xce\xac",
                                            "\xd0\x9c\xd0\xb8\xd1\x80",
                                            "\xe4\xb8\xad\xe6\x96\x87",
                                            "it\xe2\x80\x99s",
                                            "\xe2\x80\x94"};
    std::string text;
    // Grows the text to at least 5 MiB; about one word in twelve is followed by a newline.
    while (text.size() < 5 * 1024 * 1024) {
        text += words[random() % words.size()];
        text += random() % 12 == 0 ? "\n" : " ";
    }
    ScriptedDialogs dialogs;
    auto t0 = std::chrono::steady_clock::now();
    const std::string expected = plain(text);
    auto t1 = std::chrono::steady_clock::now();
    const RunFolder run;
    const std::string input = run.File("output.txt");
    std::ofstream(input, std::ios::binary) << text;
    auto t2 = std::chrono::steady_clock::now();
    // Passes the same -3 that plain gives ChunkLineLimit and ChunkSizeLimitKB, so both apply the
    // same limits; the language is empty.
    const int n = CutIntoChunks(input, -3, "", "", dialogs);
    auto t3 = std::chrono::steady_clock::now();
    std::string ours;
    // Chunk files are numbered 1 to n and joined with '|' between them. A file reading "empty
    // file" counts as no text.
    for (int k = 1; k <= n; ++k) {
        ours += ReadWholeFile(run.File("output" + ChunkNumber(k) + ".txt")) == "empty file"
                    ? ""
                    : ReadWholeFile(run.File("output" + ChunkNumber(k) + ".txt"));
        if (k < n) ours += '|';
    }
    // plain ends with '|' when its last line closed a chunk, but here separators only go between
    // chunks, so a trailing one is added to match.
    if (!expected.empty() && expected.back() == '|') ours += "|";
    // The same text for an English voice, numbers and abbreviations said in words.
    const std::string english = run.File("english.txt");
    std::ofstream(english, std::ios::binary) << text;
    auto t4 = std::chrono::steady_clock::now();
    // Only the time matters here; the chunk count is ignored.
    CutIntoChunks(english, -3, "", "en-GB", dialogs);
    auto t5 = std::chrono::steady_clock::now();
    std::filesystem::remove_all(dir);
    const double spokenTime = std::chrono::duration<double>(t5 - t4).count();
    const double plainTime = std::chrono::duration<double>(t1 - t0).count();
    // plainTime / ourTime above 1 means CutIntoChunks is faster; 5.0 / spokenTime is the English
    // pass in MB per second.
    const double ourTime = std::chrono::duration<double>(t3 - t2).count();
    std::cout << "chunking 5 MB: same output " << (ours == expected ? "yes" : "NO")
              << ", single pass is " << plainTime / ourTime
              << "x faster than a plain version of the rule; with an English voice's spoken "
                 "forms it takes "
              << spokenTime / ourTime << "x as long (" << 5.0 / spokenTime << " MB/s)\n";
    // Exits with 1 when the two chunkings differ.
    return ours == expected ? 0 : 1;
}
