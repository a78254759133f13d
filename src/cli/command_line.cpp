/*
 * Runs quillon-convert. It parses the arguments and answers help, version and voice listing. It
 * then turns the named paths and any --files-from list into documents, builds the batch settings
 * from the options over the window's stored ones, checks the pronunciation list, runs the batch
 * and reports. Standard output carries only the produced audio paths, or one JSON line per
 * document with --json; everything else goes to standard error. CommandLineProgress marks
 * CommandLineDialogs as inside a document while each one runs, which silences messages whose
 * reason the outcome carries.
 */
#include "cli/command_line.h"

#include <sys/resource.h>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

#include "app/start_conversion.h"
#include "cache/piece_cache.h"
#include "conversion/batch_report.h"
#include "conversion/lexicon.h"
#include "conversion/services.h"
#include "conversion/speak.h"
#include "core/dialogs.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/text.h"
#include "core/translation.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "speech/piper_engine.h"
#include "speech/speech_engine.h"
#include "speech/stored_voice.h"
#include "system/file_helpers.h"
#include "system/process.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// Makes a message one line: each CR and LF becomes a space, then every run of spaces shrinks to
// one, so "a\r\n b" gives "a b"; tabs stay, and so does a single leading or trailing space.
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

// Messages go to standard error and are answered at once. Those shown while a
// document is under way are not printed: its outcome carries the reason.
class CommandLineDialogs : public UnattendedDialogs {
  public:
    explicit CommandLineDialogs(std::ostream& err) : err_(err) {}

    // Only the text before the first "\r\r" is printed, escaped and on one line; a message without
    // one is printed whole. Every Yes/No question is answered No and every other box Ok, so
    // nothing waits for input.
    MsgAnswer messageBox(const std::string& text, MsgButtons buttons, MsgIcon,
                         const std::string&) override {
        // An error report's closing request for a screenshot says nothing here.
        if (!inDocument) err_ << EscapeControls(oneLine(text.substr(0, text.find("\r\r")))) << "\n";
        return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Ok;
    }

    // CommandLineProgress sets this from a document's start to its outcome; while it is true,
    // messages are dropped.
    bool inDocument = false;

  private:
    std::ostream& err_;
};

// The batch's progress on standard error, and each document's outcome as it
// is settled: a JSON line on standard output with --json, and a word on what
// was left out as up to date.
class CommandLineProgress : public TerminalProgress {
  public:
    CommandLineProgress(std::ostream& out, std::ostream& err, Mode mode,
                        CommandLineDialogs& dialogs, const CommandLine& command)
        : TerminalProgress(err, mode), out_(out), dialogs_(dialogs), command_(command) {}

    // The flag is set before the base class prints, so messages raised while this document runs
    // are held back.
    void DocumentStarting(int number, int count, const std::string& path) override {
        dialogs_.inDocument = true;
        TerminalProgress::DocumentStarting(number, count, path);
    }
    // The flag is cleared first, so later messages print again. A skip's reason is printed unless
    // --quiet is given, while notes and reading notes are printed even then. The JSON line is
    // flushed at once, so a reader on a pipe sees each document as it settles.
    void DocumentFinished(size_t, const DocumentOutcome& outcome) override {
        dialogs_.inDocument = false;
        if (outcome.status == DocumentStatus::Skipped && !command_.quiet) {
            err_ << "quillon-convert: "
                 << Arg(Tr("CommandLine", "skipped %1: %2"),
                        {EscapeControls(outcome.document), EscapeControls(outcome.reason)})
                 << "\n";
        }
        if (!outcome.note.empty()) {
            err_ << "quillon-convert: " << EscapeControls(outcome.document) << ": "
                 << EscapeControls(outcome.note) << "\n";
        }
        for (const std::string& note : outcome.readingNotes) {
            err_ << "quillon-convert: " << EscapeControls(outcome.document) << ": "
                 << EscapeControls(note) << "\n";
        }
        if (command_.json) out_ << OutcomeJson(outcome) << "\n" << std::flush;
    }

  private:
    std::ostream& out_;
    CommandLineDialogs& dialogs_;
    const CommandLine& command_;
};

