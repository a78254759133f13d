#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "support/fake_platform.h"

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
        for (const char* option : {"--out", "--beside", "--voice", "--volume", "--rate",
                                   "--list-voices", "--help", "--version", "Exit status"}) {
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

}  // namespace
}  // namespace quillon
