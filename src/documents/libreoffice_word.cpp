#include "documents/libreoffice_word.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "core/codepage.h"
#include "core/failure.h"
#include "core/input_file.h"
#include "core/text_encoding.h"
#include "documents/book_reader.h"
#include "documents/headings.h"
#include "system/environment.h"
#include "system/event_pump.h"
#include "system/posix_process.h"
#include "system/process.h"
#include "system/sandbox.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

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

void copyProfile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(from, ec))) return;
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) fs::remove_all(to, ec);
}

// The profile of a run whose conversion worked, kept for the next runs' start.
// Made under a name of its own and renamed, so a run never sees half of one.
void keepFinishedProfile(const fs::path& profile, const fs::path& finished) {
    std::string pattern = finished.string() + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return;
    const fs::path made = fs::path(pattern) / "profile";
    copyProfile(profile, made);
    std::error_code ec;
    if (fs::exists(made, ec)) fs::rename(made, finished, ec);
    fs::remove_all(pattern, ec);
}
int g_timeLimitOverride = 0;

// The installed word processor's version as its own settings give it ("7.4");
// empty when they cannot be read.
std::string installedVersion() {
    static const std::string version = [] {
        std::string found;
        try {
            std::error_code ec;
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
            if (at == std::string::npos || open == std::string::npos ||
                close == std::string::npos || open - at > 80) {
                return found;
            }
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

struct ProfileSetting {
    const char* path;
    const char* name;
    std::string value;
};

// Sets each setting in the profile's registrymodifications.xcu, replacing the
// item the file already has for it, in the form the word processor writes.
void fuseSettings(const fs::path& profile, const std::vector<ProfileSetting>& settings) {
    const fs::path file = profile / "user" / "registrymodifications.xcu";
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string before = text;
    if (text.empty()) {
        text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
            "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
            "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
            "</oor:items>\n";
    }
    for (const auto& s : settings) {
        const std::string key =
            std::string("<item oor:path=\"") + s.path + "\"><prop oor:name=\"" + s.name + "\"";
        const std::string item =
            key + " oor:op=\"fuse\"><value>" + s.value + "</value></prop></item>";
        const size_t at = text.find(key);
        const size_t end = at == std::string::npos ? at : text.find("</item>", at);
        if (end != std::string::npos) {
            text.replace(at, end + 7 - at, item);
            continue;
        }
        const size_t close = text.rfind("</oor:items>");
        if (close == std::string::npos) return;  // not a file we can read: left as it is
        text.insert(close, item + "\n");
    }
    if (text == before) return;
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// The word processor runs its graphics self-tests, about three seconds, at the
// first start of each version, and records the version when it saves its
// settings, which a conversion never does: so the run's profile says which
// version it has seen, as a profile of everyday use would.
//
// A document is outside input, so the profile also keeps it from reaching out,
// sandbox or not: no macros, linked images from untrusted documents blocked,
// links never updated (Writer 0 = never; Calc 1 = never), and any other web
// request (a web page's stylesheet) sent to a proxy on the discard port, where
// nothing answers.
void fuseProfileSettings(const fs::path& profile) {
    const char* scripting = "/org.openoffice.Office.Common/Security/Scripting";
    const char* inet = "/org.openoffice.Inet/Settings";
    std::vector<ProfileSetting> settings = {
        {scripting, "DisableMacrosExecution", "true"},
        {scripting, "MacroSecurityLevel", "3"},
        {scripting, "BlockUntrustedRefererLinks", "true"},
        {"/org.openoffice.Office.Writer/Content/Update", "Link", "0"},
        {"/org.openoffice.Office.Calc/Content/Update", "Link", "1"},
        {inet, "ooInetProxyType", "1"},
        {inet, "ooInetHTTPProxyName", "127.0.0.1"},
        {inet, "ooInetHTTPProxyPort", "9"},
        {inet, "ooInetHTTPSProxyName", "127.0.0.1"},
        {inet, "ooInetHTTPSProxyPort", "9"},
        {inet, "ooInetFTPProxyName", "127.0.0.1"},
        {inet, "ooInetFTPProxyPort", "9"},
        {inet, "ooInetNoProxy", ""},
    };
    const std::string version = installedVersion();
    if (!version.empty()) {
        settings.push_back({"/org.openoffice.Setup/Product", "ooSetupLastVersion", version});
    }
    fuseSettings(profile, settings);
}

// A first start with an empty profile is slow: the run's profile begins from a
// finished one. Returns where the finished one is kept.
fs::path prepareProfile(const fs::path& profile) {
    const fs::path finished = fs::path(TempFolder()) / "word-profile-template";
    std::error_code ec;
    if (!fs::exists(profile, ec)) copyProfile(finished, profile);
    fuseProfileSettings(profile);
    return finished;
}

// How a wait for the word processor ended; a stop or the time limit ends its
// process group.
enum class WordEnd { Exited, Stopped, TimedOut };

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

std::string DocumentKey(const std::string& documentPath) {
    return fs::absolute(documentPath).lexically_normal().string();
}

// The file name LibreOffice gives a document's text.
std::string TextNameOf(const std::string& documentPath) {
    return fs::path(documentPath).stem().string() + ".txt";
}

// An extension the word processor may go by: letters and digits, not long.
std::string plainExtension(const std::string& document) {
    const std::string extension = fs::path(document).extension().string();
    if (extension.size() < 2 || extension.size() > 16) return "";
    for (size_t k = 1; k < extension.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(extension[k]))) return "";
    return extension;
}

// Every document reaches the word processor through a link of its own in the
// run's folder, named by a number the run gives once: the text it saves is
// "<number>.txt", so no two documents' texts can share a name whatever theirs
// are (one stem, names that differ in case or extension, names that are not
// UTF-8 or near the longest a folder allows), and the lock file it keeps
// beside what it opens is made there, where no one else can write. Empty when
// no link can be made.
std::string nameForWord(const fs::path& run, const std::string& document) {
    static std::atomic<unsigned> given{0};
    const fs::path folder = run / "word-names";
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    const std::string extension = plainExtension(document);
    for (int tries = 0; tries < 1000; ++tries) {
        const fs::path link = folder / (std::to_string(++given) + extension);
        fs::create_symlink(DocumentKey(document), link, ec);
        if (!ec) return link.string();
        if (ec != std::errc::file_exists) break;
    }
    return "";
}

std::string FileNameOfProgram(const std::string& program) {
    const auto slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

void emptyFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

// Home, caches, settings and temporary files of the word processor, all in the
// run's folder: what it leaves there goes with the run, even when it is killed.
// No session bus either, so nothing can fetch for it from outside the sandbox.
std::vector<std::pair<std::string, std::string>> wordEnvironment(const fs::path& run) {
    const fs::path home = run / "word-home";
    const fs::path temp = run / "word-temp";
    std::error_code ec;
    for (const fs::path& folder : {home, home / ".cache", home / ".config",
                                   home / ".local" / "share", home / "runtime", temp}) {
        fs::create_directories(folder, ec);
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    return {{"HOME", home.string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {"XDG_DATA_HOME", (home / ".local" / "share").string()},
            {"XDG_RUNTIME_DIR", (home / "runtime").string()},
            {"TMPDIR", temp.string()},
            {"TMP", temp.string()},
            {"TEMP", temp.string()},
            {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
}

// The word processor's error output, held in memory: it matters most when the
// temporary folder is full, and a file there would be cut short too.
class ErrorOutput {
  public:
    ErrorOutput() : fd_(::memfd_create("word-errors", MFD_CLOEXEC)) {}
    ~ErrorOutput() {
        if (fd_ >= 0) ::close(fd_);
    }
    ErrorOutput(const ErrorOutput&) = delete;
    ErrorOutput& operator=(const ErrorOutput&) = delete;
    int fd() const { return fd_; }

    // Its lines, without empty ones; at most the first megabyte is read.
    std::vector<std::string> lines() const {
        std::vector<std::string> found;
        if (fd_ < 0) return found;
        std::string text(1 << 20, '\0');
        const ssize_t got = ::pread(fd_, text.data(), text.size(), 0);
        text.resize(got > 0 ? static_cast<size_t>(got) : 0);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(start, end - start);
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            if (!line.empty()) found.push_back(line);
            start = end + 1;
        }
        return found;
    }
    std::string firstLine() const {
        const auto all = lines();
        return all.empty() ? "" : all.front().substr(0, 200);
    }
    std::string lastLine() const {
        const auto all = lines();
        return all.empty() ? "" : all.back().substr(0, 200);
    }
    // Empty again for the next start.
    void clear() {
        if (fd_ < 0) return;
        [[maybe_unused]] const int cut = ::ftruncate(fd_, 0);
        ::lseek(fd_, 0, SEEK_SET);
    }

  private:
    int fd_;
};

// The lines in which the word processor says something failed: it prints them
// and still exits with 0.
std::vector<std::string> failuresSaid(const ErrorOutput& errors) {
    std::vector<std::string> said;
    for (const std::string& line : errors.lines()) {
        if (line.rfind("Error:", 0) == 0) said.push_back(line);
    }
    return said;
}

// The file an error line names as "<file:///...>", decoded; empty when none.
std::string pathNamed(const std::string& line) {
    const size_t open = line.find("<file://");
    const size_t close = open == std::string::npos ? open : line.find('>', open);
    if (close == std::string::npos) return "";
    const std::string url = line.substr(open + 8, close - open - 8);
    std::string path;
    for (size_t k = 0; k < url.size(); ++k) {
        if (url[k] == '%' && k + 2 < url.size() &&
            std::isxdigit(static_cast<unsigned char>(url[k + 1])) &&
            std::isxdigit(static_cast<unsigned char>(url[k + 2]))) {
            path += static_cast<char>(std::stoi(url.substr(k + 1, 2), nullptr, 16));
            k += 2;
        } else {
            path += url[k];
        }
    }
    return path;
}

// Bytes the user may still write in the folder's file system.
std::uintmax_t roomIn(const fs::path& folder) {
    struct statvfs vfs {};
    if (::statvfs(folder.c_str(), &vfs) != 0) return UINTMAX_MAX;
    const auto blocks = ::geteuid() == 0 ? vfs.f_bfree : vfs.f_bavail;
    return static_cast<std::uintmax_t>(blocks) * vfs.f_frsize;
}

std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 10 * 1024) return std::to_string(bytes) + " bytes";
    if (bytes < 10 * 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes / (1024 * 1024)) + " MB";
}

std::string fullFolder(std::uintmax_t room) {
    return "the temporary folder " + TempFolder() + " is full (" + sizeText(room) + " free)";
}

// A start needs room for its profile's copy and what it writes; below this
// address space the word processor cannot run at all.
constexpr std::uintmax_t kWordRoom = 1 << 20;
constexpr rlim_t kWordLeastMemory = 512 << 20;

// Why a child that read the document failed when the cause lies outside the
// document: the temporary folder full, or too little memory. Empty when not.
std::string outsideCause(const fs::path& run, std::uintmax_t documentBytes,
                         const ErrorOutput& errors) {
    const std::uintmax_t room = roomIn(run);
    if (room < std::max(kWordRoom, documentBytes)) return fullFolder(room);
    bool memory = false;
    for (const std::string& line : errors.lines()) {
        for (const char* words : {"bad_alloc", "failed to map segment", "Cannot allocate memory",
                                  "not enough memory"}) {
            memory = memory || line.find(words) != std::string::npos;
        }
    }
    struct rlimit space {};
    const bool limited = ::getrlimit(RLIMIT_AS, &space) == 0 && space.rlim_cur != RLIM_INFINITY;
    if (!memory && !(limited && space.rlim_cur < kWordLeastMemory)) return "";
    std::string cause = "not enough memory to read the document";
    if (limited) cause += " (the memory limit is " + sizeText(space.rlim_cur) + ")";
    return cause;
}

// Why the text the word processor saved for a document of `documentBytes`
// cannot be trusted; "" when it can, or when there is none and nothing points
// to the save (then the document could not be read). Every whole text it
// saves begins with a byte-order mark; a missing mark, an error line naming
// the text, or a file system left without room mean a text cut short.
std::string saveProblem(const fs::path& text, std::uintmax_t documentBytes,
                        const std::vector<std::string>& said) {
    std::string failure;
    for (const std::string& line : said) {
        if (pathNamed(line) == text.string()) failure = line.substr(0, 200);
    }
    std::error_code ec;
    const bool present = fs::is_regular_file(fs::symlink_status(text, ec));
    std::string head;
    if (present) {
        try {
            head = InputFile(text, "the text", kAnySize, InputFile::Links::Refuse).Read(0, 3);
        } catch (const Failure&) {
        }
    }
    const bool whole = present && head == "\xEF\xBB\xBF";
    const std::uintmax_t room = roomIn(text.parent_path());
    if (whole && failure.empty() && room > 0) return "";
    if (!present && failure.empty() && room >= documentBytes) return "";
    if (room < std::max<std::uintmax_t>(documentBytes, 64 * 1024)) return fullFolder(room);
    if (!failure.empty())
        return "the word processor could not save the document's text (it said: " + failure + ")";
    return "the word processor saved only part of the document's text";
}

std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

}  // namespace

struct LibreOfficeWordProcessor::Starts {
    Starts(ProcessRunner& runner, std::string word, std::string sandbox)
        : processes(runner), program(std::move(word)), sandboxProgram(std::move(sandbox)) {}

    ProcessRunner& processes;
    std::string program;
    std::string sandboxProgram;
    bool settled = false;
    std::string bwrap;  // empty when the starts go without the sandbox
    std::string problem;

    // The sandbox is tried once, before the first start.
    void settle() {
        if (settled) return;
        settled = true;
        problem = SandboxTrial(processes, sandboxProgram, CurrentRunFolder());
        if (problem.empty()) bwrap = FindProgram(sandboxProgram);
    }

    Invocation invocation(const fs::path& run, std::vector<std::string> args,
                          const std::vector<std::string>& documents, ErrorOutput& errors) {
        return invocationOf(program, FindProgram(program), run, std::move(args), documents, errors);
    }

    // A start of `name`, found at `found`, in the sandbox when it can have one.
    Invocation invocationOf(const std::string& name, const std::string& found, const fs::path& run,
                            std::vector<std::string> args, std::vector<std::string> documents,
                            ErrorOutput& errors) {
        settle();
        errors.clear();
        Invocation invocation;
        invocation.environment = wordEnvironment(run);
        invocation.stderrFd = errors.fd();
        if (bwrap.empty() || found.empty()) {
            invocation.program = found.empty() ? name : found;
            invocation.args = std::move(args);
            return invocation;
        }
        invocation.program = bwrap;
        documents.push_back(found);  // a program in a folder the sandbox empties is seen too
        invocation.args = SandboxArguments(run.string(), documents);
        invocation.args.push_back(found);
        invocation.args.insert(invocation.args.end(), args.begin(), args.end());
        return invocation;
    }

    // True when bubblewrap itself refused a start the trial let through (it
    // alone wrote then, and its lines begin "bwrap: "): the rest of the starts
    // go without it, and the problem says why.
    bool sandboxRefused(const Invocation& invocation, int exitCode, const ErrorOutput& errors) {
        if (bwrap.empty() || invocation.program != bwrap || exitCode == 0) return false;
        const std::string said = errors.firstLine();
        if (said.rfind("bwrap: ", 0) != 0) return false;
        problem = "bubblewrap could not start it (it said: " + said + ")";
        bwrap.clear();
        return true;
    }
};

// The groups of a batch still to be read ahead, and the one call under way:
// the first group is read before the batch speaks, and each time a call's
// texts are taken in the next call starts, so it reads while they are spoken.
// Temporary disk holds the texts of about two groups, whatever the list's length.
struct LibreOfficeWordProcessor::Ahead {
    struct Call {
        std::vector<std::string> documents;
        std::vector<std::string> given;  // the names the word processor is given
        fs::path staging;
        Invocation invocation;
        std::unique_ptr<RunningProcess> process;
        std::unique_ptr<ErrorOutput> errors;
        std::chrono::steady_clock::time_point deadline;
        // The book reader on the group's word-processor files beside the call,
        // so their chapters cost no start of their own: titles/<n> holds those
        // of the document numbered n in `titleNumbers` (0: not given to it).
        std::unique_ptr<RunningProcess> reader;
        std::unique_ptr<ErrorOutput> readerErrors;
        fs::path titles;
        std::vector<size_t> titleNumbers;
    };

    Ahead(ProcessRunner& runner, std::shared_ptr<Starts> startsOf,
          std::shared_ptr<Readied> readiedTexts)
        : processes(runner), starts(std::move(startsOf)), readied(std::move(readiedTexts)) {}
    ~Ahead() { end(); }

    ProcessRunner& processes;
    std::shared_ptr<Starts> starts;
    std::shared_ptr<Readied> readied;
    fs::path run;
    fs::path profile;
    fs::path finished;
    std::deque<std::vector<std::string>> waiting;
    std::optional<Call> running;
    std::map<std::string, int> calls;  // how many calls each document was sent in
    int number = 0;

    bool planned(const std::string& document) const {
        const std::string key = DocumentKey(document);
        auto in = [&](const std::vector<std::string>& group) {
            return std::any_of(group.begin(), group.end(),
                               [&](const std::string& d) { return DocumentKey(d) == key; });
        };
        return (running && in(running->documents)) ||
               std::any_of(waiting.begin(), waiting.end(), in);
    }

    // Starts the next group's call unless one is under way. A lone document
    // gains nothing over its own start, and a failure would cost it twice: it
    // is left to Open.
    void startNext() {
        while (!running && !waiting.empty()) {
            std::vector<std::string> group = std::move(waiting.front());
            waiting.pop_front();
            if (group.size() < 2 || StopRequested()) continue;
            Call call;
            call.staging = run / ("word-ahead-" + std::to_string(++number));
            emptyFolder(call.staging);
            std::uintmax_t bytes = 0;
            for (const auto& document : group) {
                // One without a name of its own is left to a start of its own.
                std::string given = nameForWord(run, document);
                if (given.empty()) continue;
                call.given.push_back(std::move(given));
                call.documents.push_back(document);
                bytes += sizeOf(document);
                ++calls[DocumentKey(document)];
            }
            if (call.documents.size() < 2) continue;
            call.errors = std::make_unique<ErrorOutput>();
            call.invocation = starts->invocation(
                run, TextConversionArguments(profile.string(), call.staging.string(), call.given),
                call.given, *call.errors);
            call.deadline = std::chrono::steady_clock::now() +
                            std::chrono::seconds(WordTimeLimitSeconds(bytes));
            try {
                call.process = processes.Start(call.invocation);
            } catch (const Failure&) {
                continue;  // every document is tried alone and says why
            }
            startHeadingsReader(call);
            running = std::move(call);
        }
    }

    // Titles are extra: a reader that cannot start leaves each document to
    // read its own when its text is taken.
    void startHeadingsReader(Call& call) {
        std::vector<std::string> documents;
        call.titleNumbers.assign(call.documents.size(), 0);
        for (size_t k = 0; k < call.documents.size(); ++k) {
            if (!MayHaveWordHeadings(call.documents[k])) continue;
            documents.push_back(call.documents[k]);
            call.titleNumbers[k] = documents.size();
        }
        const std::string reader = BookReaderProgram();
        if (documents.empty() || reader.empty()) return;
        call.titles = run / ("word-titles-" + std::to_string(number));
        emptyFolder(call.titles);
        std::vector<std::string> args = {"--headings-folder", call.titles.string(), "--"};
        args.insert(args.end(), documents.begin(), documents.end());
        call.readerErrors = std::make_unique<ErrorOutput>();
        try {
            call.reader = processes.Start(starts->invocationOf(kBookReaderName, reader, run, args,
                                                               documents, *call.readerErrors));
        } catch (const Failure&) {
        }
    }

    // Takes in the texts of the call under way once it has ended, waiting for
    // that when asked to; then the next call starts. False while it still runs.
    bool settle(bool wait) {
        if (!running) return true;
        Call& call = *running;
        WordEnd end = WordEnd::Exited;
        if (wait) {
            end = waitForWord(*call.process, call.deadline);
        } else if (StopRequested()) {
            call.process->Kill();
            end = WordEnd::Stopped;
        } else if (!call.process->Finished()) {
            if (std::chrono::steady_clock::now() <= call.deadline) return false;
            call.process->Kill();
            end = WordEnd::TimedOut;
        }
        if (end == WordEnd::Exited && call.reader) {
            // The reader is far quicker than the word processor; its time is the call's.
            if (wait) {
                end = waitForWord(*call.reader, call.deadline);
                if (end == WordEnd::TimedOut) end = WordEnd::Exited;
            } else if (!call.reader->Finished()) {
                if (std::chrono::steady_clock::now() <= call.deadline) return false;
                call.reader->Kill();
            }
        }
        if (end == WordEnd::Stopped) {
            this->end();
            return true;
        }
        Call done = std::move(call);
        running.reset();
        std::error_code ec;
        if (end == WordEnd::TimedOut || done.process->ExitCode() != 0) {
            // Refused by bubblewrap: the same group again, without it. Otherwise
            // a call that did not end well may have left a text half written:
            // its documents are all tried alone.
            if (end == WordEnd::Exited &&
                starts->sandboxRefused(done.invocation, done.process->ExitCode(), *done.errors)) {
                for (const auto& document : done.documents) --calls[DocumentKey(document)];
                waiting.push_front(std::move(done.documents));
            }
            fs::remove_all(done.staging, ec);
            if (!done.titles.empty()) fs::remove_all(done.titles, ec);
            startNext();
            return true;
        }
        take(done);
        startNext();
        return true;
    }

    // The texts of a call that ended well. Documents after the last text it
    // saved were never reached (the word processor stops early on long lists):
    // they go in the next call, once. A text it says it failed to save, or may
    // have cut short, is tried alone, as a document it could not read is.
    void take(Call& done) {
        std::error_code ec;
        const std::vector<std::string> said = failuresSaid(*done.errors);
        std::vector<bool> saved;
        size_t reached = 0;
        for (size_t k = 0; k < done.documents.size(); ++k) {
            const fs::path text = done.staging / TextNameOf(done.given[k]);
            saved.push_back(fs::is_regular_file(fs::symlink_status(text, ec)));
            if (saved.back()) reached = k + 1;
        }
        // A text two documents would claim is neither's: each is read alone.
        std::map<std::string, int> claims;
        for (const std::string& given : done.given) ++claims[TextNameOf(given)];
        std::vector<std::string> again;
        for (size_t k = 0; k < done.documents.size(); ++k) {
            const std::string& document = done.documents[k];
            const fs::path text = done.staging / TextNameOf(done.given[k]);
            if (claims[TextNameOf(done.given[k])] > 1) continue;
            if (saved[k] && saveProblem(text, sizeOf(document), said).empty()) {
                readied->texts[DocumentKey(document)] = text.string();
                const fs::path titles = done.titles / std::to_string(done.titleNumbers.at(k));
                if (done.reader && done.titleNumbers.at(k) > 0 &&
                    fs::is_regular_file(fs::symlink_status(titles, ec)))
                    readied->titles[DocumentKey(document)] = titles.string();
                continue;
            }
            fs::remove(text, ec);
            if (k >= reached && calls[DocumentKey(document)] < 2) again.push_back(document);
        }
        if (!again.empty()) {
            auto& next = waiting.empty() ? again : waiting.front();
            const bool joins =
                &next != &again && next.size() + again.size() <= kReadAheadDocuments &&
                PlainTextImportFilter(next.front()) == PlainTextImportFilter(again.front());
            if (joins) {
                next.insert(next.begin(), again.begin(), again.end());
            } else {
                waiting.push_front(std::move(again));
            }
        }
        if (!readied->texts.empty() && !fs::exists(finished, ec))
            keepFinishedProfile(profile, finished);
    }

    // Waits until the document's text is in, or it is left to a start of its own.
    void waitFor(const std::string& document) {
        while (planned(document)) {
            if (running) {
                settle(true);
            } else {
                startNext();
                if (!running) waiting.clear();  // nothing could start: all go alone
            }
        }
    }

    // The batch's run ends: a call still under way ends with it.
    void end() {
        if (running && running->process) running->process->Kill();
        if (running && running->reader) running->reader->Kill();
        running.reset();
        waiting.clear();
    }
};

namespace {

class LibreOfficeDocument : public WordDocument {
  public:
    explicit LibreOfficeDocument(fs::path staged) : staged_(std::move(staged)) {}
    ~LibreOfficeDocument() override { Close(); }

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
        // Its headings and notes go with it; an earlier text's never stand in for them.
        for (const auto& besideOf : {HeadingsPathOf, NotesPathOf}) {
            const std::string beside = besideOf(path);
            fs::remove(beside, ec);
            if (fs::exists(besideOf(staged_.string()), ec))
                fs::rename(besideOf(staged_.string()), beside, ec);
        }
    }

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
    LibreOfficeApplication(ProcessRunner& processes,
                           std::shared_ptr<LibreOfficeWordProcessor::Starts> starts,
                           std::shared_ptr<LibreOfficeWordProcessor::Readied> readied,
                           std::shared_ptr<LibreOfficeWordProcessor::Ahead> ahead)
        : processes_(processes),
          starts_(std::move(starts)),
          readied_(std::move(readied)),
          ahead_(std::move(ahead)) {}

    std::unique_ptr<WordDocument> Open(const std::string& documentPath) override {
        if (quit_) throw Failure(errors::kCannotCreateObject, "The word processor has been quit");
        // Profile and staging live in the run's own folder, so no other run shares them.
        const fs::path run = CurrentRunFolder();
        const fs::path profile = run / "word-profile";
        const fs::path staging = run / "word-staging";
        emptyFolder(staging);
        // Books and Markdown are read by the book reader, never here.
        if (IsMarkdownName(documentPath) || IsBookFile(documentPath))
            return bookText(documentPath, run, staging);
        std::error_code ec;
        if (ahead_ && ahead_->run == run) ahead_->waitFor(documentPath);
        if (auto text = takeReadied(documentPath, run, staging)) return text;
        const fs::path finished = prepareProfile(profile);

        const auto size = sizeOf(documentPath);
        const int limit = WordTimeLimitSeconds(size);
        ErrorOutput errors;
        std::string given = nameForWord(run, documentPath);
        if (given.empty()) given = documentPath;
        const ProcessEnd end = startAndWait(
            [&] {
                return starts_->invocation(
                    run, TextConversionArguments(profile.string(), staging.string(), given),
                    {given}, errors);
            },
            limit, errors, "The word processor");
        if (end.signal != 0 || end.exitCode != 0) {
            if (const std::string cause = outsideCause(run, size, errors); !cause.empty())
                throw Failure(errors::kWordProcessorFailed, cause);
            if (end.signal != 0)
                throw Failure(errors::kWordProcessorFailed,
                              DescribeSignalEnd("the word processor", end.signal));
            throw Failure(errors::kWordProcessorFailed,
                          "The word processor failed: " +
                              DescribeProcessEnd(FileNameOfProgram(starts_->program), end));
        }

        const fs::path text = staging / TextNameOf(given);
        if (const std::string problem = saveProblem(text, size, failuresSaid(errors));
            !problem.empty()) {
            fs::remove_all(staging, ec);
            throw Failure(errors::kWordProcessorFailed, problem);
        }
        for (const auto& entry : fs::directory_iterator(staging, ec)) {
            if (entry.is_regular_file()) {
                if (!fs::exists(finished, ec)) keepFinishedProfile(profile, finished);
                const fs::path saved = entry.path();
                placeWordHeadings(documentPath, run, saved);
                return std::make_unique<LibreOfficeDocument>(saved);
            }
        }
        fs::remove_all(staging, ec);
        if (const std::string cause = outsideCause(run, size, errors); !cause.empty())
            throw Failure(errors::kWordProcessorFailed, cause);
        std::string why = "The word processor could not read the document";
        if (!end.errorOutput.empty()) why += " (it said: " + end.errorOutput + ")";
        throw Failure(errors::kWordProcessorFailed, why);
    }

    void Quit() override { quit_ = true; }

  private:
    // Starts a child (again without the sandbox when bubblewrap refuses it) and
    // waits for its end within `limit` seconds; a stop or the limit ends it.
    // `who` names it in the reasons.
    ProcessEnd startAndWait(const std::function<Invocation()>& invocationOf, int limit,
                            ErrorOutput& errors, const std::string& who) {
        Invocation invocation;
        std::unique_ptr<RunningProcess> process;
        do {
            invocation = invocationOf();
            process = processes_.Start(invocation);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
            switch (waitForWord(*process, deadline)) {
                case WordEnd::Stopped:
                    throw Failure(errors::kWordProcessorFailed, who + " was stopped");
                case WordEnd::TimedOut:
                    throw Failure(errors::kWordProcessorFailed,
                                  who + " took longer than " + std::to_string(limit) +
                                      " seconds on the document and was ended");
                case WordEnd::Exited:
                    break;
            }
        } while (starts_->sandboxRefused(invocation, process->ExitCode(), errors));
        ProcessEnd end;
        end.exitCode = process->ExitCode();
        end.signal = process->TermSignal();
        // Bubblewrap, and the word processor's own start script, pass on a
        // signal that ended their program as a status of 128 + the signal.
        if (end.signal == 0 && end.exitCode > 128 && end.exitCode <= 128 + 64) {
            end.signal = end.exitCode - 128;
            end.exitCode = 0;
        }
        end.errorOutput = errors.lastLine();
        return end;
    }

    // EPUB, PDF and Markdown books are read by a reader of our own, in the
    // sandbox, never here.
    std::unique_ptr<WordDocument> bookText(const std::string& documentPath, const fs::path& run,
                                           const fs::path& staging) {
        const fs::path text = staging / "book.txt";
        runReader(documentPath, run,
                  {"--text", text.string(), "--headings", HeadingsPathOf(text.string()), "--notes",
                   NotesPathOf(text.string()), "--", documentPath});
        std::error_code ec;
        if (!fs::is_regular_file(text, ec))
            throw Failure(errors::kWordProcessorFailed, "the book reader saved no text");
        return std::make_unique<LibreOfficeDocument>(text);
    }

    // The headings of a word-processor file, put on the lines of its saved text:
    // their titles as read with the text (`readTitles`), else read now.
    // Chapters are extra: the text stands without them.
    void placeWordHeadings(const std::string& documentPath, const fs::path& run,
                           const fs::path& text, const std::string& readTitles = "") {
        if (!MayHaveWordHeadings(documentPath)) return;
        std::error_code ec;
        const fs::path list = readTitles.empty() ? run / "word-headings.txt" : fs::path(readTitles);
        // The reader's notes on them go with the text, named as it names them.
        const fs::path notes = list.string() + ".notes";
        if (readTitles.empty()) {
            try {
                runReader(
                    documentPath, run,
                    {"--headings", list.string(), "--notes", notes.string(), "--", documentPath});
            } catch (const Failure&) {
                fs::remove(list, ec);
                fs::remove(notes, ec);
                return;
            }
        }
        const std::vector<std::string> titles = ReadHeadingTitles(list.string());
        fs::remove(list, ec);
        if (fs::is_regular_file(fs::symlink_status(notes, ec)))
            fs::rename(notes, NotesPathOf(text.string()), ec);
        if (titles.empty()) return;
        WriteHeadings(HeadingsPathOf(text.string()), PlaceHeadings(text.string(), titles));
    }

    // Runs the book reader on one document; throws with its reason when it fails.
    void runReader(const std::string& documentPath, const fs::path& run,
                   std::vector<std::string> args) {
        const std::string reader = BookReaderProgram();
        if (reader.empty()) {
            throw Failure(errors::kWordProcessorFailed, std::string("the book reader (") +
                                                            kBookReaderName + ") is not installed");
        }
        ErrorOutput errors;
        const ProcessEnd end = startAndWait(
            [&] {
                return starts_->invocationOf(kBookReaderName, reader, run, args, {documentPath},
                                             errors);
            },
            WordTimeLimitSeconds(sizeOf(documentPath)), errors, "The book reader");
        if (end.signal == 0 && end.exitCode == 0) return;
        if (const std::string cause = outsideCause(run, sizeOf(documentPath), errors);
            !cause.empty())
            throw Failure(errors::kWordProcessorFailed, cause);
        if (end.signal != 0)
            throw Failure(errors::kWordProcessorFailed,
                          DescribeSignalEnd("the book reader", end.signal));
        // Its own failures it says in a line of its own.
        if (end.exitCode == 1 && !end.errorOutput.empty())
            throw Failure(errors::kWordProcessorFailed, end.errorOutput);
        const std::string failed = DescribeProcessEnd(kBookReaderName, end);
        if (!failed.empty())
            throw Failure(errors::kWordProcessorFailed, "The book reader failed: " + failed);
    }

    // The text read ahead for this document, moved into the staging folder.
    std::unique_ptr<WordDocument> takeReadied(const std::string& documentPath, const fs::path& run,
                                              const fs::path& staging) {
        if (!readied_ || !readied_->has(run.string(), documentPath)) return nullptr;
        const std::string key = DocumentKey(documentPath);
        const auto found = readied_->texts.find(key);
        const fs::path from = found->second;
        readied_->texts.erase(found);
        const fs::path to = staging / from.filename();
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec) return nullptr;
        std::string titles;
        if (const auto read = readied_->titles.find(key); read != readied_->titles.end()) {
            titles = read->second;
            readied_->titles.erase(read);
        }
        placeWordHeadings(documentPath, run, to, titles);
        return std::make_unique<LibreOfficeDocument>(to);
    }

    ProcessRunner& processes_;
    std::shared_ptr<LibreOfficeWordProcessor::Starts> starts_;
    std::shared_ptr<LibreOfficeWordProcessor::Readied> readied_;
    std::shared_ptr<LibreOfficeWordProcessor::Ahead> ahead_;
    bool quit_ = false;
};

}  // namespace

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

std::vector<std::vector<std::string>> ConversionGroups(const std::vector<std::string>& documents) {
    struct Group {
        std::string filter;
        std::uintmax_t bytes = 0;
        std::vector<std::string> documents;
    };
    std::vector<Group> groups;
    std::map<std::string, size_t> open;  // the group each import filter fills
    std::set<std::string> seen;
    for (const auto& document : documents) {
        if (!seen.insert(DocumentKey(document)).second) continue;
        const std::string filter = PlainTextImportFilter(document);
        const std::uintmax_t bytes = sizeOf(document);
        auto at = open.find(filter);
        // The first group is small: the batch speaks nothing until it is read.
        const size_t most =
            at != open.end() && at->second == 0 ? kFirstReadAheadDocuments : kReadAheadDocuments;
        const bool full = at != open.end() && (groups[at->second].documents.size() >= most ||
                                               groups[at->second].bytes + bytes > kReadAheadBytes);
        if (at == open.end() || full) {
            groups.push_back(Group{filter, 0, {}});
            at = open.insert_or_assign(filter, groups.size() - 1).first;
        }
        groups[at->second].bytes += bytes;
        groups[at->second].documents.push_back(document);
    }
    std::vector<std::vector<std::string>> result;
    for (auto& g : groups) result.push_back(std::move(g.documents));
    return result;
}

int WordTimeLimitSeconds(std::uintmax_t documentBytes) {
    if (g_timeLimitOverride > 0) return g_timeLimitOverride;
    // A first start with a fresh profile takes some seconds; big documents take longer.
    return 90 + static_cast<int>(documentBytes / (64 * 1024));
}

void SetWordTimeLimitForTesting(int seconds) {
    g_timeLimitOverride = seconds;
}

LibreOfficeWordProcessor::LibreOfficeWordProcessor(ProcessRunner& processes, std::string program,
                                                   std::string sandboxProgram)
    : processes_(processes),
      starts_(std::make_shared<Starts>(processes, std::move(program), std::move(sandboxProgram))) {}

std::string LibreOfficeWordProcessor::SandboxProblem() {
    starts_->settle();
    return starts_->problem;
}

bool LibreOfficeWordProcessor::Readied::has(const std::string& run,
                                            const std::string& documentPath) const {
    return runFolder == run && texts.count(DocumentKey(documentPath)) != 0;
}

std::unique_ptr<WordApplication> LibreOfficeWordProcessor::CreateApplication() {
    if (FindProgram(starts_->program).empty()) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return std::make_unique<LibreOfficeApplication>(processes_, starts_, readied_, ahead_);
}

bool LibreOfficeWordProcessor::ReadiedAhead(const std::string& documentPath) {
    if (ahead_ && ahead_->run == CurrentRunFolder()) ahead_->settle(false);
    return readied_ && readied_->has(CurrentRunFolder(), documentPath);
}

void LibreOfficeWordProcessor::ReadAhead(const std::vector<std::string>& documentPaths) {
    if (ahead_) ahead_->end();
    readied_ = std::make_shared<Readied>();
    ahead_.reset();
    if (FindProgram(starts_->program).empty()) return;
    const fs::path run = CurrentRunFolder();
    if (run.empty()) return;
    readied_->runFolder = run.string();
    starts_->settle();  // so SandboxProblem() is known once the batch is read ahead
    ahead_ = std::make_shared<Ahead>(processes_, starts_, readied_);
    ahead_->run = run;
    ahead_->profile = run / "word-profile";
    ahead_->finished = prepareProfile(ahead_->profile);
    std::vector<std::string> forWord;
    for (const std::string& path : documentPaths)
        if (!IsMarkdownName(path) && !IsBookFile(path)) forWord.push_back(path);
    for (auto& group : ConversionGroups(forWord)) ahead_->waiting.push_back(std::move(group));
    // A call still under way ends before the run's folder goes.
    AtRunEnd([weak = std::weak_ptr<Ahead>(ahead_)] {
        if (auto ahead = weak.lock()) ahead->end();
    });
    // The first group is read before anything is spoken; the next one reads meanwhile.
    ahead_->startNext();
    ahead_->settle(true);
}

}  // namespace quillon
