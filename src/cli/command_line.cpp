#include "cli/command_line.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <ostream>

#include "app/error_report.h"
#include "app/file_helpers.h"
#include "app/services.h"
#include "app/settings.h"
#include "base/text.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "pipeline/conversion_state.h"
#include "pipeline/driver.h"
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
    void openExternal(const std::string&) override {}

    int document = 0;
    bool refusal = false;
    std::map<int, std::vector<std::string>> reasons;

  private:
    std::ostream& err_;
};

class CommandLineHost : public ConversionState {
  public:
    CommandLineHost(std::vector<std::string> documents, CommandLineDialogs& dialogs,
                    std::ostream& err, bool terminal)
        : dialogs_(dialogs), err_(err), terminal_(terminal) {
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
        const bool newDocument = t.rfind("Processing: ", 0) == 0 && t != text;
        ConversionState::SetProgressText(t);
        if (terminal_) {
            draw();
        } else if (newDocument) {
            err_ << t << "\n";
        }
    }

    void DocumentStarting(int number) override {
        dialogs_.document = number;
        started_[number] = fs::file_time_type::clock::now();
    }
    void DocumentFailed(int number, const std::string&, const std::string& reason) override {
        failures[number] = reason;
    }
    void DocumentDone(int number, const std::string&, const std::string& outputPath) override {
        dialogs_.document = 0;
        outputs[number] = outputPath;
    }

    // True when the document's MP3 was written in this run.
    bool written(int number) const {
        const auto found = outputs.find(number);
        if (found == outputs.end() || found->second.empty()) return false;
        std::error_code ec;
        if (!fs::is_regular_file(found->second, ec) || fs::file_size(found->second, ec) == 0) {
            return false;
        }
        const auto time = fs::last_write_time(found->second, ec);
        return !ec && time >= started_.at(number) - std::chrono::seconds(2);
    }

    void finishBar() {
        if (terminal_ && drawn_) err_ << "\r\033[K" << std::flush;
    }

    std::map<int, std::string> outputs;
    std::map<int, std::string> failures;

  private:
    void draw() {
        if (!terminal_ || !running) return;
        constexpr int kWidth = 30;
        const int filled = value * kWidth / 100;
        std::string line = "[" + std::string(static_cast<size_t>(filled), '#') +
                           std::string(static_cast<size_t>(kWidth - filled), '.') + "] " +
                           std::to_string(value) + "% " + text;
        if (line.size() > 100) line.resize(100);
        err_ << "\r\033[K" << line << std::flush;
        drawn_ = true;
    }

    CommandLineDialogs& dialogs_;
    std::ostream& err_;
    bool terminal_;
    bool drawn_ = false;
    std::map<int, fs::file_time_type> started_;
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

}  // namespace

std::string CommandLineUsage() {
    return "usage: quillon-convert [--out DIR | --beside] [--voice NAME|INDEX] [--volume 0..100]\n"
           "                       [--rate -10..10] [--list-voices] PATH...\n";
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
        if (arg == "--beside") {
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
    if (result.outFolder && result.beside) return "--out and --beside exclude each other";
    if (result.paths.empty() && !result.listVoices) return "no document given";
    return std::nullopt;
}

int RunCommandLine(const std::vector<std::string>& args, CommandLineServices& services,
                   std::ostream& out, std::ostream& err, bool errIsTerminal) {
    CommandLine command;
    if (const auto problem = ParseCommandLine(args, command)) {
        err << "quillon-convert: " << *problem << "\n" << CommandLineUsage();
        return kExitUsage;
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

    CommandLineDialogs dialogs(err);
    std::vector<std::string> rows;
    for (const auto& path : command.paths) {
        const std::string absolute = fs::absolute(path).lexically_normal().string();
        if (IsFolderPath(absolute)) {
            VectorDocumentList list;
            ListView1_OLEDragDrop(list, {absolute});
            if (list.rows.empty())
                err << "quillon-convert: no documents in folder " << path << "\n";
            rows.insert(rows.end(), list.rows.begin(), list.rows.end());
        } else {
            rows.push_back(absolute);
        }
    }
    if (rows.empty()) return kExitSomeFailed;

    CommandLineHost host(rows, dialogs, err, errIsTerminal);
    SettingsStore& stored = services.settings;
    host.volume = command.volume.value_or(ReadIntSetting(stored, keys::kVolume, defaults::kVolume));
    host.rate = command.rate.value_or(ReadIntSetting(stored, keys::kRate, defaults::kRate));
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
            desktop = DesktopFolderPath();
        } catch (const std::exception&) {
        }
        host.folder = stored.read(keys::kText1, desktop);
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
