/*
 * Converts word-processor documents to UTF-8 text by running LibreOffice headless as a separate
 * process, with a profile and staging folders inside the current run's folder. ReadAhead converts
 * groups of documents in one process each and records where each text landed in a Readied table.
 * The table is shared with every application made afterwards by CreateApplication. Open first
 * takes a text from that table. Otherwise it starts a conversion of its own, under a time limit
 * that grows with the file size, and returns a document whose SaveAs moves the text to its
 * destination. Each run's profile is seeded from a finished profile kept from an earlier
 * successful run, and it is marked with the installed version.
 */
#include "platform/libreoffice_word.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "base/failure.h"
#include "base/text_encoding.h"
#include "platform/environment.h"
#include "platform/event_pump.h"
#include "platform/posix_process.h"
#include "platform/process.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

// waitForWord checks for a stop request and the deadline once per interval of this many
// milliseconds.
constexpr int kPollMs = 100;

std::string fileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// The error number carried by every Failure for a conversion that was stopped, timed out, ended
// badly or produced no text.
constexpr int kWordFailed = 5174;

// Only a real folder is copied, never one reached through a link, and links inside it are copied
// as links. On any error the partial copy is removed, so no half-copied profile remains.
void copyProfile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(from, ec))) return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) fs::remove_all(to, ec);
}

// The profile of a run whose conversion worked, kept for the next runs' start.
// Made under a name of its own and renamed, so a run never sees half of one.
void keepFinishedProfile(const fs::path& profile, const fs::path& finished) {
    // mkdtemp gives a unique sibling folder for the copy. Whether or not the rename succeeds, that
    // temporary folder is removed afterwards.
    std::string pattern = finished.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const fs::path made = fs::path(pattern) / "profile";
    copyProfile(profile, made);
    std::error_code ec;
    if (fs::exists(made, ec)) fs::rename(made, finished, ec);
    fs::remove_all(pattern, ec);
}
// Zero means the time limit is computed from the document size.
int g_timeLimitOverride = 0;

