#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <map>
#include <ostream>
#include <set>
#include <sstream>

#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "app/settings.h"
#include "base/failure.h"
#include "base/identity.h"
#include "base/text.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "pipeline/conversion_state.h"
#include "pipeline/driver.h"
#include "pipeline/lexicon.h"
#include "pipeline/output_file.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "platform/speech_engine.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

std::optional<int> wholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    size_t at = text[0] == '-' || text[0] == '+' ? 1 : 0;
    if (at == text.size() || text.size() > 9) return std::nullopt;
    for (size_t k = at; k < text.size(); ++k) {
        if (!std::isdigit(static_cast<unsigned char>(text[k]))) return std::nullopt;
    }
    return std::stoi(text);
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    std::string out;
    for (char c : text) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

// Messages go to standard error and are answered at once; the ones shown while a
// document runs are kept as that document's reasons.
class CommandLineDialogs : public Dialogs {
  public:
    explicit CommandLineDialogs(std::ostream& err) : err_(err) {}

    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon,
                         const std::string&) override {
        // An error report's closing request for a screenshot says nothing here.
        const std::string essential = text.substr(0, text.find("\r\r"));
        if (document > 0) {
            reasons[document].push_back(oneLine(essential));
        } else if (text.rfind(kDone, 0) != 0) {
            err_ << oneLine(text) << "\n";
            refusal = true;
        }
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }
    std::string inputBox(const std::string&, const std::string&, const std::string&) override {
        return "";
    }
    std::string openFileDialog(const OpenFileRequest&) override { return ""; }
    std::string browseForFolder(const std::string&, const std::string&) override { return ""; }
    bool openExternal(const std::string&) override { return false; }

    int document = 0;
    bool refusal = false;
    std::map<int, std::vector<std::string>> reasons;

  private:
    std::ostream& err_;
};

class CommandLineHost : public ConversionState {
  public:
    enum class Progress { Line, PerDocument, Quiet };

    CommandLineHost(std::vector<std::string> documents, CommandLineDialogs& dialogs,
                    std::ostream& err, Progress progress)
        : dialogs_(dialogs), err_(err), progress_(progress) {
        rows = std::move(documents);
        voice = -1;
        volume = defaults::kVolume;
        rate = defaults::kRate;
        option1 = true;
        option2 = false;
    }

    void SetProgressValue(int v) override {
        ConversionState::SetProgressValue(v);
        draw();
    }
    void SetProgressText(const std::string& t) override {
        ConversionState::SetProgressText(t);
        draw();
    }

    void DocumentStarting(int number) override {
        dialogs_.document = number;
        document_ = number;
        if (number == 1) batchStarted_ = std::chrono::steady_clock::now();
        if (progress_ == Progress::PerDocument) {
            err_ << "[" << number << "/" << rows.size() << "] " << rows[number - 1] << "\n";
        }
    }
    void DocumentFailed(int number, const std::string&, const std::string& reason) override {
        failures[number] = reason;
    }
    void DocumentDone(int number, const std::string&, const std::string& outputPath) override {
        dialogs_.document = 0;
        outputs[number] = outputPath;
    }

    // True when the batch put the document's checked MP3 in place in this run:
    // the driver names an output only after that.
    bool written(int number) const {
        const auto found = outputs.find(number);
        return found != outputs.end() && !found->second.empty();
    }

    void finishBar() {
        if (drawn_) err_ << "\r\033[K" << std::flush;
    }

    std::map<int, std::string> outputs;
    std::map<int, std::string> failures;

  private:
    void draw() {
        if (progress_ != Progress::Line || !running || document_ == 0) return;
        std::optional<std::chrono::seconds> left;
        const auto elapsed = std::chrono::steady_clock::now() - batchStarted_;
        if (value > 0 && elapsed >= std::chrono::seconds(2)) {
            left =
                std::chrono::duration_cast<std::chrono::seconds>(elapsed * (100 - value) / value);
        }
        const std::string line =
            ProgressLine(document_, static_cast<int>(rows.size()),
                         fs::path(rows[static_cast<size_t>(document_ - 1)]).filename().string(),
                         value, left, 79);
        if (line == lastLine_) return;
        lastLine_ = line;
        err_ << "\r\033[K" << line << std::flush;
        drawn_ = true;
    }

