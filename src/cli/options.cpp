/*
 * Turns quillon-convert's arguments into a CommandLine and builds its usage and help text.
 * ParseCommandLine reads the arguments once, in order, sorting each into a path or an option, and
 * an option that takes a value consumes the next argument; the checks between options come only
 * after the whole list is read. The choices the usage and help show for --format and --subtitles
 * are read from the format tables, so they follow those tables. SplitPathList breaks the text read
 * for --files-from into paths, and WholeNumber is the number check every numeric option shares.
 */
#include "cli/options.h"

#include <cctype>

#include "app/start_conversion.h"
#include "audio/audio_format.h"
#include "audio/subtitle_format.h"
#include "core/text.h"
#include "core/translation.h"
#include "settings/settings.h"

namespace quillon {

// Accepts one optional sign followed only by digits, at most nine characters in all, so std::stoi
// never leaves the int range (the largest accepted is 999999999). For example, "+12" gives 12,
// while "-", "12a", "" and "1234567890" give nullopt.
std::optional<int> WholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // `at` skips a leading sign so that only the characters after it are checked as digits.
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A sign alone has no digits and is rejected. The length limit counts the sign too, so
    // "-12345678" is the longest negative value accepted.
    if (at == text.size() || text.size() > 9) return std::nullopt;
    for (size_t k = at; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    }
    return std::stoi(text);
}

namespace {

// "mp3|m4b", "srt|lrc|none": the words an option takes, from its formats' table.
std::string audioChoices() {
    // Puts "|" only between names, so one format gives its bare name and no format gives an empty
    // string.
    std::string words;
    for (const AudioFormat* format : AudioFormats())
        words += (words.empty() ? "" : "|") + std::string(format->name);
    return words;
}

std::string subtitleChoices() {
    std::string words;
    // Each table name is followed by "|", and kNoSubtitles always comes last; with an empty table
    // the result is kNoSubtitles alone.
    for (const SubtitleFormat* format : SubtitleFormats()) words += std::string(format->name) + "|";
    return words + kNoSubtitles;
}

// An option and its description as the help lists them: the description from
// the 24th column, its words wrapped within 80.
std::string helpEntry(const std::string& option, const std::string& description) {
    // Twenty-three characters come before the description, so it starts in the 24th column. When "
    // " plus the option and one space would reach that column, the description starts on the next
    // line instead. For example, "  --format mp3|m4b" is 18 characters wide and gets 5 spaces of
    // padding.
    constexpr size_t kColumn = 23;
    std::string text = "  " + option;
    size_t width = text.size();
    if (width + 1 > kColumn) {
        text += "\n";
        width = 0;
    }
    std::string line;
    // Pads from the current width to the column. The first line pads from the option's width;
    // every later line pads from zero, so it is indented by 23 spaces.
    auto flush = [&] {
        text += std::string(kColumn - width, ' ') + line + "\n";
        width = 0;
        line.clear();
    };
    for (const std::string& word : SplitAt(description, ' ')) {
        // A word goes to the next line when adding it would pass column 80. A word longer than the
        // space left on an empty line is still placed whole, so a line can run past 80.
        if (!line.empty() && kColumn + line.size() + 1 + word.size() > 80) flush();
        line += (line.empty() ? "" : " ") + word;
    }
    // Emits the last line even when the description is empty, which leaves a padded blank line.
    flush();
    return text;
}

// Joins the translated format descriptions through the "%1, or %2" pattern, one step per format.
// With three formats A, B and C this gives "A, or B" and then "A, or B, or C". The default named
// at the end is DefaultAudioFormat's name.
std::string formatHelp() {
    std::string kinds;
    const auto& formats = AudioFormats();
    for (size_t k = 0; k < formats.size(); ++k) {
        const std::string kind = Tr("AudioFormat", formats[k]->description);
        kinds = k == 0 ? kind : Arg(Tr("CommandLine", "%1, or %2"), {kinds, kind});
    }
    return helpEntry("--format " + audioChoices(),
                     Arg(Tr("CommandLine",
                            "what each document's speech is saved as: %1 (default: "
                            "the stored \"Audio Format\", else %2)"),
                         {kinds, DefaultAudioFormat().name}));
}

}  // namespace

// The continuation lines are indented to line up under the first option after "usage:
// quillon-convert ".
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

