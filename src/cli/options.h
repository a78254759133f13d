#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillon {

// What the command line asks for; options left out are empty.
struct CommandLine {
    std::optional<std::string> outFolder;  // --out DIR
    bool beside = false;                   // --beside
    std::optional<std::string> voice;      // --voice NAME|INDEX
    std::optional<int> volume;             // --volume 0..100
    std::optional<int> rate;               // --rate -10..10
    bool listVoices = false;
    bool help = false;                        // --help, -h
    bool version = false;                     // --version
    bool quiet = false;                       // --quiet, -q
    std::optional<std::string> filesFrom;     // --files-from FILE ("-": standard input)
    bool nulSeparated = false;                // -0, --null: the list is NUL-separated
    bool skipExisting = false;                // --skip-existing
    std::optional<std::string> lexicon;       // --lexicon FILE
    std::optional<int> jobs;                  // --jobs N: encoders at once
    bool json = false;                        // --json: one JSON line per document
    std::optional<std::uintmax_t> cacheSize;  // --cache-size SIZE: the piece cache's limit
    bool noCache = false;                     // --no-cache: no piece is kept or reused
    std::optional<std::string> format;        // --format mp3|m4b
    std::optional<std::string> subtitles;     // --subtitles srt|lrc|none
    std::optional<std::string> voicesDir;     // --voices-dir DIR: Piper voices there too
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

// A whole number of at most nine digits, with an optional sign.
std::optional<int> WholeNumber(const std::string& text);

// The paths of a list file: one a line, or NUL-separated. Empty entries are
// left out.
std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated);

}  // namespace quillon
