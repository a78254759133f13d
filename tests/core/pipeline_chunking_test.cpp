/*
 * Tests how cleaned text is cut into chunk files. ChunkLineLimit and ChunkSizeLimitKB give the
 * per-chunk limits for a speech rate, and CleanText is checked over all of ASCII. CutIntoChunks is
 * run through cut(), which writes the run's output.txt and reads back each numbered chunk file.
 * Every result is compared with referenceChunks, which applies the same cleaning and limits line
 * by line, both for fixed inputs in many scripts and for seeded random text.
 */
#include <gtest/gtest.h>

#include <random>

#include "conversion/chunking.h"
#include "core/path_names.h"
#include "pipeline_support.h"
#include "support/plain_cleaning.h"

namespace quillon {
namespace {

// The rule written out plainly: whole lines, the entity removed, lower case,
// then each character judged by its neighbours; a line break stays one.
std::vector<std::string> referenceChunks(std::string input, int rate) {
    // A byte-order mark at the very start is removed before splitting, so it never reaches the
    // first line.
    if (input.rfind("\xef\xbb\xbf", 0) == 0) input.erase(0, 3);
    std::vector<std::pair<std::string, bool>> lines;  // text, ended by a line break
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        std::string line =
            input.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A carriage return is dropped only when it comes just before a line break. A final line
        // without a break keeps it and lets the cleaner handle it.
        if (end != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
        lines.emplace_back(line, end != std::string::npos);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::vector<std::string> chunks(1);
    // j counts the lines in the current chunk starting from 1. A chunk is closed after the line
    // that makes j reach the line limit or makes size reach the size limit. At rate 0 the line
    // limit is 1300, so a chunk holds 1299 lines. Closing always starts a new chunk, so input that
    // ends exactly at a limit leaves a final empty chunk.
    int j = 1;
    long size = 0;
    for (auto [line, lineBreak] : lines) {
        // PlainCleanLine adds the cleaned line's size to size, and the limit check after it
        // depends on that running count.
        chunks.back() += test::PlainCleanLine(line, lineBreak, size);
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
    const std::string path = real.run().File("output.txt");
    std::ofstream(path, std::ios::binary) << input;
    // CutIntoChunks returns the number of chunk files and must remove output.txt, which the next
    // line checks.
    const int n = CutIntoChunks(path, rate, "", "", real.dialogs);
    EXPECT_FALSE(std::filesystem::exists(path));
    std::vector<std::string> chunks;
    for (int k = 1; k <= n; ++k)
        chunks.push_back(test::ReadBytes(real.run().File("output" + ChunkNumber(k) + ".txt")));
    (void)dir;
    return chunks;
}

TEST(ChunkLimits, FollowTheRate) {
    // Each case is a rate, a line limit and a size limit in KB. Rates 10 and 0 give the same
    // limits. Below zero, each step takes away 125 lines and 45 KB, so -10 gives 1300 - 1250 = 50
    // lines and 500 - 450 = 50 KB.
    const std::vector<std::tuple<int, int, int>> cases = {
        {10, 1300, 500}, {0, 1300, 500}, {-1, 1175, 455}, {-3, 925, 365}, {-10, 50, 50}};
    for (const auto& [rate, lines, kb] : cases) {
        EXPECT_EQ(ChunkLineLimit(rate), lines) << rate;
        EXPECT_EQ(ChunkSizeLimitKB(rate), kb) << rate;
    }
}

TEST(CleanText, KeepsEveryAsciiLetterDigitSpaceFiveMarksAndSpokenSignAndBlanksEveryOther) {
    std::string all;
    for (int c = 0; c < 128; ++c) all += static_cast<char>(c);
    // Every code from 0 to 127 maps to exactly one output byte, either itself or a space.
    const std::string cleaned = CleanText(all);
    ASSERT_EQ(cleaned.size(), 128u);
    for (int c = 0; c < 128; ++c) {
        const bool kept = std::isalnum(c) || c == ' ' || c == '.' || c == ',' || c == '?' ||
                          c == '!' || c == ';' || c == '%' || c == '$' || c == '&' || c == '+' ||
                          c == '=';
        EXPECT_EQ(cleaned[static_cast<size_t>(c)], kept ? static_cast<char>(c) : ' ') << c;
    }
}

TEST(CutIntoChunks, CutsAtTheLineLimit) {
    test::TempDir dir;
    test::RealServices real(dir);
    std::string lines1299, lines1298;
    for (int k = 0; k < 1299; ++k) lines1299 += "ab\n";
    for (int k = 0; k < 1298; ++k) lines1298 += "ab\n";
    // 1299 lines reach the 1300-line limit at rate 0, so the second chunk is empty. 1298 lines at
    // rate 5 stay in one chunk.
    auto chunks = cut(dir, lines1299, 0, real);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].size(), 3u * 1299);  // "ab" and the line break
    EXPECT_EQ(chunks[1], "");
    EXPECT_EQ(cut(dir, lines1298, 5, real).size(), 1u);
    std::string fifty;
    for (int k = 0; k < 100; ++k) fifty += "x\n";
    // At -10 the limit is 50 lines, so a chunk holds 49 lines of "x\n", which is 98 bytes. The 100
    // lines give 49 + 49 + 2, and the last chunk is 4 bytes.
    chunks = cut(dir, fifty, -10, real);
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].size(), 98u);
    EXPECT_EQ(chunks[1].size(), 98u);
    EXPECT_EQ(chunks[2].size(), 4u);
}