// The help in blocks a translator can take whole, each option with its
// description as the help lays it out.
std::string CommandLineHelp() {
    // Each block is translated whole. The --jobs default is DefaultJobs at the moment of the call,
    // and the --subtitles entry is built by hand because its description wraps differently from
    // helpEntry's layout.
    return CommandLineUsage() + "\n" +
           Tr("CommandLine",
              "Converts word-processor documents (and folders of them) into spoken MP3 files,\n"
              "one MP3 per document, named after it. Each MP3 written is printed on standard\n"
              "output; progress and the reason for every document without an MP3 go to\n"
              "standard error. Settings left out are read from the window's stored settings.\n") +
           "\n" + Tr("CommandLine", "Options:\n") +
           Tr("CommandLine", "  --out DIR            write the MP3s into DIR\n") +
           Tr("CommandLine", "  --beside             write each MP3 beside its document\n") +
           Tr("CommandLine",
              "  --voice NAME|KEY|INDEX\n"
              "                       the voice, by name, key or number in --list-voices;\n"
              "                       auto: each document in a voice of its own language\n") +
           Tr("CommandLine", "  --volume 0..100      the volume\n") +
           Tr("CommandLine",
              "  --rate -10..10       the speaking rate (0 is the voice's normal speed)\n") +
           Tr("CommandLine",
              "  --list-voices        print the voices: number, name, key, engine and\n"
              "                       language, a tab between\n") +
           Tr("CommandLine",
              "  --voices-dir DIR     also list the Piper voices in DIR (NAME.onnx with\n"
              "                       NAME.onnx.json; default: the stored \"Voices Folder\")\n") +
           Tr("CommandLine",
              "  --files-from FILE    also convert the paths listed in FILE, one a line\n"
              "                       (\"-\": standard input)\n") +
           Tr("CommandLine", "  -0, --null           the list of --files-from is NUL-separated\n") +
           Tr("CommandLine",
              "  --skip-existing      leave out each document whose MP3 already exists and\n"
              "                       speaks it as it is now (counted as converted)\n") +
           Tr("CommandLine",
              "  --lexicon FILE       the pronunciation list to use in place of the user's\n"
              "                       \"pronunciations.txt\" (lines \"written = spoken\")\n") +
           Arg(Tr("CommandLine",
                  "  --jobs N             encode with N programs at once (default: one per core,\n"
                  "                       here %1); the MP3s are the same for every N\n"),
               {std::to_string(DefaultJobs())}) +
           Tr("CommandLine",
              "  --cache-size SIZE    keep at most SIZE (\"2G\", \"500M\", bytes) of encoded\n"
              "                       pieces in the cache shared with the window, so a\n"
              "                       stopped or edited document is spoken again only where\n"
              "                       its text is new (default: the stored \"Piece Cache Size\",\n"
              "                       else 2G)\n") +
           Tr("CommandLine", "  --no-cache           neither use nor fill the piece cache\n") +
           formatHelp() + "  --subtitles " + subtitleChoices() + "\n" +
           Tr("CommandLine",
              "                       also write subtitles that follow the speech beside each\n"
              "                       audio file, named after it: NAME.srt or NAME.lrc\n"
              "                       (default: the stored \"Subtitles\", else none)\n") +
           Tr("CommandLine",
              "  --json               print one JSON object a line on standard output, one\n"
              "                       per document as it finishes, in place of the MP3 paths:\n"
              "                       \"document\", \"status\" (\"converted\", \"failed\",\n"
              "                       \"skipped\" or \"stopped\"), \"mp3\", \"reason\" and "
              "\"seconds\"\n"
              "                       (the audio's length), \"files\" (\"audio\", and\n"
              "                       \"subtitles\" when written) and\n"
              "                       \"metadata\" (the document's own \"title\", \"author\",\n"
              "                       \"language\", and \"cover\": true when its tag has the\n"
              "                       cover); a field that does not apply is null\n") +
           Tr("CommandLine",
              "  -q, --quiet          print nothing on standard error but errors\n") +
           Tr("CommandLine", "  -h, --help           print this help and exit\n") +
           Tr("CommandLine", "  --version            print the version and exit\n") +
           Tr("CommandLine",
              "  --                   what follows are paths, even when they begin with -\n") +
           "\n" +
           Tr("CommandLine",
              "A folder is searched as a folder dropped on the window's list is. On a\n"
              "terminal, progress is one line that updates in place; elsewhere it is one\n"
              "line per document.\n"
              "Paths are printed with their control characters escaped (\\n, \\t, \\xHH)\n"
              "and a backslash doubled, so each path stays on one line.\n") +
           "\n" +
           Tr("CommandLine",
              "Exit status:\n"
              "  0  every document was converted\n"
              "  1  at least one document gave no MP3\n"
              "  2  the command line was wrong\n");
}

