#include "cli/options.h"

#include <cctype>

#include "app/start_conversion.h"
#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "core/text.h"
#include "settings/settings.h"

namespace quillon {

std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size() || text.size() > 9) return std::nullopt;
    for (size_t k = at; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    }
    return std::stoi(text);
}

namespace {

// "mp3|m4b", "srt|lrc|none": the words an option takes, from its formats' table.
std::string audioChoices() {
    std::string words;
    for (const AudioFormat* format : AudioFormats())
        words += (words.empty() ? "" : "|") + std::string(format->name);
    return words;
}

std::string subtitleChoices() {
    std::string words;
    for (const SubtitleFormat* format : SubtitleFormats()) words += std::string(format->name) + "|";
    return words + kNoSubtitles;
}

// An option and its description as the help lists them: the description from
// the 24th column, its words wrapped within 80.
std::string helpEntry(const std::string& option, const std::string& description) {
    constexpr size_t kColumn = 23;
    std::string text = "  " + option;
    size_t width = text.size();
    if (width + 1 > kColumn) {
        text += "\n";
        width = 0;
    }
    std::string line;
    auto flush = [&] {
        text += std::string(kColumn - width, ' ') + line + "\n";
        width = 0;
        line.clear();
    };
    for (const std::string& word : SplitAt(description, ' ')) {
        if (!line.empty() && kColumn + line.size() + 1 + word.size() > 80) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    flush();
    return text;
}

std::string formatHelp() {
    std::string kinds;
    const auto& formats = AudioFormats();
    for (size_t k = 0; k < formats.size(); ++k)
        kinds += (k == 0 ? "" : ", or ") + std::string(formats[k]->description);
    return helpEntry("--format " + audioChoices(),
                     "what each document's speech is saved as: " + kinds +
                         " (default: the stored \"Audio Format\", else " +
                         DefaultAudioFormat().name + ")");
}

}  // namespace

std::string CommandLineUsage() {
    return "usage: quillon-convert [--out DIR | --beside] [--voice NAME|KEY|INDEX] [--volume "
           "0..100]\n"
           "                       [--rate -10..10] [--quiet] [--list-voices] [--voices-dir DIR]\n"
           "                       [--skip-existing] [--lexicon FILE] [--jobs N] [--json]\n"
           "                       [--cache-size SIZE | --no-cache] [--format " +
           audioChoices() +
           "]\n"
           "                       [--subtitles " +
           subtitleChoices() +
           "]\n"
           "                       [--files-from FILE [-0]] PATH...\n";
}

std::string CommandLineHelp() {
    return CommandLineUsage() +
           "\n"
           "Converts word-processor documents (and folders of them) into spoken MP3 files,\n"
           "one MP3 per document, named after it. Each MP3 written is printed on standard\n"
           "output; progress and the reason for every document without an MP3 go to\n"
           "standard error. Settings left out are read from the window's stored settings.\n"
           "\n"
           "Options:\n"
           "  --out DIR            write the MP3s into DIR\n"
           "  --beside             write each MP3 beside its document\n"
           "  --voice NAME|KEY|INDEX\n"
           "                       the voice, by name, key or number in --list-voices;\n"
           "                       auto: each document in a voice of its own language\n"
           "  --volume 0..100      the volume\n"
           "  --rate -10..10       the speaking rate (0 is the voice's normal speed)\n"
           "  --list-voices        print the voices: number, name, key, engine and\n"
           "                       language, a tab between\n"
           "  --voices-dir DIR     also list the Piper voices in DIR (NAME.onnx with\n"
           "                       NAME.onnx.json; default: the stored \"Voices Folder\")\n"
           "  --files-from FILE    also convert the paths listed in FILE, one a line\n"
           "                       (\"-\": standard input)\n"
           "  -0, --null           the list of --files-from is NUL-separated\n"
           "  --skip-existing      leave out each document whose MP3 already exists and\n"
           "                       speaks it as it is now (counted as converted)\n"
           "  --lexicon FILE       the pronunciation list to use in place of the user's\n"
           "                       \"pronunciations.txt\" (lines \"written = spoken\")\n"
           "  --jobs N             encode with N programs at once (default: one per core,\n"
           "                       here " +
           std::to_string(DefaultJobs()) +
           "); the MP3s are the same for every N\n"
           "  --cache-size SIZE    keep at most SIZE (\"2G\", \"500M\", bytes) of encoded\n"
           "                       pieces in the cache shared with the window, so a\n"
           "                       stopped or edited document is spoken again only where\n"
           "                       its text is new (default: the stored \"Piece Cache Size\",\n"
           "                       else 2G)\n"
           "  --no-cache           neither use nor fill the piece cache\n" +
           formatHelp() + "  --subtitles " + subtitleChoices() +
           "\n"
           "                       also write subtitles that follow the speech beside each\n"
           "                       audio file, named after it: NAME.srt or NAME.lrc\n"
           "                       (default: the stored \"Subtitles\", else none)\n"
           "  --json               print one JSON object a line on standard output, one\n"
           "                       per document as it finishes, in place of the MP3 paths:\n"
           "                       \"document\", \"status\" (\"converted\", \"failed\",\n"
           "                       \"skipped\" or \"stopped\"), \"mp3\", \"reason\" and "
           "\"seconds\"\n"
           "                       (the audio's length), \"files\" (\"audio\", and\n"
           "                       \"subtitles\" when written) and\n"
           "                       \"metadata\" (the document's own \"title\", \"author\",\n"
           "                       \"language\", and \"cover\": true when its tag has the\n"
           "                       cover); a field that does not apply is null\n"
           "  -q, --quiet          print nothing on standard error but errors\n"
           "  -h, --help           print this help and exit\n"
           "  --version            print the version and exit\n"
           "  --                   what follows are paths, even when they begin with -\n"
           "\n"
           "A folder is searched as a folder dropped on the window's list is. On a\n"
           "terminal, progress is one line that updates in place; elsewhere it is one\n"
           "line per document.\n"
           "Paths are printed with their control characters escaped (\\n, \\t, \\xHH)\n"
           "and a backslash doubled, so each path stays on one line.\n"
           "\n"
           "Exit status:\n"
           "  0  every document was converted\n"
           "  1  at least one document gave no MP3\n"
           "  2  the command line was wrong\n";
}

std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& result) {
    bool optionsEnd = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            result.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        auto value = [&]() -> std::optional<std::string> {
            if (k + 1 >= args.size()) return std::nullopt;
            return args[++k];
        };
        if (arg == "--help" || arg == "-h") {
            result.help = true;
        } else if (arg == "--version") {
            result.version = true;
        } else if (arg == "--quiet" || arg == "-q") {
            result.quiet = true;
        } else if (arg == "-0" || arg == "--null") {
            result.nulSeparated = true;
        } else if (arg == "--files-from") {
            const auto file = value();
            if (!file) return arg + " needs a value";
            result.filesFrom = *file;
        } else if (arg == "--lexicon") {
            const auto file = value();
            if (!file) return arg + " needs a value";
            result.lexicon = *file;
        } else if (arg == "--jobs" || arg == "-j") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            const auto number = WholeNumber(*text);
            if (!number || *number < 1 || *number > 1024) {
                return arg + " takes a whole number from 1 to 1024";
            }
            result.jobs = *number;
        } else if (arg == "--json") {
            result.json = true;
        } else if (arg == "--no-cache") {
            result.noCache = true;
        } else if (arg == "--cache-size") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            const auto bytes = ParseCacheSize(*text);
            if (!bytes) return arg + " takes a size such as 2G, 500M or a number of bytes";
            result.cacheSize = *bytes;
        } else if (arg == "--format" || arg == "--subtitles") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            const std::string chosen = LowerAscii(*text);
            if (arg == "--format") {
                if (FindAudioFormat(chosen) == nullptr) return arg + " takes " + AudioFormatWords();
                result.format = chosen;
            } else {
                if (chosen != kNoSubtitles && FindSubtitleFormat(chosen) == nullptr)
                    return arg + " takes " + SubtitleFormatWords();
                result.subtitles = chosen;
            }
        } else if (arg == "--skip-existing") {
            result.skipExisting = true;
        } else if (arg == "--beside") {
            result.beside = true;
        } else if (arg == "--list-voices") {
            result.listVoices = true;
        } else if (arg == "--voices-dir") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            result.voicesDir = *text;
        } else if (arg == "--out" || arg == "--voice" || arg == "--volume" || arg == "--rate") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            if (arg == "--out") {
                result.outFolder = *text;
            } else if (arg == "--voice") {
                result.voice = *text;
            } else {
                const auto number = WholeNumber(*text);
                const bool volume = arg == "--volume";
                const int low = volume ? ranges::kVolumeMin : ranges::kRateMin;
                const int high = volume ? ranges::kVolumeMax : ranges::kRateMax;
                if (!number || *number < low || *number > high) {
                    return arg + " takes a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high);
                }
                (volume ? result.volume : result.rate) = *number;
            }
        } else {
            return "unknown option " + arg;
        }
    }
    if (result.help || result.version) return std::nullopt;
    if (result.outFolder && result.beside) return "--out and --beside exclude each other";
    if (result.nulSeparated && !result.filesFrom) return "-0 goes with --files-from";
    if (result.noCache && result.cacheSize) return "--cache-size and --no-cache exclude each other";
    if (result.paths.empty() && !result.listVoices && !result.filesFrom) return "no document given";
    return std::nullopt;
}

std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated) {
    std::vector<std::string> paths;
    for (std::string& entry : SplitAt(text, nulSeparated ? '\0' : '\n')) {
        if (!entry.empty()) paths.push_back(std::move(entry));
    }
    return paths;
}

}  // namespace quillon