// A voice by its position, its key or its name (any case); "auto" is the entry
// after the voices that picks each document's own language's voice.
std::optional<int> findVoice(const std::string& wanted, SpeechEngine& speech) {
    const int count = speech.VoiceCount();
    // A number from -1 to the voice count is taken as given, the count itself being the automatic
    // entry. With three voices "3" and "auto" both give 3, while "4" fails without being tried as
    // a key or name.
    if (const auto number = WholeNumber(wanted)) {
        if (*number >= -1 && *number <= count) return *number;
        return std::nullopt;
    }
    // The automatic entry is matched by "auto" or its listed label, in any ASCII case, before any
    // voice, so a voice described as "auto" cannot be reached by that name.
    if (LowerAscii(wanted) == "auto" || LowerAscii(wanted) == LowerAscii(kAutomaticVoice))
        return count;
    // Keys are compared exactly and take precedence; descriptions are compared only then, ignoring
    // ASCII case, and the first match wins.
    for (int i = 0; i < count; ++i) {
        if (speech.VoiceKey(i) == wanted) return i;
    }
    for (int i = 0; i < count; ++i) {
        if (LowerAscii(speech.VoiceDescription(i)) == LowerAscii(wanted)) return i;
    }
    return std::nullopt;
}

// The documents the paths name; a folder is searched as a drop on the list is.
std::vector<std::string> documentsOf(const std::vector<std::string>& paths, Dialogs& dialogs,
                                     std::ostream& err) {
    std::vector<std::string> rows;
    for (const auto& path : paths) {
        // Each path is made absolute against the current directory and normalized. Paths that are
        // not folders are passed on unchecked, in the order given, duplicates included.
        const std::string absolute = fs::absolute(path).lexically_normal().string();
        if (IsFolderPath(absolute)) {
            VectorDocumentList list;
            DropOnList(list, {absolute}, &dialogs);
            // An empty folder is reported, but the remaining paths are still used.
            if (list.rows.empty())
                err << "quillon-convert: "
                    << Arg(Tr("CommandLine", "no documents in folder %1"), {EscapeControls(path)})
                    << "\n";
            rows.insert(rows.end(), list.rows.begin(), list.rows.end());
        } else {
            rows.push_back(absolute);
        }
    }
    return rows;
}

// Reads the list file of --files-from into the paths. False when it cannot.
bool readPathList(CommandLine& command, std::istream* in, std::ostream& err) {
    std::string text;
    // With "-" the list comes from standard input; with no input stream the list is empty and the
    // call still succeeds, adding no paths.
    if (*command.filesFrom == "-") {
        if (in != nullptr) text.assign(std::istreambuf_iterator<char>(*in), {});
    } else {
        std::ifstream list(*command.filesFrom, std::ios::binary);
        if (!list) {
            err << "quillon-convert: "
                << Arg(Tr("CommandLine", "cannot read the list %1: %2"),
                       {EscapeControls(*command.filesFrom), std::strerror(errno)})
                << "\n";
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(list), {});
    }
    // The paths go after those given as arguments.
    for (auto& path : SplitPathList(text, command.nulSeparated))
        command.paths.push_back(std::move(path));
    return true;
}

