/*
 * Checks the pronunciation list from parsing to use. ParseLexicon turns "written = spoken" lines
 * into a Lexicon and collects a LexiconProblem for each bad line; ApplyLexicon rewrites text with
 * the result, and ReadLexiconFile loads a list from disk. A parameterised table covers whole-word,
 * case-blind matching, longest-first entries of several words and replacement in a single pass.
 * Further tests check how bad lines are numbered and described. The last tests run CutIntoChunks
 * and the converter program end to end: the list is applied before the text filter, a bad line is
 * reported while the rest is still used, and a missing list file named with --lexicon is refused
 * with exit code 2.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "conversion/chunking.h"
#include "conversion/lexicon.h"
#include "pipeline_support.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// One table row. what names the case in failure output, list is the lexicon source given to
// ParseLexicon, text is the input, and spoken is the exact string ApplyLexicon must return.
struct LexiconCase {
    const char* what;
    const char* list;
    const char* text;
    const char* spoken;
};

// Empty fixture, present only so TEST_P can draw its LexiconCase rows from
// INSTANTIATE_TEST_SUITE_P below.
class LexiconCases : public ::testing::TestWithParam<LexiconCase> {};

// Each row's list must parse with no problems before its text is checked, so a row with a bad line
// fails here rather than being tested against a partial lexicon.
TEST_P(LexiconCases, ReplaceWholeWordsInAnyCase) {
    const LexiconCase& c = GetParam();
    std::vector<LexiconProblem> problems;
    const Lexicon lexicon = ParseLexicon(c.list, &problems);
    EXPECT_TRUE(problems.empty()) << DescribeLexiconProblems(problems);
    EXPECT_EQ(ApplyLexicon(std::string(c.text), lexicon), c.spoken) << c.what;
}

// Rows are named Case0, Case1 and so on by index, since gtest test names allow only letters,
// digits and underscores, and the what strings contain spaces and commas. Worked rows: "cat = dog"
// on "cat catalogue scat cat's" gives "dog catalogue scat dog's", so an apostrophe ends a word; "a
// = b\nb = c" on "a b" gives "b c", because a replaced word is not looked up again.
INSTANTIATE_TEST_SUITE_P(
    Table, LexiconCases,
    ::testing::Values(
        LexiconCase{"a whole word", "Nguyen = win", "Mr Nguyen said", "Mr win said"},
        LexiconCase{"any case, spoken form as written", "nguyen = Win", "NGUYEN and nguyen",
                    "Win and Win"},
        LexiconCase{"not inside a longer word", "cat = dog", "cat catalogue scat cat's",
                    "dog catalogue scat dog's"},
        LexiconCase{"next to punctuation", "SQL = sequel", "(SQL), SQL. SQL2",
                    "(sequel), sequel. SQL2"},
        LexiconCase{"a written form with symbols the filter would drop", "C++ = see plus plus",
                    "C++ and C++17", "see plus plus and C++17"},
        LexiconCase{"several words, the longest first", "New = knew\nNew York = big apple",
                    "New York is new", "big apple is knew"},
        LexiconCase{"spoken forms are not looked up again", "a = b\nb = c", "a b", "b c"},
        LexiconCase{"letters beyond ASCII, in any case", "Émile = ay meal", "ÉMILE émile emile",
                    "ay meal ay meal emile"},
        LexiconCase{"a later entry for the same word wins", "tom = one\nTom = two", "Tom", "two"},
        LexiconCase{"comments, blank lines and spaces around", "# names\n\n  Ada  =  ay da  \n",
                    "Ada", "ay da"},
        LexiconCase{"an empty list changes nothing", "", "Anything at all.", "Anything at all."},
        LexiconCase{"a list of comments changes nothing", "# only = a comment\n", "only", "only"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(LexiconList, ReportsEachBadLineWithItsNumberAndStillAppliesTheRest) {
    std::vector<LexiconProblem> problems;
    const Lexicon lexicon = ParseLexicon(
        "# pronunciations\r\nquillon = kwillon\r\nno equals sign\n = nothing written\nempty =\n"
        "bad \xff byte = x\ntarnwell = tarn well",
        &problems);
    ASSERT_EQ(problems.size(), 4u) << DescribeLexiconProblems(problems);
    EXPECT_EQ(problems[0].line, 3);
    EXPECT_EQ(problems[1].line, 4);
    EXPECT_EQ(problems[2].line, 5);
    EXPECT_EQ(problems[3].line, 6);
    // A description is "line N: " plus the reason and a newline, and it says the line is left out
    // rather than ending the parse.
    EXPECT_EQ(DescribeLexiconProblems({problems[0]}),
              "line 3: no \"=\" between the written and the spoken form, left out\n");
    // Quillon and Tarnwell match their lowercase written forms, and the replacements appear
    // exactly as written in the list.
    EXPECT_EQ(ApplyLexicon(std::string("Quillon by Tarnwell"), lexicon), "kwillon by tarn well");
}

// A missing file, an empty path and empty text each give an empty Lexicon. The shared problems
// vector stays empty across all three calls, so an absent list is not an error at this level.
TEST(LexiconList, AMissingFileIsAnEmptyList) {
    test::TempDir dir;
    std::vector<LexiconProblem> problems;
    EXPECT_TRUE(ReadLexiconFile(dir.file("none.txt"), &problems).empty());
    EXPECT_TRUE(ReadLexiconFile("", &problems).empty());
    EXPECT_TRUE(ParseLexicon("", &problems).empty());
    EXPECT_TRUE(problems.empty());
}

// The list's bad second line is dropped without stopping the cut. The chunk shows matches in any
// case (c#, dr) replaced, and km/h taken by the list ahead of the filter's own unit wording, while
// "2 kg" still reaches that wording as "2 kilograms". The result of 1 goes with the single
// output001.txt checked below.
TEST(CutIntoChunks, AppliesThePronunciationListBeforeTheFilterOnEveryLine) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    host.pronunciationList = dir.write(
        "pronunciations.txt", "C# = see sharp\nbroken line\nDr = doctor\nkm/h = clicks an hour\n");
    const std::string path =
        dir.write("output.txt", "Dr Who writes C#.\nc# again, dr\nAt 5 km/h, 7 km/h or 2 kg.\n");
    // The list wins over the voice's own way of saying a unit.
    ASSERT_EQ(CutIntoChunks(path, host.rate, host.pronunciationList, "en-GB", real.dialogs), 1);
    EXPECT_EQ(test::ReadBytes(dir.file("output001.txt")),
              "doctor Who writes see sharp.\nsee sharp again, doctor\n"
              "At 5 clicks an hour, 7 clicks an hour or 2 kilograms.\n");
}

// With the list file absent and no language given, the filter alone acts: C# loses its '#' and
// becomes "C ", the same symbol the list preserved in the test above.
TEST(CutIntoChunks, KeepsTheTextAsItIsWithoutAPronunciationList) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::RecordingHost host;
    host.pronunciationList = dir.file("missing.txt");
    const std::string path = dir.write("output.txt", "Dr Who writes C#.\n");
    ASSERT_EQ(CutIntoChunks(path, host.rate, host.pronunciationList, "", real.dialogs), 1);
    EXPECT_EQ(test::ReadBytes(dir.file("output001.txt")), "Dr Who writes C .\n");
}

// A bad list line goes to stderr as program name, list path, then the same description
// ParseLexicon gives. The exit code is still 0, and the MP3 is written into --out; with -q, stdout
// carries only the MP3's path.
TEST(ConverterWithAPronunciationList, NamesABadLineAndConvertsWithTheRest) {
    test::TempDir dir;
    const std::string doc = dir.write("docs/names.txt", "Nguyen wrote this.\n");
    const std::string list = dir.write("words.txt", "Nguyen = win\nbroken\n");
    fs::create_directories(dir.path() / "out");
    const test::ConverterRun run = test::RunConverter(
        dir, {"-q", "--lexicon", QString::fromStdString(list), "--out",
              QString::fromStdString(dir.file("out")), QString::fromStdString(doc)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, dir.file("out/names.mp3") + "\n");
    EXPECT_EQ(run.err,
              "quillon-convert: " + list +
                  ": line 2: no \"=\" between the written and the spoken form, left out\n");
}

// Unlike ReadLexiconFile, which treats a missing file as an empty list, the converter refuses an
// unreadable --lexicon path: exit code 2, a message naming the pronunciation list, and no MP3
// beside the document.
TEST(ConverterWithAPronunciationList, RefusesAListFileThatIsNotThere) {
    test::TempDir dir;
    const std::string doc = dir.write("docs/names.txt", "Nguyen wrote this.\n");
    const test::ConverterRun run =
        test::RunConverter(dir, {"--lexicon", QString::fromStdString(dir.file("missing.txt")),
                                 "--beside", QString::fromStdString(doc)});
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("cannot read the pronunciation list"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(dir.file("docs/names.mp3")));
}

}  // namespace
}  // namespace quillon