TEST(CutIntoChunks, CleansEachLineForSpeechInEveryScript) {
    test::TempDir dir;
    test::RealServices real(dir);
    // Each pair is an input and its single expected chunk at rate 0. Every input must also match
    // referenceChunks, and none may raise a dialog message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        // a line break is one line break, the last line's end none
        {"Hello, World\nIt's 5:30 - done\n", "Hello, World\nIt's 5 30   done\n"},
        {"end of one\r\nstart of two", "end of one\nstart of two"},
        // accents, sharp s, Greek, Cyrillic, CJK, digits of other scripts
        {"Café ÉTÉ", "Café ÉTÉ"},
        {"Straße ẞ", "Straße ẞ"},
        {"Καλημέρα;", "Καλημέρα;"},
        {"Привет, Ёлка!", "Привет, Ёлка!"},
        {"中文。日本", "中文. 日本"},
        // forms that are another's look are given plain; their marks keep a space
        {"＝＋％ＡＢＣ１０！次", "=+%ABC10! 次"},
        {"ﬁne ㎞ ①", "fine km 1"},
        {"\uFEE3\u0631\uFEA3\uFE91\u0627", "\u0645\u0631\u062D\u0628\u0627"},  // Arabic shapes
        {"x² ½", "x² ½"},
        {"٣ x²", "٣ x²"},
        // an accent or vowel sign written as a combining mark stays with its letter
        {"e\u0301 \u0301 हिन", "e\u0301   हिन"},
        // apostrophes only between two letters; quotes and dashes are spaces
        {"It’s l'homme", "It’s l'homme"},
        {"'quoted' 5'30 o'' don'", " quoted  5 30 o   don "},
        {"\"Say\" “no” «non»", " Say   no   non "},
        {"a-b – c—d", "a b   c d"},
        {"tab\there: (x) [y] {z} /\\ @#$%", "tab here,  x   y   z       $%"},
        // the entity, exact and case-sensitive, before anything else
        {"a&#xa0;b\r\n", "ab\n"},
        {"a&#XA0;b", "a& XA0;b"},
        {"&#x&#xa0;a0;", "& xa0;"},  // removal does not look again at what it joined,
        {"it&#xa0;'s", "it's"},
        {"\u00a0no\u00a0break", " no break"},
        // a byte-order mark at the start is no text; bytes that are not UTF-8 are spaces
        {"\ufeffBOM", "BOM"},
        {"caf\xe9 ok", "caf  ok"},
        {"", ""},
    };
    for (const auto& [input, expected] : cases) {
        const auto chunks = cut(dir, input, 0, real);
        ASSERT_EQ(chunks.size(), 1u) << input;
        EXPECT_EQ(chunks[0], expected) << input;
        EXPECT_EQ(chunks, referenceChunks(input, 0)) << input;
    }
    EXPECT_TRUE(real.dialogs.messages().empty());
}

