#include "platform/libreoffice_word.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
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

constexpr auto kPoll = std::chrono::milliseconds(100);

void pause() {
    YieldEvents();
    std::this_thread::sleep_for(kPoll);
}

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

// Only one conversion at a time may use the shared profile, also across programs
// of the same user; the wait keeps the window live.
class ProfileLock {
  public:
    explicit ProfileLock(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ < 0) return;
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) pause();
    }
    ~ProfileLock() {
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    int fd_ = -1;
};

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
        const fs::path temp = TempFolder();
        const fs::path profile = temp / "word-profile";
        const fs::path staging = temp / "word-staging";
        ProfileLock lock((temp / "word-profile.lock").string());
        emptyFolder(staging);

        Invocation invocation;
        invocation.program = program_;
        invocation.args = TextConversionArguments(profile.string(), staging.string(), documentPath);
        auto process = processes_.Start(invocation);
        while (!process->Finished()) pause();

        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(staging, ec)) {
            if (entry.is_regular_file()) return std::make_unique<LibreOfficeDocument>(entry.path());
        }
        fs::remove_all(staging, ec);
        throw Failure(5174, "The word processor could not open the document " + documentPath);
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

LibreOfficeWordProcessor::LibreOfficeWordProcessor(ProcessRunner& processes, std::string program)
    : processes_(processes), program_(std::move(program)) {}

std::unique_ptr<WordApplication> LibreOfficeWordProcessor::CreateApplication() {
    if (FindProgram(program_).empty()) {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
    return std::make_unique<LibreOfficeApplication>(processes_, program_);
}

}  // namespace quillon
