#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

struct Outcome {
    int code;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    test::FakeServices fake;
    CommandLineServices services{fake.settings, fake.speech, fake.word, fake.processes};
    std::ostringstream out, err;
    const int code = RunCommandLine(args, services, out, err, false);
    return {code, out.str(), err.str()};
}

TEST(QuillonConvertHelp, PrintsEveryOptionAndTheExitCodesOnStandardOutput) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"--out", "x", "--help"}}) {
        const Outcome result = run(args);
        EXPECT_EQ(result.code, kExitAllConverted);
        EXPECT_EQ(result.err, "");
        for (const char* option :
             {"--out", "--beside", "--voice", "--volume", "--rate", "--list-voices", "--jobs",
              "--format", "--subtitles", "--help", "--version", "Exit status"}) {
            EXPECT_NE(result.out.find(option), std::string::npos) << option;
        }
    }
}

TEST(QuillonConvertHelp, VersionIsOneLineWithTheProgramsName) {
    const Outcome result = run({"--version"});
    EXPECT_EQ(result.code, kExitAllConverted);
    EXPECT_EQ(result.out.rfind("quillon-convert ", 0), 0u) << result.out;
    EXPECT_EQ(result.out.back(), '\n');
    EXPECT_EQ(result.out.find('\n'), result.out.size() - 1);
}

TEST(QuillonConvertHelp, AnUnknownOptionIsAUsageErrorOnStandardError) {
    const Outcome result = run({"--frobnicate", "a.docx"});
    EXPECT_EQ(result.code, kExitUsage);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("unknown option --frobnicate"), std::string::npos);
}

TEST(QuillonConvertOptions, ContradictionsAndAMissingListAreUsageErrors) {
    test::TempDir dir;
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"-0", "a.docx"}, "-0 goes with --files-from"},
        {{"--files-from"}, "--files-from needs a value"},
        {{"--files-from", dir.file("missing.txt")}, "cannot read the list"},
        {{"--out", "x", "--beside", "a.docx"}, "exclude each other"},
        {{"--quiet"}, "no document given"},
        {{"--jobs", "0", "a.docx"}, "--jobs takes a whole number from 1 to 1024"},
        {{"--jobs", "two", "a.docx"}, "--jobs takes a whole number from 1 to 1024"},
        {{"a.docx", "--jobs"}, "--jobs needs a value"},
        {{"--format", "ogg", "a.docx"}, "--format takes mp3 or m4b"},
        {{"--subtitles", "vtt", "a.docx"}, "--subtitles takes srt, lrc or none"},
        {{"a.docx", "--subtitles"}, "--subtitles needs a value"},
    };
    for (const auto& c : cases) {
        const Outcome result = run(c.args);
        EXPECT_EQ(result.code, kExitUsage) << c.says;
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

TEST(QuillonConvertSandbox, AWordProcessorWithoutItsSandboxIsSaidOnceEvenWhenQuiet) {
    test::TempDir dir;
    const std::string a = dir.write("in/a.txt", "First.");
    const std::string b = dir.write("in/b.txt", "Second.");
    for (const bool quiet : {false, true}) {
        test::FakeServices fake;
        fake.word.sandboxProblem = "bubblewrap (bwrap) is not installed";
        CommandLineServices services{fake.settings, fake.speech, fake.word, fake.processes};
        std::ostringstream out, err;
        std::vector<std::string> args = {"--out", dir.file("in"), a, b};
        if (quiet) args.insert(args.begin(), "-q");
        RunCommandLine(args, services, out, err, false);
        const std::string note =
            "quillon-convert: the word processor runs without its sandbox: bubblewrap (bwrap) is "
            "not installed\n";
        const size_t at = err.str().find(note);
        EXPECT_NE(at, std::string::npos) << err.str();
        EXPECT_EQ(err.str().find(note, at + 1), std::string::npos) << err.str();
    }
}

TEST(PathList, SplitsAtLinesOrNulsAndLeavesOutEmptyEntries) {
    EXPECT_EQ(SplitPathList("a.docx\nb c.odt\n\n/x/d.rtf", false),
              (std::vector<std::string>{"a.docx", "b c.odt", "/x/d.rtf"}));
    EXPECT_EQ(SplitPathList(std::string("line\nbreak.docx\0\0e.txt\0", 22), true),
              (std::vector<std::string>{"line\nbreak.docx", "e.txt"}));
    EXPECT_TRUE(SplitPathList("", false).empty());
    EXPECT_TRUE(SplitPathList("\n\n", false).empty());
}

TEST(ProgressLine, ShowsTheDocumentOfTheTotalThePercentAndTheTimeLeft) {
    using std::chrono::seconds;
    const struct {
        int number, total, percent;
        std::string name;
        std::optional<seconds> left;
        size_t width;
        std::string expected;
    } cases[] = {
        {3, 10, 45, "report.docx", seconds(80), 79, "[3/10] report.docx  45%  1:20 left"},
        {1, 1, 0, "a.odt", std::nullopt, 79, "[1/1] a.odt  0%"},
        {2, 2, 99, "b.rtf", seconds(3 * 3600 + 65), 79, "[2/2] b.rtf  99%  3:01:05 left"},
        {1, 2, 5, "a-very-long-name-of-a-document.docx", seconds(9), 30,
         "[1/2] ...t.docx  5%  0:09 left"},
        {1, 2, 5, "caf\xc3\xa9-\xc3\xa9t\xc3\xa9.docx", std::nullopt, 21,
         "[1/2] ...t\xc3\xa9.docx  5%"},
        // The cut would fall inside "é": the whole character goes.
        {1, 2, 5, "caf\xc3\xa9-\xc3\xa9t\xc3\xa9.docx", std::nullopt, 19, "[1/2] ....docx  5%"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressLine(c.number, c.total, c.name, c.percent, c.left, c.width), c.expected);
        EXPECT_LE(ProgressLine(c.number, c.total, c.name, c.percent, c.left, c.width).size(),
                  c.width);
    }
}

}  // namespace
}  // namespace quillon