TEST(CutIntoChunks, CountsTheSizeLimitInCharactersNotBytes) {
    test::TempDir dir;
    test::RealServices real(dir);
    // 51,200 characters of two bytes each fill the -10 limit in one line.
    std::string greek;
    for (int k = 0; k < 51199; ++k) greek += "\xce\xb1";
    auto chunks = cut(dir, greek + "\n\xce\xb2\n", -10, real);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], greek + "\n");
    EXPECT_EQ(chunks[1], "\xce\xb2\n");
    // One character fewer stays below the limit, twice as many bytes or not.
    EXPECT_EQ(cut(dir, greek.substr(2) + "\n", -10, real).size(), 1u);
}

TEST(CutIntoChunks, GivesTheSameChunksAsTheRuleAsWrittenOnRandomText) {
    test::TempDir dir;
    test::RealServices real(dir);
    // A fixed seed makes every run draw the same 20 inputs and rates.
    std::mt19937 random(7);
    // Tokens are drawn whole, so the input mixes line endings, entity fragments, ASCII punctuation
    // and multi-byte characters. Multi-byte characters are never split by the draw.
    const std::vector<std::string> alphabet = {"&",
                                               "#",
                                               "x",
                                               "a0;",
                                               "&#xa0;",
                                               "&#XA0;",
                                               "\r",
                                               "\n",
                                               "\r\n",
                                               " ",
                                               "A",
                                               "b",
                                               "Z",
                                               "z",
                                               "0",
                                               "9",
                                               ".",
                                               ",",
                                               "?",
                                               "!",
                                               ";",
                                               ":",
                                               "'",
                                               "\"",
                                               "\t",
                                               "-",
                                               "\xc3\xa9",
                                               "\xc3\x89",
                                               "\xc3\x9f",
                                               "\xce\xa3",
                                               "\xd1\x8f",
                                               "\xe4\xb8\xad",
                                               "\xe2\x80\x99",
                                               "\xe2\x80\x94",
                                               "\xcc\x81",
                                               "\xd9\xa3",
                                               "\xc2\xab",
                                               "%",
                                               "\xc2\xad",
                                               "\xe3\x80\x82",
                                               "\xe2\x82\xac",
                                               "\xe0\xa4\xbf",
                                               "\xf0\x9f\x98\x80"};
    for (int round = 0; round < 20; ++round) {
        std::string input;
        // Each round takes up to 99,999 tokens and a rate from -10 to 10 inclusive.
        const int length = static_cast<int>(random() % 100000);
        for (int k = 0; k < length; ++k) input += alphabet[random() % alphabet.size()];
        const int rate = static_cast<int>(random() % 21) - 10;
        EXPECT_EQ(cut(dir, input, rate, real), referenceChunks(input, rate)) << round;
    }
}

TEST(CutIntoChunks, ALineLongerThanTheSizeLimitStaysWholeInOneChunk) {
    test::TempDir dir;
    test::RealServices real(dir);
    // A 60 KB line is longer than the 50 KB limit at -10, yet it stays whole. The chunk closes
    // after it, so "b" starts the next chunk.
    const std::string longLine(60 * 1024, 'a');
    const auto chunks = cut(dir, longLine + "\nb\n", -10, real);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0], longLine + "\n");
    EXPECT_EQ(chunks[1], "b\n");
}

}  // namespace
}  // namespace quillon
