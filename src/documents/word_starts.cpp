#include "documents/word_starts.h"

#include <QString>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <thread>
#include <utility>

#include "core/failure.h"
#include "core/text_encoding.h"
#include "documents/libreoffice_word.h"
#include "system/programs.h"
#include "system/sandbox.h"
#include "system/temp_folders.h"

namespace quillon {

namespace fs = std::filesystem;

namespace {

constexpr int kPollMs = 100;

int g_timeLimitOverride = 0;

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

// An extension the word processor may go by: letters and digits, not long.
std::string plainExtension(const std::string& document) {
    const std::string extension = fs::path(document).extension().string();
    if (extension.size() < 2 || extension.size() > 16) return "";
    for (size_t k = 1; k < extension.size(); ++k)
        if (!std::isalnum(static_cast<unsigned char>(extension[k]))) return "";
    return extension;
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

}  // namespace

WordEnd WaitForWord(RunningProcess& process, std::chrono::steady_clock::time_point deadline,
                    const StopSignal& stop) {
    while (!process.WaitFinished(kPollMs)) {
        if (stop.Requested()) {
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

// The file name LibreOffice gives the document it saves.
std::string SavedNameOf(const std::string& documentPath) {
    return fs::path(documentPath).stem().string() + ".odt";
}

// The file name the book reader gives that saved document's words.
std::string TextNameOf(const std::string& documentPath) {
    return fs::path(documentPath).stem().string() + ".txt";
}

// Every document reaches the word processor through a link of its own in the
// run's folder, named by a number the run gives once: the text it saves is
// "<number>.txt", so no two documents' texts can share a name whatever theirs
// are (one stem, names that differ in case or extension, names that are not
// UTF-8 or near the longest a folder allows), and the lock file it keeps
// beside what it opens is made there, where no one else can write. Empty when
// no link can be made.
std::string NameForWord(const fs::path& run, const std::string& document) {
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

void MakeEmptyFolder(const fs::path& folder) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
}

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
        "--convert-to", "odt",
        "--outdir",     outputFolder};
    const std::string importFilter = PlainTextImportFilter(documentPath);
    if (!importFilter.empty()) args.push_back("--infilter=" + importFilter);
    // As a URL every character of the path arrives intact and none reads as an option.
    for (const auto& path : documentPaths) args.push_back(fileUrl(DocumentKey(path)));
    return args;
}

int WordTimeLimitSeconds(std::uintmax_t documentBytes) {
    if (g_timeLimitOverride > 0) return g_timeLimitOverride;
    // A first start with a fresh profile takes some seconds; big documents take longer.
    return 90 + static_cast<int>(documentBytes / (64 * 1024));
}

int SetWordTimeLimitForTesting(int seconds) {
    return std::exchange(g_timeLimitOverride, seconds);
}

void WordStarts::settle(const std::string& folder) {
    if (settled) return;
    settled = true;
    problem = SandboxTrial(processes, sandboxProgram, folder);
    if (problem.empty()) bwrap = FindProgram(sandboxProgram);
}

Invocation WordStarts::invocation(const fs::path& run, std::vector<std::string> args,
                                  const std::vector<std::string>& documents, ErrorOutput& errors) {
    return invocationOf(program, FindProgram(program), run, std::move(args), documents, errors);
}

Invocation WordStarts::invocationOf(const std::string& name, const std::string& found,
                                    const fs::path& run, std::vector<std::string> args,
                                    std::vector<std::string> documents, ErrorOutput& errors) {
    settle(run.string());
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

bool WordStarts::sandboxRefused(const Invocation& invocation, int exitCode,
                                const ErrorOutput& errors) {
    if (bwrap.empty() || invocation.program != bwrap || exitCode == 0) return false;
    const std::string said = errors.firstLine();
    if (said.rfind("bwrap: ", 0) != 0) return false;
    problem = "bubblewrap could not start it (it said: " + said + ")";
    bwrap.clear();
    return true;
}

ProcessEnd WordStarts::StartAndWait(const std::function<Invocation()>& invocationOf, int limit,
                                    ErrorOutput& errors, const std::string& who,
                                    const StopSignal& stop) {
    Invocation invocation;
    std::unique_ptr<RunningProcess> process;
    do {
        invocation = invocationOf();
        process = processes.Start(invocation);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
        switch (WaitForWord(*process, deadline, stop)) {
            case WordEnd::Stopped:
                throw Failure(errors::kWordProcessorFailed, who + " was stopped");
            case WordEnd::TimedOut:
                throw Failure(errors::kWordProcessorFailed,
                              who + " took longer than " + std::to_string(limit) +
                                  " seconds on the document and was ended");
            case WordEnd::Exited:
                break;
        }
    } while (sandboxRefused(invocation, process->ExitCode(), errors));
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

}  // namespace quillon