// The batch's settings: the command line's, and the window's stored ones for
// what it leaves out. Empty with the message printed when a named voice is not
// there.
std::optional<BatchSettings> settingsFor(const CommandLine& command, CommandLineServices& services,
                                         std::ostream& err) {
    const StoredSettings stored = ReadStoredSettings(services.settings);
    // Tells whether the command line sets the stored setting a key names; any key not listed here
    // is taken as the output place, set by --out or --beside. A stored setting's problem is
    // reported only when it is not overridden and --quiet is not given.
    auto given = [&](const std::string& key) {
        if (key == keys::kVolume) return command.volume.has_value();
        if (key == keys::kRate) return command.rate.has_value();
        if (key == keys::kVoiceIndex) return command.voice.has_value();
        if (key == keys::kPieceCacheSize) return command.cacheSize.has_value() || command.noCache;
        if (key == keys::kAudioFormat) return command.format.has_value();
        if (key == keys::kSubtitles) return command.subtitles.has_value();
        return command.outFolder.has_value() || command.beside;
    };
    for (const auto& problem : stored.problems) {
        if (given(problem.key) || command.quiet) continue;
        err << "quillon-convert: "
            << Arg(Tr("CommandLine",
                      "the stored setting \"%1\" cannot be used (%2); its default applies"),
                   {problem.key, EscapeControls(problem.failure.what())})
            << "\n";
    }
    BatchSettings s;
    s.volume = command.volume.value_or(stored.volume);
    s.rate = command.rate.value_or(stored.rate);
    s.jobs = command.jobs.value_or(0);
    // --no-cache wins over any size; a size of 0, given or stored, leaves the cache folder empty.
    s.pieceCacheBytes = command.noCache ? 0 : command.cacheSize.value_or(stored.pieceCacheBytes);
    if (s.pieceCacheBytes > 0) s.pieceCache = PieceCacheFolder();
    s.format = &AudioFormatNamed(command.format.value_or(stored.audioFormat));
    s.subtitles = FindSubtitleFormat(command.subtitles.value_or(stored.subtitles));
    // Jobs are 0 when --jobs is not given. A number above what the open-file limit allows is cut
    // to JobsAllowed, and unless --quiet is given the soft limit from getrlimit is named.
    if (const int allowed = JobsAllowed(); s.jobs > allowed) {
        if (!command.quiet) {
            struct rlimit files {};
            ::getrlimit(RLIMIT_NOFILE, &files);
            err << "quillon-convert: "
                << Arg(Tr("CommandLine",
                          "--jobs %1 is more than the limit of open files (%2) "
                          "leaves room for; %3 are used"),
                       {std::to_string(s.jobs), std::to_string(files.rlim_cur),
                        std::to_string(allowed)})
                << "\n";
        }
        s.jobs = allowed;
    }
    // stored.voice is the fallback: it stays when ReadStoredVoice throws, and --voice replaces
    // both below.
    s.voice = stored.voice;
    if (!command.voice) {
        // By its key, where the window stored one: the same voice whatever was
        // installed since; one that is gone leaves the first voice, and says so.
        try {
            const StoredVoice voice = ReadStoredVoice(services.settings, services.speech);
            s.voice = voice.index;
            if (!voice.missing.empty()) {
                err << "quillon-convert: "
                    << EscapeControls(MissingVoiceText(voice.missing, services.speech)) << "\n";
            }
        } catch (const std::exception&) {
        }
    }
    if (command.voice) {
        std::optional<int> index;
        try {
            // An engine that cannot be reached throws here. That is reported like an unknown voice
            // and ends the run with a usage error.
            index = findVoice(*command.voice, services.speech);
        } catch (const std::exception&) {
        }
        if (!index) {
            err << "quillon-convert: "
                << Arg(Tr("CommandLine", "no voice %1 (see --list-voices)"),
                       {EscapeControls(*command.voice)})
                << "\n";
            return std::nullopt;
        }
        s.voice = *index;
    }
    if (command.outFolder) {
        // --out takes precedence over --beside; with neither, the stored place and folder apply.
        s.place = OutputPlace::IntoFolder;
        s.folder = fs::absolute(*command.outFolder).lexically_normal().string();
    } else if (command.beside) {
        s.place = OutputPlace::BesideEachDocument;
    } else {
        s.place = stored.place();
        s.folder = stored.folder;
    }
    return s;
}

// The pronunciation list: one named on the command line must be there and
// readable. Its bad lines are named. Empty with the message printed when the
// named list cannot be used.
std::optional<std::string> pronunciationList(const CommandLine& command,
                                             CommandLineServices& services, std::ostream& err) {
    // The stored list's path applies unless --lexicon names one, which must be an existing regular
    // file; the message says whether the path is missing or is something other than a file.
    std::string path = PronunciationListPath(services.settings).string();
    if (command.lexicon) {
        path = fs::absolute(*command.lexicon).lexically_normal().string();
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) {
            err << "quillon-convert: "
                << Arg(Tr("CommandLine", "cannot read the pronunciation list %1: %2"),
                       {EscapeControls(*command.lexicon), fs::exists(path, ec)
                                                              ? Tr("CommandLine", "not a file")
                                                              : Tr("CommandLine", "no such file")})
                << "\n";
            return std::nullopt;
        }
    }
    for (const LexiconProblem& problem : PronunciationListProblems(path)) {
        if (problem.line == 0) {
            err << "quillon-convert: "
                << Arg(Tr("CommandLine", "cannot read the pronunciation list %1: %2"),
                       {EscapeControls(path), EscapeControls(problem.reason)})
                << "\n";
            if (command.lexicon) return std::nullopt;
            continue;
        }
        std::string said = DescribeLexiconProblems({problem});
        if (!said.empty() && said.back() == '\n') said.pop_back();
        err << "quillon-convert: " << EscapeControls(path) << ": " << EscapeControls(said) << "\n";
    }
    return path;
}

}  // namespace

