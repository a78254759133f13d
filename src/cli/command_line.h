#pragma once

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

class SettingsStore;
class SpeechEngine;
class WordProcessor;
class ProcessRunner;

// What the command line asks for; options left out are empty.
struct CommandLine {
    std::optional<std::string> outFolder;  // --out DIR
    bool beside = false;                   // --beside
    std::optional<std::string> voice;      // --voice NAME|INDEX
    std::optional<int> volume;             // --volume 0..100
    std::optional<int> rate;               // --rate -10..10
    bool listVoices = false;
    bool help = false;                     // --help, -h
    bool version = false;                  // --version
    bool quiet = false;                    // --quiet, -q
    std::optional<std::string> filesFrom;  // --files-from FILE ("-": standard input)
    bool nulSeparated = false;             // -0, --null: the list is NUL-separated
    bool skipExisting = false;             // --skip-existing
    std::optional<std::string> lexicon;    // --lexicon FILE
    std::optional<int> jobs;               // --jobs N: encoders at once
    std::vector<std::string> paths;
};

inline constexpr int kExitAllConverted = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

std::string CommandLineUsage();
// The whole help: usage, every option and the exit codes.
std::string CommandLineHelp();

// Parses the arguments after the program name. Returns the error text on a
// usage error.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& result);

// The outside things the front end works through.
struct CommandLineServices {
    SettingsStore& settings;  // read only
    SpeechEngine& speech;
    WordProcessor& word;
    ProcessRunner& processes;
};

// Converts every document the command line names through the window's driver.
// Prints each MP3 written on `out`, progress and every document without an MP3
// (with the reason) on `err`. `in` is read for "--files-from -". Returns the
// exit code.
int RunCommandLine(const std::vector<std::string>& args, CommandLineServices& services,
                   std::ostream& out, std::ostream& err, bool errIsTerminal,
                   std::istream* in = nullptr);

// The paths of a list file: one a line, or NUL-separated. Empty entries are
// left out.
std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated);

// The terminal's progress line: "[3/10] name  45%  1:20 left". The time left is
// left out while unknown; the line is cut to `width` characters.
std::string ProgressLine(int documentNumber, int documentCount, const std::string& name,
                         int percent, std::optional<std::chrono::seconds> left, size_t width);

}  // namespace quillon