// The installed word processor's version as its own settings give it ("7.4");
// empty when they cannot be read.
std::string installedVersion() {
    // Computed once per process. A missing program, an unreadable file or a thrown filesystem
    // error gives an empty version.
    static const std::string version = [] {
        std::string found;
        try {
            std::error_code ec;
            // soffice is resolved through links, and the settings are looked for two levels up:
            // ".../program/soffice" leads to ".../share/registry/main.xcd".
            const fs::path program = fs::canonical(FindProgram("soffice"), ec);
            if (ec) return found;
            std::ifstream in(
                program.parent_path().parent_path() / "share" / "registry" / "main.xcd",
                std::ios::binary);
            const std::string settings((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            const size_t at = settings.find("<prop oor:name=\"ooSetupVersion\">");
            const size_t open = settings.find("<value>", at);
            const size_t close = settings.find("</value>", open);
            // A missing "at" makes the later finds start at npos and fail too. A value more than
            // 80 bytes past the property name is taken as belonging to some other property.
            if (at == std::string::npos || open == std::string::npos ||
                close == std::string::npos || open - at > 80) {
                return found;
            }
            // 7 is the length of "<value>".
            found = settings.substr(open + 7, close - open - 7);
        } catch (const std::exception&) {
            return std::string();
        }
        const bool plain = !found.empty() && found.size() < 16 &&
                           found.find_first_not_of("0123456789.") == std::string::npos;
        return plain ? found : std::string();
    }();
    return version;
}

// The word processor runs its graphics self-tests, about three seconds, at the
// first start of each version, and records the version when it saves its
// settings, which a conversion never does: so the run's profile says which
// version it has seen, as a profile of everyday use would.
void recordVersionSeen(const fs::path& profile) {
    const std::string version = installedVersion();
    if (version.empty()) return;
    const fs::path settings = profile / "user" / "registrymodifications.xcu";
    std::string text;
    {
        std::ifstream in(settings, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string item =
        "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" "
        "oor:op=\"fuse\"><value>" +
        version + "</value></prop></item>\n";
    // An existing entry is updated in place, and not at all when it already holds this version. A
    // missing or empty file gets a whole new settings document. Other text gets the item inserted
    // before its closing tag, and text with no closing tag is left alone.
    const size_t seen = text.find("oor:name=\"ooSetupLastVersion\"");
    if (seen != std::string::npos) {
        const size_t open = text.find("<value>", seen);
        const size_t close = text.find("</value>", open);
        if (open == std::string::npos || close == std::string::npos) return;
        if (text.compare(open + 7, close - open - 7, version) == 0) return;
        text.replace(open + 7, close - open - 7, version);
    } else if (text.empty()) {
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
            item + "</oor:items>\n";
    } else {
        const size_t end = text.rfind("</oor:items>");
        if (end == std::string::npos) return;
        text.insert(end, item);
    }
    std::error_code ec;
    fs::create_directories(settings.parent_path(), ec);
    // A write that fails is not reported; the conversion only loses the skipped first-start work.
    std::ofstream(settings, std::ios::binary | std::ios::trunc) << text;
}

// A first start with an empty profile is slow: the run's profile begins from a
// finished one. Returns where the finished one is kept.
fs::path prepareProfile(const fs::path& profile) {
    // The finished profile lies in the shared temporary folder and outlives the run. The run's
    // profile is seeded only when it does not exist yet, so later conversions in the same run
    // reuse it.
    const fs::path finished = fs::path(TempFolder()) / "word-profile-template";
    std::error_code ec;
    if (!fs::exists(profile, ec)) copyProfile(finished, profile);
    recordVersionSeen(profile);
    return finished;
}

// How a wait for the word processor ended; a stop or the time limit ends its
// process group.
enum class WordEnd { Exited, Stopped, TimedOut };

// A stop request is checked before the deadline, so a stop that comes after the deadline still
// reports Stopped.
WordEnd waitForWord(RunningProcess& process, std::chrono::steady_clock::time_point deadline) {
    while (!process.WaitFinished(kPollMs)) {
        if (StopRequested()) {
            process.Kill();
            return WordEnd::Stopped;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            process.Kill();
            return WordEnd::TimedOut;
        }
    }
    return WordEnd::Exited;
}

// Paths are made absolute and normalized without resolving links, so "./x/../a.doc" and "a.doc"
// give the same key.
std::string DocumentKey(const std::string& documentPath) {
    return fs::absolute(documentPath).lexically_normal().string();
}

// The file name LibreOffice gives a document's text.
std::string TextNameOf(const std::string& documentPath) {
    // "/x/Report.final.docx" gives "Report.final.txt", so documents sharing a stem would write the
    // same text name.
    return fs::path(documentPath).stem().string() + ".txt";
}

std::string FileNameOfProgram(const std::string& program) {
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// The folder is wiped, remade and limited to its owner (0700).
void emptyFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

class LibreOfficeDocument : public WordDocument {
  public:
    explicit LibreOfficeDocument(fs::path staged) : staged_(std::move(staged)) {}
    ~LibreOfficeDocument() override { Close(); }

    // Only format 2 is accepted. A rename moves the text. When the rename fails, for example
    // across filesystems, a copy overwrites the target and the staged text stays until Close
    // removes its folder.
    void SaveAs(const std::string& path, int fileFormat) override {
        if (fileFormat != 2)
            throw Failure(errors::kInvalidArgument, "Invalid procedure call or argument");
        if (staged_.empty() || !fs::exists(staged_)) {
            throw Failure(errors::kFileNotFound, "The document's text is no longer available");
        }
        std::error_code ec;
        fs::rename(staged_, path, ec);
        if (ec) {
            fs::copy_file(staged_, path, fs::copy_options::overwrite_existing, ec);
            if (ec) throw Failure(errors::kPermissionDenied, "Permission denied: " + path);
        }
    }

    // The whole staging folder is removed, and clearing staged_ makes later calls, including the
    // destructor's, do nothing.
    void Close() override {
        if (staged_.empty()) return;
        std::error_code ec;
        fs::remove_all(staged_.parent_path(), ec);
        staged_.clear();
    }

  private:
    fs::path staged_;
};

class LibreOfficeApplication : public WordApplication {
  public:
    LibreOfficeApplication(ProcessRunner& processes, std::string program,
                           std::shared_ptr<LibreOfficeWordProcessor::Readied> readied)
        : processes_(processes), program_(std::move(program)), readied_(std::move(readied)) {}

    // Staging is emptied before anything else, and the read-ahead text is tried before the profile
    // is prepared, so a read-ahead hit starts no process.
    std::unique_ptr<WordDocument> Open(const std::string& documentPath) override {
        if (quit_) throw Failure(errors::kCannotCreateObject, "The word processor has been quit");
        // Profile and staging live in the run's own folder, so no other run shares them.
        const fs::path run = CurrentRunFolder();
        const fs::path profile = run / "word-profile";
        const fs::path staging = run / "word-staging";
        emptyFolder(staging);
        std::error_code ec;
        if (auto text = takeReadied(documentPath, run, staging)) return text;
        const fs::path finished = prepareProfile(profile);

        Invocation invocation;
        invocation.program = program_;
        invocation.args = TextConversionArguments(profile.string(), staging.string(), documentPath);
        invocation.stderrPath = (run / "word-errors.txt").string();
        auto process = processes_.Start(invocation);
        // A size that cannot be read counts as 0 bytes, which gives the 90-second base limit.
        const auto size = fs::file_size(documentPath, ec);
        const int limit = WordTimeLimitSeconds(ec ? 0 : size);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
        switch (waitForWord(*process, deadline)) {
            case WordEnd::Stopped:
                throw Failure(kWordFailed, "The word processor was stopped");
            case WordEnd::TimedOut:
                throw Failure(kWordFailed, "The word processor took longer than " +
                                               std::to_string(limit) +
                                               " seconds on the document and was ended");
            case WordEnd::Exited:
                break;
        }
        ProcessEnd end;
        end.exitCode = process->ExitCode();
        end.signal = process->TermSignal();
        end.errorOutput = LastLineOf(invocation.stderrPath);
        // A non-empty description of how the process ended means it ended badly.
        const std::string failed = DescribeProcessEnd(FileNameOfProgram(program_), end);
        if (!failed.empty()) throw Failure(kWordFailed, "The word processor failed: " + failed);

        // The first regular file in staging is taken as the text. The first success while no
        // finished profile exists keeps this run's profile for later runs.
        for (const auto& entry : fs::directory_iterator(staging, ec)) {
            if (entry.is_regular_file()) {
                if (!fs::exists(finished, ec)) keepFinishedProfile(profile, finished);
                return std::make_unique<LibreOfficeDocument>(entry.path());
            }
        }
        // An exit without any text leaves nothing in staging, and the reason includes the
        // program's last error line when there is one.
        fs::remove_all(staging, ec);
        std::string why = "The word processor could not read the document";
        if (!end.errorOutput.empty()) why += " (it said: " + end.errorOutput + ")";
        throw Failure(kWordFailed, why);
    }

    // Quit only marks the application, so every later Open throws.
    void Quit() override { quit_ = true; }

  private:
    // The text read ahead for this document, moved into the staging folder.
    std::unique_ptr<WordDocument> takeReadied(const std::string& documentPath, const fs::path& run,
                                              const fs::path& staging) {
        // Texts read ahead in another run folder are ignored. The entry is erased before the move,
        // so a failed rename falls back to a fresh conversion and the text is not offered again.
        if (!readied_ || !readied_->has(run.string(), documentPath)) return nullptr;
        const auto found = readied_->texts.find(DocumentKey(documentPath));
        const fs::path from = found->second;
        readied_->texts.erase(found);
        const fs::path to = staging / from.filename();
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return nullptr;
        return std::make_unique<LibreOfficeDocument>(to);
    }

    ProcessRunner& processes_;
    std::string program_;
    std::shared_ptr<LibreOfficeWordProcessor::Readied> readied_;
    bool quit_ = false;
};

}  // namespace

// Only ".txt" files, in any letter case, get a filter, chosen from the file's detected encoding. A
// UTF-16 "notes.TXT" gives "Text (encoded):UNICODE", and ".docx" gives "" so that LibreOffice
// chooses its own filter.
std::string PlainTextImportFilter(const std::string& documentPath) {
    std::string extension = fs::path(documentPath).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension != ".txt") return "";
    switch (DetectFileEncoding(documentPath)) {
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian:
            return "Text (encoded):UNICODE";  // the byte-order mark tells which way round
        case TextEncoding::Windows1252:
            return "Text (encoded):MS_1252";
        case TextEncoding::Utf8:
            break;
    }
    return "Text (encoded):UTF8";
}

std::vector<std::string> TextConversionArguments(const std::string& profileFolder,
                                                 const std::string& outputFolder,
                                                 const std::string& documentPath) {
    return TextConversionArguments(profileFolder, outputFolder,
                                   std::vector<std::string>{documentPath});
}

std::vector<std::string> TextConversionArguments(const std::string& profileFolder,
                                                 const std::string& outputFolder,
                                                 const std::vector<std::string>& documentPaths) {
    // The import filter comes from the first document alone, which is why ConversionGroups puts
    // only documents with the same filter together.
    if (documentPaths.empty()) return {};
    const std::string& documentPath = documentPaths.front();
    std::vector<std::string> args = {
        "--headless",   "--norestore",
        "--nologo",     "-env:UserInstallation=" + fileUrl(profileFolder),
        "--convert-to", "txt:Text (encoded):UTF8",
        "--outdir",     outputFolder};
    const std::string importFilter = PlainTextImportFilter(documentPath);
    if (!importFilter.empty()) args.push_back("--infilter=" + importFilter);
    // As a URL every character of the path arrives intact and none reads as an option.
    for (const auto& path : documentPaths) args.push_back(fileUrl(DocumentKey(path)));
    return args;
}

// Documents with the same key are dropped after the first. Each remaining document joins the first
// group with the same filter and without its text name: "a/x.doc", "b/y.doc" and "b/x.doc" give
// {"a/x.doc", "b/y.doc"} and {"b/x.doc"}.
std::vector<std::vector<std::string>> ConversionGroups(const std::vector<std::string>& documents) {
    struct Group {
        std::string filter;
        std::set<std::string> names;
        std::vector<std::string> documents;
    };
    std::vector<Group> groups;
    std::set<std::string> seen;
    for (const auto& document : documents) {
        if (!seen.insert(DocumentKey(document)).second) continue;
        const std::string filter = PlainTextImportFilter(document);
        const std::string name = TextNameOf(document);
        auto fits = [&](const Group& g) { return g.filter == filter && !g.names.count(name); };
        auto group = std::find_if(groups.begin(), groups.end(), fits);
        if (group == groups.end()) group = groups.insert(groups.end(), Group{filter, {}, {}});
        group->names.insert(name);
        group->documents.push_back(document);
    }
    std::vector<std::vector<std::string>> result;
    for (auto& g : groups) result.push_back(std::move(g.documents));
    return result;
}

// A 1 MiB document gives 90 + 16 = 106 seconds, and 102,400 bytes give 91.
int WordTimeLimitSeconds(std::uintmax_t documentBytes) {
    if (g_timeLimitOverride > 0) return g_timeLimitOverride;
    // A first start with a fresh profile takes some seconds; big documents take longer.
    return 90 + static_cast<int>(documentBytes / (64 * 1024));
}

void SetWordTimeLimitForTesting(int seconds) {
    g_timeLimitOverride = seconds;
}

LibreOfficeWordProcessor::LibreOfficeWordProcessor(ProcessRunner& processes, std::string program)
    : processes_(processes), program_(std::move(program)) {}

// Both the run folder and the document's key must match.
bool LibreOfficeWordProcessor::Readied::has(const std::string& run,
                                            const std::string& documentPath) const {
    return runFolder == run && texts.count(DocumentKey(documentPath)) != 0;
}

// False before any ReadAhead, since readied_ is empty until then.
bool LibreOfficeWordProcessor::ReadiedAhead(const std::string& documentPath) {
    return readied_ && readied_->has(CurrentRunFolder(), documentPath);
}

// The program is looked up at every call. The application shares the current Readied table, so a
// text it takes is gone for ReadiedAhead too.
std::unique_ptr<WordApplication> LibreOfficeWordProcessor::CreateApplication() {
    if (FindProgram(program_).empty()) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return std::make_unique<LibreOfficeApplication>(processes_, program_, readied_);
}

void LibreOfficeWordProcessor::ReadAhead(const std::vector<std::string>& documentPaths) {
    // A new table replaces the old one first, so texts from an earlier call are dropped even when
    // the program or run folder is missing. Applications made before this call keep the old table.
    readied_ = std::make_shared<Readied>();
    if (FindProgram(program_).empty()) return;
    const fs::path run = CurrentRunFolder();
    if (run.empty()) return;
    readied_->runFolder = run.string();
    const fs::path profile = run / "word-profile";
    const fs::path finished = prepareProfile(profile);
    int number = 0;
    for (const auto& group : ConversionGroups(documentPaths)) {
        // A lone document gains nothing over its own start, and a failure would cost it twice.
        if (group.size() < 2) continue;
        // Each group gets its own numbered output folder, so texts of different groups with the
        // same name do not meet.
        const fs::path staging = run / ("word-ahead-" + std::to_string(++number));
        emptyFolder(staging);
        Invocation invocation;
        invocation.program = program_;
        invocation.args = TextConversionArguments(profile.string(), staging.string(), group);
        invocation.stderrPath = (run / "word-errors.txt").string();
        // The limit covers the whole group's size; a size that cannot be read adds nothing.
        std::uintmax_t bytes = 0;
        std::error_code ec;
        for (const auto& document : group) {
            const auto size = fs::file_size(document, ec);
            if (!ec) bytes += size;
        }
        std::unique_ptr<RunningProcess> process;
        try {
            process = processes_.Start(invocation);
        } catch (const Failure&) {
            return;  // every document is tried alone and says why
        }
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(WordTimeLimitSeconds(bytes));
        const WordEnd end = waitForWord(*process, deadline);
        // A stop ends reading ahead at once, and texts from earlier groups stay available.
        if (end == WordEnd::Stopped) return;
        // A call that did not end well may have left a text half written: its
        // documents are all tried alone.
        if (end == WordEnd::TimedOut || process->ExitCode() != 0) {
            fs::remove_all(staging, ec);
            continue;
        }
        for (const auto& document : group) {
            const fs::path text = staging / TextNameOf(document);
            // Only a real regular file counts, not a link. A document whose text is missing is
            // converted alone later by Open.
            if (fs::is_regular_file(fs::symlink_status(text, ec))) {
                readied_->texts[DocumentKey(document)] = text.string();
            }
        }
        // The finished profile is kept once any text exists and none has been kept yet.
        if (!readied_->texts.empty() && !fs::exists(finished, ec)) {
            keepFinishedProfile(profile, finished);
        }
    }
}

}  // namespace quillon