    CommandLineDialogs& dialogs_;
    std::ostream& err_;
    Progress progress_;
    bool drawn_ = false;
    int document_ = 0;
    std::string lastLine_;
    std::chrono::steady_clock::time_point batchStarted_ = std::chrono::steady_clock::now();
};

// A voice by its position or by its name (any case).
std::optional<int> findVoice(const std::string& wanted, SpeechEngine& speech) {
    const int count = speech.VoiceCount();
    if (const auto number = wholeNumber(wanted)) {
        if (*number >= -1 && *number < count) return *number;
        return std::nullopt;
    }
    for (int i = 0; i < count; ++i) {
        if (LowerAscii(speech.VoiceDescription(i)) == LowerAscii(wanted)) return i;
    }
    return std::nullopt;
}

// True when the MP3 exists and was written after the document last changed.
bool upToDate(const std::string& documentPath, const std::string& mp3Path) {
    std::error_code ec;
    if (!fs::is_regular_file(mp3Path, ec) || fs::file_size(mp3Path, ec) == 0 || ec) return false;
    const auto written = fs::last_write_time(mp3Path, ec);
    if (ec) return false;
    const auto changed = fs::last_write_time(documentPath, ec);
    return !ec && written > changed;
}

// The positions (0-based) of the documents --skip-existing leaves out. Documents
// that share an MP3 name are numbered " (2)", " (3)", ... in batch order, so a
// group sharing a name is left out whole or not at all: otherwise a converted
// one would take the name of an MP3 left out and overwrite it.
std::set<size_t> upToDateDocuments(const std::vector<std::string>& rows, ConversionHost& host) {
    std::map<std::string, std::vector<size_t>> groups;
    std::set<std::string> claimed;
    std::vector<std::string> named;
    for (size_t k = 0; k < rows.size(); ++k) {
        const std::string path = OutputPathFor(rows[k], host);
        groups[path].push_back(k);
        named.push_back(ClaimOutputPath(path, claimed));
    }
    std::set<size_t> skipped;
    for (const auto& [path, members] : groups) {
        if (std::all_of(members.begin(), members.end(),
                        [&](size_t k) { return upToDate(rows[k], named[k]); }))
            skipped.insert(members.begin(), members.end());
    }
    // Every converted document must keep the name it has in the whole batch.
    claimed.clear();
    for (size_t k = 0; k < rows.size(); ++k) {
        if (skipped.count(k)) continue;
        if (ClaimOutputPath(OutputPathFor(rows[k], host), claimed) != named[k]) return {};
    }
    return skipped;
}

}  // namespace

