#include <gtest/gtest.h>

#include <random>

#include "base/codepage.h"
#include "pipeline/chunking.h"
#include "pipeline/paths.h"
#include "pipeline_support.h"

namespace quillon {
namespace {

// The rule as written: lines, the entity removed, lower case, then 256 replace passes.
std::vector<std::string> referenceChunks(const std::string& input, int rate) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        std::string line =
            input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> chunks(1);
    int j = 1;
    long size = 0;
    for (std::string line : lines) {
        for (size_t at; (at = line.find("&#xa0;")) != std::string::npos;) line.erase(at, 6);
        for (char& c : line) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        for (int c = 0; c < 256; ++c) {
            if (std::isalnum(c) && c < 128) continue;
            if (c == ' ' || c == '.' || c == ',' || c == '?' || c == '!' || c == ';') continue;
            std::replace(line.begin(), line.end(), static_cast<char>(c), ' ');
        }
        chunks.back() += line;
        size += static_cast<long>(line.size());
        ++j;
        if (j < ChunkLineLimit(rate) && size < ChunkSizeLimitKB(rate) * 1024L) continue;
        chunks.emplace_back();
        j = 1;
        size = 0;
    }
    return chunks;
}

std::vector<std::string> cut(const test::TempDir& dir, const std::string& input, int rate,
                             test::RealServices& real) {
    const std::string path = TempPath("output.txt");
    std::ofstream(path, std::ios::binary) << input;
    test::RecordingHost host;
    host.rate = rate;
    const int n = CutTextFileFSO(path, host, real.services);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::vector<std::string> chunks;
    for (int k = 1; k <= n; ++k)
        chunks.push_back(test::ReadBytes(TempPath("output" + ChunkNumber(k) + ".txt")));
    (void)dir;
    return chunks;
}

TEST(ChunkLimits, FollowTheRate) {
    const std::vector<std::tuple<int, int, int>> cases = {
        {10, 1300, 500}, {0, 1300, 500}, {-1, 1175, 455}, {-3, 925, 365}, {-10, 50, 50}};
    for (const auto& [rate, lines, kb] : cases) {
        EXPECT_EQ(ChunkLineLimit(rate), lines) << rate;
        EXPECT_EQ(ChunkSizeLimitKB(rate), kb) << rate;
    }
}

TEST(CleanText, KeepsLettersDigitsSpaceAndFiveMarksAndBlanksEverythingElse) {
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string cleaned = CleanText(all);
    ASSERT_EQ(cleaned.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        const bool kept = (c < 128 && std::isalnum(c)) || c == ' ' || c == '.' || c == ',' ||
                          c == '?' || c == '!' || c == ';';
        EXPECT_EQ(cleaned[static_cast<size_t>(c)], kept ? static_cast<char>(c) : ' ') << c;
    }
}

TEST(CutTextFileFSO, CutsAtTheLineLimit) {
    test::TempDir dir;
    test::RealServices real(dir);
    std::string lines1299, lines1298;
    for (int k = 0; k < 1299; ++k) lines1299 += "ab\n";
    for (int k = 0; k < 1298; ++k) lines1298 += "ab\n";
    auto chunks = cut(dir, lines1299, 0, real);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 2u * 1299);
    EXPECT_EQ(chunks[1], "");
    EXPECT_EQ(cut(dir, lines1298, 5, real).size(), 1u);
    std::string fifty;
    for (int k = 0; k < 100; ++k) fifty += "x\n";
    chunks = cut(dir, fifty, -10, real);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 49u);
    EXPECT_EQ(chunks[1].size(), 49u);
    EXPECT_EQ(chunks[2].size(), 2u);
}

TEST(CutTextFileFSO, CleansEachLineAndJoinsLinesWithoutASeparator) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Hello, World\nIt's 5:30 - done\n", "hello, worldit s 5 30   done"},
        {"a&#xa0;b\r\n", "ab"},
        {"a&#XA0;b", "a  xa0;b"},
        {"&#x&#xa0;a0;", "  xa0;"},  // removal does not look again at what it joined,
        {ToAnsi("Caf\xc3\xa9\tno\xe2\x80\x94w"), "caf  no w"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        const auto chunks = cut(dir, input, 0, real);
        ASSERT_EQ(chunks.size(), 1u) << input;
        EXPECT_EQ(chunks[0], expected) << input;
    }
    EXPECT_TRUE(real.dialogs.messages().empty());
}

TEST(CutTextFileFSO, GivesTheSameChunksAsTheRuleAsWrittenOnRandomText) {
    test::TempDir dir;
    test::RealServices real(dir);
    std::mt19937 random(7);
    const std::string alphabet = "&#xa0;&#XA0;\r\n\n AbZz09.,?!;:'\"\t\x80\xe9\xff";
    for (int round = 0; round < 20; ++round) {
        std::string input;
        const int length = static_cast<int>(random() % 200000);
        for (int k = 0; k < length; ++k) input += alphabet[random() % alphabet.size()];
        const int rate = static_cast<int>(random() % 21) - 10;
        EXPECT_EQ(cut(dir, input, rate, real), referenceChunks(input, rate)) << round;
    }
}

TEST(CutTextFileFSO, ALineLongerThanTheSizeLimitStaysWholeInOneChunk) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::string longLine(60 * 1024, 'a');
    const auto chunks = cut(dir, longLine + "\nb\n", -10, real);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], longLine);
    EXPECT_EQ(chunks[1], "b");
}

}  // namespace
}  // namespace quillon