// Returns a translated error message, or nullopt when the arguments are acceptable. `result` is
// filled as the arguments are read, so after an error it holds whatever was parsed before the
// failing argument. An option given twice keeps its last value.
std::optional<std::string> ParseCommandLine(const std::vector<std::string>& args,
                                            CommandLine& result) {
    bool optionsEnd = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // An empty argument, anything not starting with '-', and "-" alone are paths. After "--"
        // every argument is a path.
        if (optionsEnd || arg.empty() || arg[0] != '-' || arg == "-") {
            result.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnd = true;
            continue;
        }
        // Consumes the next argument by advancing k, so the loop does not read it again. The value
        // is taken as it is even when it begins with '-': "--out -x" sets the folder to "-x". The
        // value is missing only when the option is the last argument.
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
            if (!file) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            result.filesFrom = *file;
        } else if (arg == "--lexicon") {
            const auto file = value();
            if (!file) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            result.lexicon = *file;
        } else if (arg == "--jobs" || arg == "-j") {
            const auto text = value();
            if (!text) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            const auto number = WholeNumber(*text);
            // Anything WholeNumber rejects, or a number outside 1 to 1024, fails with the same
            // message.
            if (!number || *number < 1 || *number > 1024) {
                return Arg(Tr("CommandLine", "%1 takes a whole number from %2 to %3"),
                           {arg, "1", "1024"});
            }
            result.jobs = *number;
        } else if (arg == "--json") {
            result.json = true;
        } else if (arg == "--no-cache") {
            result.noCache = true;
        } else if (arg == "--cache-size") {
            const auto text = value();
            if (!text) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            // ParseCacheSize decides which sizes are accepted; the error message names "2G",
            // "500M" and a plain number of bytes as examples.
            const auto bytes = ParseCacheSize(*text);
            if (!bytes)
                return Arg(
                    Tr("CommandLine", "%1 takes a size such as 2G, 500M or a number of bytes"),
                    {arg});
            result.cacheSize = *bytes;
        } else if (arg == "--format" || arg == "--subtitles") {
            const auto text = value();
            if (!text) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            // The value is lowercased before it is checked and stored, so "MP3" is accepted as
            // "mp3".
            const std::string chosen = LowerAscii(*text);
            if (arg == "--format") {
                if (FindAudioFormat(chosen) == nullptr)
                    return Arg(Tr("CommandLine", "%1 takes %2"),
                               {arg, AudioFormatWords(Tr("CommandLine", "or").c_str())});
                result.format = chosen;
            } else {
                // kNoSubtitles is accepted in addition to the names in the subtitle table.
                if (chosen != kNoSubtitles && FindSubtitleFormat(chosen) == nullptr)
                    return Arg(Tr("CommandLine", "%1 takes %2"),
                               {arg, SubtitleFormatWords(Tr("CommandLine", "or").c_str())});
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
            if (!text) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            result.voicesDir = *text;
        } else if (arg == "--out" || arg == "--voice" || arg == "--volume" || arg == "--rate") {
            const auto text = value();
            if (!text) return Arg(Tr("CommandLine", "%1 needs a value"), {arg});
            if (arg == "--out") {
                result.outFolder = *text;
            } else if (arg == "--voice") {
                result.voice = *text;
            } else {
                // --volume and --rate share one check. The limits come from ranges::, and the same
                // bounds appear in the error message.
                const auto number = WholeNumber(*text);
                const bool volume = arg == "--volume";
                const int low = volume ? ranges::kVolumeMin : ranges::kRateMin;
                const int high = volume ? ranges::kVolumeMax : ranges::kRateMax;
                if (!number || *number < low || *number > high) {
                    return Arg(Tr("CommandLine", "%1 takes a whole number from %2 to %3"),
                               {arg, std::to_string(low), std::to_string(high)});
                }
                (volume ? result.volume : result.rate) = *number;
            }
        } else {
            return Arg(Tr("CommandLine", "unknown option %1"), {arg});
        }
    }
    // --help and --version skip all the checks below, so "--help --out D --beside" still parses
    // without an error.
    if (result.help || result.version) return std::nullopt;
    if (result.outFolder && result.beside)
        return Tr("CommandLine", "--out and --beside exclude each other");
    // -0 is accepted only together with --files-from, because the separator applies only to that
    // file's list.
    if (result.nulSeparated && !result.filesFrom)
        return Tr("CommandLine", "-0 goes with --files-from");
    if (result.noCache && result.cacheSize)
        return Tr("CommandLine", "--cache-size and --no-cache exclude each other");
    // --list-voices or --files-from is enough without any path. A --files-from list that turns out
    // to be empty is not caught here.
    if (result.paths.empty() && !result.listVoices && !result.filesFrom)
        return Tr("CommandLine", "no document given");
    return std::nullopt;
}

// Splits on NUL or on newline and drops every empty entry, so blank lines and a trailing separator
// add no paths. For example, "a\n\nb\n" gives {"a", "b"}. Nothing else is trimmed, so spaces
// around a name stay part of the path.
std::vector<std::string> SplitPathList(const std::string& text, bool nulSeparated) {
    std::vector<std::string> paths;
    for (std::string& entry : SplitAt(text, nulSeparated ? '\0' : '\n')) {
        if (!entry.empty()) paths.push_back(std::move(entry));
    }
    return paths;
}

}  // namespace quillon
