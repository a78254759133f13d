#include "platform/libreoffice_word.h"

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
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

constexpr int kWordFailed = 5174;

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
    LibreOfficeApplication(ProcessRunner& processes, std::string program)
        : processes_(processes), program_(std::move(program)) {}

    std::unique_ptr<WordDocument> Open(const std::string& documentPath) override {
        if (quit_) throw Failure(errors::kCannotCreateObject, "The word processor has been quit");
        // Profile and staging live in the run's own folder, so no other run shares them.
        const fs::path run = CurrentRunFolder();
        const fs::path profile = run / "word-profile";
        const fs::path staging = run / "word-staging";
        emptyFolder(staging);
        // A first start with an empty profile is slow: begin from a finished one.
        const fs::path finished = fs::path(TempFolder()) / "word-profile-template";
        std::error_code ec;
        if (!fs::exists(profile, ec)) copyProfile(finished, profile);

        Invocation invocation;
        invocation.program = program_;
        invocation.args = TextConversionArguments(profile.string(), staging.string(), documentPath);
        invocation.stderrPath = (run / "word-errors.txt").string();
        auto process = processes_.Start(invocation);
        const auto size = fs::file_size(documentPath, ec);
        const int limit = WordTimeLimitSeconds(ec ? 0 : size);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limit);
        while (!process->WaitFinished(kPollMs)) {
            if (StopRequested()) {
                process->Kill();
                throw Failure(kWordFailed, "The word processor was stopped");
            }
            if (std::chrono::steady_clock::now() > deadline) {
                process->Kill();
                throw Failure(kWordFailed, "The word processor took longer than " +
                                               std::to_string(limit) +
                                               " seconds on the document and was ended");
            }
        }
        ProcessEnd end;
        end.exitCode = process->ExitCode();
        end.signal = process->TermSignal();
        end.errorOutput = LastLineOf(invocation.stderrPath);
        const std::string failed = DescribeProcessEnd(FileNameOfProgram(program_), end);
        if (!failed.empty()) throw Failure(kWordFailed, "The word processor failed: " + failed);

        for (const auto& entry : fs::directory_iterator(staging, ec)) {
            if (entry.is_regular_file()) {
                if (!fs::exists(finished, ec)) keepFinishedProfile(profile, finished);
                return std::make_unique<LibreOfficeDocument>(entry.path());
            }
        }
        fs::remove_all(staging, ec);
        std::string why = "The word processor could not read the document";
        if (!end.errorOutput.empty()) why += " (it said: " + end.errorOutput + ")";
        throw Failure(kWordFailed, why);
    }

    void Quit() override { quit_ = true; }

  private:
    ProcessRunner& processes_;
    std::string program_;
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
    std::vector<std::string> args = {
        "--headless",   "--norestore",
        "--nologo",     "-env:UserInstallation=" + fileUrl(profileFolder),
        "--convert-to", "txt:Text (encoded):UTF8",
        "--outdir",     outputFolder};
    const std::string importFilter = PlainTextImportFilter(documentPath);
    if (!importFilter.empty()) args.push_back("--infilter=" + importFilter);
    // As a URL every character of the path arrives intact and none reads as an option.
    args.push_back(fileUrl(fs::absolute(documentPath).lexically_normal().string()));
    return args;
}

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

std::unique_ptr<WordApplication> LibreOfficeWordProcessor::CreateApplication() {
    if (FindProgram(program_).empty()) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return std::make_unique<LibreOfficeApplication>(processes_, program_);
}

}  // namespace quillon