std::string CommandLineUsage() {
    return "usage: quillon-convert [--out DIR | --beside] [--voice NAME|INDEX] [--volume 0..100]\n"
           "                       [--rate -10..10] [--quiet] [--list-voices]\n"
           "                       [--skip-existing] [--lexicon FILE] [--jobs N]\n"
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
           "  --voice NAME|INDEX   the voice, by name or by its number in --list-voices\n"
           "  --volume 0..100      the volume\n"
           "  --rate -10..10       the speaking rate (0 is the voice's normal speed)\n"
           "  --list-voices        print the voices with their numbers\n"
           "  --files-from FILE    also convert the paths listed in FILE, one a line\n"
           "                       (\"-\": standard input)\n"
           "  -0, --null           the list of --files-from is NUL-separated\n"
           "  --skip-existing      leave out each document whose MP3 already exists and is\n"
           "                       newer than the document (counted as converted)\n"
           "  --lexicon FILE       the pronunciation list to use in place of the user's\n"
           "                       \"pronunciations.txt\" (lines \"written = spoken\")\n"
           "  --jobs N             encode with N programs at once (default: one per core,\n"
           "                       here " +
           std::to_string(DefaultJobs()) +
           "); the MP3s are the same for every N\n"
           "  -q, --quiet          print nothing on standard error but errors\n"
           "  -h, --help           print this help and exit\n"
           "  --version            print the version and exit\n"
           "  --                   what follows are paths, even when they begin with -\n"
           "\n"
           "A folder is searched as a folder dropped on the window's list is. On a\n"
           "terminal, progress is one line that updates in place; elsewhere it is one\n"
           "line per document.\n"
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
            const auto number = wholeNumber(*text);
            if (!number || *number < 1 || *number > 1024) {
                return arg + " takes a whole number from 1 to 1024";
            }
            result.jobs = *number;
        } else if (arg == "--skip-existing") {
            result.skipExisting = true;
        } else if (arg == "--beside") {
            result.beside = true;
        } else if (arg == "--list-voices") {
            result.listVoices = true;
        } else if (arg == "--out" || arg == "--voice" || arg == "--volume" || arg == "--rate") {
            const auto text = value();
            if (!text) return arg + " needs a value";
            if (arg == "--out") {
                result.outFolder = *text;
            } else if (arg == "--voice") {
                result.voice = *text;
            } else {
                const auto number = wholeNumber(*text);
                const bool volume = arg == "--volume";
                const int low = volume ? 0 : -10;
                const int high = volume ? 100 : 10;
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

std::string ProgressLine(int documentNumber, int documentCount, const std::string& name,
                         int percent, std::optional<std::chrono::seconds> left, size_t width) {
    std::string tail = "  " + std::to_string(percent) + "%";
    if (left) {
        const long long total = left->count();
        char clock[32];
        if (total >= 3600) {
            std::snprintf(clock, sizeof clock, "%lld:%02lld:%02lld", total / 3600, total / 60 % 60,
                          total % 60);
        } else {
            std::snprintf(clock, sizeof clock, "%lld:%02lld", total / 60, total % 60);
        }
        tail += std::string("  ") + clock + " left";
    }
    const std::string head =
        "[" + std::to_string(documentNumber) + "/" + std::to_string(documentCount) + "] ";
    std::string shown = name;
    const size_t room = width > head.size() + tail.size() ? width - head.size() - tail.size() : 0;
    if (shown.size() > room) {
        // Keep the end of the name (its extension), never cutting a UTF-8 character.
        size_t from = shown.size() - (room > 3 ? room - 3 : 0);
        while (from < shown.size() && (static_cast<unsigned char>(shown[from]) & 0xC0) == 0x80)
            ++from;
        shown = room > 3 ? "..." + shown.substr(from) : "";
    }
    return head + shown + tail;
}

int RunCommandLine(const std::vector<std::string>& args, CommandLineServices& services,
                   std::ostream& out, std::ostream& err, bool errIsTerminal, std::istream* in) {
    CommandLine command;
    if (const auto problem = ParseCommandLine(args, command)) {
        err << "quillon-convert: " << *problem << "\n" << CommandLineUsage();
        return kExitUsage;
    }
    if (command.help) {
        out << CommandLineHelp();
        return kExitAllConverted;
    }
    if (command.version) {
        out << "quillon-convert " << kVersion << "\n";
        return kExitAllConverted;
    }
    if (command.listVoices) {
        try {
            const int count = services.speech.VoiceCount();
            for (int i = 0; i < count; ++i)
                out << i << "\t" << services.speech.VoiceDescription(i) << "\n";
        } catch (const std::exception& e) {
            err << "quillon-convert: the speech engine cannot be reached: " << e.what() << "\n";
            return kExitSomeFailed;
        }
        if (command.paths.empty()) return kExitAllConverted;
    }

    if (command.filesFrom) {
        std::string text;
        if (*command.filesFrom == "-") {
            if (in != nullptr) text.assign(std::istreambuf_iterator<char>(*in), {});
        } else {
            std::ifstream list(*command.filesFrom, std::ios::binary);
            if (!list) {
                err << "quillon-convert: cannot read the list " << *command.filesFrom << ": "
                    << std::strerror(errno) << "\n";
                return kExitUsage;
            }
            text.assign(std::istreambuf_iterator<char>(list), {});
        }
        for (auto& path : SplitPathList(text, command.nulSeparated))
            command.paths.push_back(std::move(path));
    }

    CommandLineDialogs dialogs(err);
    std::vector<std::string> rows;
    for (const auto& path : command.paths) {
        const std::string absolute = fs::absolute(path).lexically_normal().string();
        if (IsFolderPath(absolute)) {
            VectorDocumentList list;
            ListView1_OLEDragDrop(list, {absolute}, &dialogs);
            if (list.rows.empty())
                err << "quillon-convert: no documents in folder " << path << "\n";
            rows.insert(rows.end(), list.rows.begin(), list.rows.end());
        } else {
            rows.push_back(absolute);
        }
    }
    if (rows.empty()) return kExitSomeFailed;

    CommandLineHost host(rows, dialogs, err,
                         command.quiet   ? CommandLineHost::Progress::Quiet
                         : errIsTerminal ? CommandLineHost::Progress::Line
                                         : CommandLineHost::Progress::PerDocument);
    SettingsStore& stored = services.settings;
    host.volume = command.volume.value_or(ReadIntSetting(stored, keys::kVolume, defaults::kVolume));
    host.rate = command.rate.value_or(ReadIntSetting(stored, keys::kRate, defaults::kRate));
    host.jobs = command.jobs.value_or(0);
    if (command.voice) {
        std::optional<int> index;
        try {
            index = findVoice(*command.voice, services.speech);
        } catch (const std::exception&) {
        }
        if (!index) {
            err << "quillon-convert: no voice " << *command.voice << " (see --list-voices)\n";
            return kExitUsage;
        }
        host.voice = *index;
    } else {
        host.voice = ReadIntSetting(stored, keys::kCombo, defaults::kCombo);
    }
    if (command.outFolder) {
        host.option1 = true;
        host.option2 = false;
        host.folder = fs::absolute(*command.outFolder).lexically_normal().string();
    } else if (command.beside) {
        host.option1 = false;
        host.option2 = true;
    } else {
        auto flag = [&](const char* key, const char* fallback) {
            try {
                return ReadBoolean(stored.read(key, fallback));
            } catch (const std::exception&) {
                return ReadBoolean(fallback);
            }
        };
        host.option1 = flag(keys::kOption1, defaults::kOption1);
        host.option2 = flag(keys::kOption2, defaults::kOption2);
        std::string desktop;
        try {
            desktop = DefaultOutputFolder();
        } catch (const std::exception&) {
        }
        host.folder = stored.read(keys::kText1, desktop);
    }

    // The pronunciation list: one named on the command line must be there.
    {
        std::string listPath = PronunciationListPath(services.settings).string();
        if (command.lexicon) {
            listPath = fs::absolute(*command.lexicon).lexically_normal().string();
            std::error_code ec;
            if (!fs::is_regular_file(listPath, ec)) {
                err << "quillon-convert: cannot read the pronunciation list " << *command.lexicon
                    << ": " << (fs::exists(listPath, ec) ? "not a file" : "no such file") << "\n";
                return kExitUsage;
            }
        }
        std::vector<LexiconProblem> problems;
        try {
            ReadLexiconFile(listPath, &problems);
        } catch (const Failure& failure) {
            err << "quillon-convert: cannot read the pronunciation list " << listPath << ": "
                << failure.what() << "\n";
            if (command.lexicon) return kExitUsage;
        }
        for (const auto& line : SplitAt(DescribeLexiconProblems(problems), '\n')) {
            if (!line.empty()) err << "quillon-convert: " << listPath << ": " << line << "\n";
        }
        host.pronunciationList = listPath;
    }

    if (command.skipExisting) {
        const std::set<size_t> skipped = upToDateDocuments(rows, host);
        std::vector<std::string> kept;
        for (size_t k = 0; k < rows.size(); ++k) {
            if (!skipped.count(k)) {
                kept.push_back(rows[k]);
            } else if (!command.quiet) {
                err << "quillon-convert: skipped " << rows[k] << ": its MP3 is up to date\n";
            }
        }
        // Left out counts as converted.
        if (kept.empty()) return kExitAllConverted;
        rows = kept;
        host.rows = std::move(kept);
    }

    Services pipeline{dialogs, stored, services.speech, services.word, services.processes};
    PushButton1_Click(host, pipeline);
    host.finishBar();

    int failed = 0;
    for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
        const auto& reasons = dialogs.reasons[i];
        if (host.written(i)) {
            out << host.outputs[i] << "\n";
            continue;
        }
        ++failed;
        err << "quillon-convert: no MP3 for " << rows[static_cast<size_t>(i - 1)] << ": ";
        if (const auto found = host.failures.find(i); found != host.failures.end()) {
            err << found->second;
        } else if (reasons.empty()) {
            err << (dialogs.refusal ? "the batch did not start" : "the batch was stopped");
        } else {
            for (size_t k = 0; k < reasons.size(); ++k) err << (k ? " | " : "") << reasons[k];
        }
        err << "\n";
    }
    out.flush();
    return failed == 0 ? kExitAllConverted : kExitSomeFailed;
}

}  // namespace quillon