std::string OutcomeJson(const DocumentOutcome& outcome) {
    // Empty strings become JSON null, not "".
    auto textOrNull = [](const std::string& text) {
        return text.empty() ? QJsonValue(QJsonValue::Null)
                            : QJsonValue(QString::fromStdString(text));
    };
    QJsonObject line;
    line["document"] = QString::fromStdString(outcome.document);
    line["status"] = StatusName(outcome.status);
    line["mp3"] = textOrNull(outcome.audio);
    line["reason"] = textOrNull(outcome.reason);
    line["note"] = textOrNull(AllNotes(outcome));
    // Seconds are rounded to milliseconds, so 12.34567 gives 12.346; seconds and chapters are null
    // for any status but Converted.
    line["seconds"] = outcome.status == DocumentStatus::Converted
                          ? QJsonValue(std::round(outcome.seconds * 1000) / 1000)
                          : QJsonValue(QJsonValue::Null);
    line["chapters"] = outcome.status == DocumentStatus::Converted ? QJsonValue(outcome.chapters)
                                                                   : QJsonValue(QJsonValue::Null);
    // JSON strings are Unicode: a name that is not UTF-8 is given byte for byte
    // beside them, so a script can find the file.
    auto withBytes = [](QJsonObject& object, const char* field, const std::string& path) {
        object[field] = QString::fromStdString(path);
        if (IsValidUtf8(path)) return;
        // fromStdString reads the bytes as UTF-8, so an invalid name's raw bytes also go into a
        // field_base64 companion; a valid name gets no such field.
        object[QString(field) + "_base64"] = QString::fromLatin1(
            QByteArray(path.data(), static_cast<qsizetype>(path.size())).toBase64());
    };
    // The files written for it, and what its tag took from the document.
    if (outcome.status == DocumentStatus::Converted) {
        QJsonObject files;
        withBytes(files, "audio", outcome.audio);
        if (!outcome.subtitles.empty()) withBytes(files, "subtitles", outcome.subtitles);
        line["files"] = files;
        QJsonObject metadata;
        metadata["title"] = textOrNull(outcome.title);
        metadata["author"] = textOrNull(outcome.author);
        metadata["language"] = textOrNull(outcome.language);
        metadata["cover"] = outcome.cover;
        line["metadata"] = metadata;
    } else {
        // Any other status gets null files and metadata, so these keys are there for every status.
        line["files"] = QJsonValue(QJsonValue::Null);
        line["metadata"] = QJsonValue(QJsonValue::Null);
    }
    // The top-level document and mp3 fields get the same companion; "mp3" is filled from the audio
    // path whatever the status.
    if (!IsValidUtf8(outcome.document)) withBytes(line, "document", outcome.document);
    if (!outcome.audio.empty() && !IsValidUtf8(outcome.audio))
        withBytes(line, "mp3", outcome.audio);
    // Compact output escapes newlines inside strings, so each outcome takes exactly one line.
    return QJsonDocument(line).toJson(QJsonDocument::Compact).toStdString();
}

int RunCommandLine(const std::vector<std::string>& args, CommandLineServices& services,
                   std::ostream& out, std::ostream& err, bool errIsTerminal, std::istream* in) {
    CommandLine command;
    // A parse problem prints the usage after the message, both on standard error.
    if (const auto problem = ParseCommandLine(args, command)) {
        err << "quillon-convert: " << EscapeControls(*problem) << "\n" << CommandLineUsage();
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
    // The user's Piper voices, from the option or as the window keeps them.
    const std::string voicesDir = command.voicesDir
                                      ? fs::absolute(*command.voicesDir).lexically_normal().string()
                                      : services.settings.read(keys::kVoicesFolder, "");
    // The voices are reread before voices are listed or matched, so the folder's Piper voices
    // count for both; a folder from the option is made absolute, a stored one is used as stored.
    if (!voicesDir.empty()) {
        SetPiperVoicesFolder(voicesDir);
        services.speech.RereadVoices();
    }
    if (command.listVoices) {
        try {
            const int count = services.speech.VoiceCount();
            for (int i = 0; i < count; ++i) {
                // The key names its engine before its ":".
                const std::string key = services.speech.VoiceKey(i);
                // One tab-separated line per voice: index, description, key, engine and language;
                // a key without ":" gives the whole key as its engine.
                out << i << "\t" << EscapeControls(services.speech.VoiceDescription(i)) << "\t"
                    << EscapeControls(key) << "\t" << EscapeControls(key.substr(0, key.find(':')))
                    << "\t" << EscapeControls(services.speech.VoiceLanguage(i)) << "\n";
            }
            // The automatic entry closes the list, with "auto" as its key and no engine or
            // language.
            out << count << "\t" << kAutomaticVoice << "\tauto\t\t\n";
        } catch (const std::exception& e) {
            err << "quillon-convert: "
                << Arg(Tr("CommandLine", "the speech engine cannot be reached: %1"),
                       {EscapeControls(e.what())})
                << "\n";
            return kExitSomeFailed;
        }
        // When paths are given as well, the listing is followed by converting them.
        if (command.paths.empty()) return kExitAllConverted;
    }
    if (command.filesFrom && !readPathList(command, in, err)) return kExitUsage;

    CommandLineDialogs dialogs(err);
    BatchRequest request;
    request.documents = documentsOf(command.paths, dialogs, err);
    // Nothing to convert counts as a failure; the batch does not run, and settings are not read.
    if (request.documents.empty()) return kExitSomeFailed;
    // A --voice that matches nothing, or an unusable named list, ends the run with kExitUsage
    // before the batch starts.
    const auto settings = settingsFor(command, services, err);
    if (!settings) return kExitUsage;
    request.settings = *settings;
    const auto list = pronunciationList(command, services, err);
    if (!list) return kExitUsage;
    request.settings.pronunciationList = *list;
    request.skipExisting = command.skipExisting;

    // --quiet wins; otherwise Line mode is used when standard error is a terminal, and PerDocument
    // otherwise.
    CommandLineProgress progress(out, err,
                                 command.quiet   ? TerminalProgress::Mode::Quiet
                                 : errIsTerminal ? TerminalProgress::Mode::Line
                                                 : TerminalProgress::Mode::PerDocument,
                                 dialogs, command);
    // The pipeline gets these dialogs in place of the window's, so its messages follow the
    // inDocument rule.
    Services pipeline{dialogs, services.settings, services.speech, services.word,
                      services.processes};
    request.progress = &progress;
    request.stop = services.stop;
    const BatchOutcome outcome = RunBatch(request, pipeline);
    progress.Finish();

    // Said even with --quiet: the documents were opened with less protection.
    for (const std::string& note : {SandboxNote(outcome), CacheNote(outcome)}) {
        if (!note.empty()) err << "quillon-convert: " << EscapeControls(note) << "\n";
    }
    // A refusal to start is translated in the Batch context and printed on one line.
    if (!outcome.refusal.empty())
        err << EscapeControls(oneLine(Tr("Batch", outcome.refusal.c_str()))) << "\n";
    int failed = 0;
    // Converted and Skipped documents count as done, and every other one as a failure; without
    // --json, each converted document's audio path goes to standard output, one per line.
    for (const DocumentOutcome& d : outcome.documents) {
        if (d.status == DocumentStatus::Converted || d.status == DocumentStatus::Skipped) {
            // Left out as up to date counts as converted.
            if (d.status == DocumentStatus::Converted && !command.json)
                out << EscapeControls(d.audio) << "\n";
            continue;
        }
        ++failed;
        // A refusal explains every failure, and a stop comes next; only otherwise is the
        // document's own reason given.
        const std::string why =
            !outcome.refusal.empty()              ? Tr("CommandLine", "the batch did not start")
            : d.status == DocumentStatus::Stopped ? Tr("CommandLine", "the batch was stopped")
                                                  : EscapeControls(d.reason);
        err << "quillon-convert: "
            << Arg(Tr("CommandLine", "no %1 for %2: %3"),
                   {request.settings.format->noun, EscapeControls(d.document), why})
            << "\n";
    }
    // Flushing first makes a write error show in the stream's state; a broken standard output then
    // turns success into kExitSomeFailed.
    out.flush();
    // The MP3s are made, but whoever reads the list did not get it: say so.
    if (!out) {
        err << "quillon-convert: "
            << Tr("CommandLine", "the list of MP3s could not be written to standard output")
            << "\n";
        return kExitSomeFailed;
    }
    return failed == 0 ? kExitAllConverted : kExitSomeFailed;
}

}  // namespace quillon
