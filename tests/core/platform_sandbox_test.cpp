/*
 * Checks that conversions through LibreOfficeWordProcessor neither reach the network nor read the
 * user's own files, with bubblewrap and without it. A loopback Listener counts connections to the
 * addresses that hand-built documents link to, and each case expects none. ScopedEnv points TEMP,
 * TMPDIR and HOME into a TempDir, so the tests can check afterwards that nothing was left there.
 * PlantedInHome puts bait files in the real home folder, and no document's text may contain their
 * words. The last tests run cat under bwrap with SandboxArguments directly, and check the shape
 * and order of those arguments.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

#include "book_fixtures.h"
#include "core/failure.h"
#include "core/stop.h"
#include "documents/libreoffice_word.h"
#include "support/temp_dir.h"
#include "system/posix_process.h"
#include "system/sandbox.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Counts the connections that reach a port of 127.0.0.1, answering none, until
// it is destroyed or two minutes have passed.
class Listener {
  public:
    // Binds port 0 on loopback so the kernel picks a free port, which getsockname reads back. On
    // any failure the test is failed, port_ stays 0 and no thread starts, so the destructor only
    // closes the socket.
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            ADD_FAILURE() << "no loopback listener";
            return;
        }
        port_ = ntohs(address.sin_port);
        // Accepts each connection, counts it and closes it at once. The 100 ms poll timeout lets
        // stop_ be seen soon after the destructor sets it. The two-minute limit ends the loop even
        // if the destructor is never reached.
        thread_ = std::thread([this] {
            const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (!stop_ && std::chrono::steady_clock::now() < end) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, 100) != 1) continue;
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) continue;
                ++connections_;
                ::close(client);
            }
        });
    }
    ~Listener() {
        // stop_ must be set before the join, or the join would wait up to the two-minute limit.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }
    int connections() const { return connections_; }

  private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    // Atomic because the listener thread increments it while the test thread reads it.
    std::atomic<int> connections_{0};
    std::thread thread_;
};

// The bitwise CRC-32 that zip headers carry, with all-ones start and final inversion. 0u - (crc &
// 1u) is 0xffffffff when the low bit is set and 0 otherwise, so the constant is XORed in only for
// a set bit.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : bytes) {
        crc ^= c;
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A zip archive of stored (uncompressed) files, as a .docx may be.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& files) {
    // Each file gets a local header, then its name and bytes, in out. It also gets a matching
    // central directory entry in directory that points back at the header's offset. The directory
    // and an end record follow all files. put writes the low byte first, giving zip's
    // little-endian fields.
    std::string out;
    std::string directory;
    auto put = [](std::string& to, uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) to += static_cast<char>((value >> (8 * k)) & 0xff);
    };
    for (const auto& [name, data] : files) {
        // Taken before the local header is written, because that is where the directory entry must
        // point.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = Crc32(data);
        const auto size = static_cast<uint32_t>(data.size());
        const auto nameSize = static_cast<uint32_t>(name.size());
        put(out, 0x04034b50, 4);
        put(out, 20, 2);    // version needed
        put(out, 0, 2);     // flags
        put(out, 0, 2);     // stored
        put(out, 0, 2);     // time
        put(out, 0x21, 2);  // 1 January 1980
        put(out, crc, 4);
        put(out, size, 4);
        // The data is stored uncompressed, so compressed and uncompressed sizes are both the
        // data's length.
        put(out, size, 4);
        put(out, nameSize, 2);
        put(out, 0, 2);
        out += name + data;
        put(directory, 0x02014b50, 4);
        put(directory, 20, 2);
        put(directory, 20, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0, 2);
        put(directory, 0x21, 2);
        put(directory, crc, 4);
        put(directory, size, 4);
        put(directory, size, 4);
        put(directory, nameSize, 2);
        put(directory, 0, 2);  // extra
        put(directory, 0, 2);  // comment
        put(directory, 0, 2);  // disk
        put(directory, 0, 2);  // internal attributes
        put(directory, 0, 4);  // external attributes
        put(directory, offset, 4);
        directory += name;
    }
    // The central directory starts right after the last file's data.
    const uint32_t at = static_cast<uint32_t>(out.size());
    out += directory;
    put(out, 0x06054b50, 4);
    put(out, 0, 2);
    put(out, 0, 2);
    // The entry count on this disk and in total; both are the same for a single-disk archive.
    put(out, static_cast<uint32_t>(files.size()), 2);
    put(out, static_cast<uint32_t>(files.size()), 2);
    put(out, static_cast<uint32_t>(directory.size()), 4);
    put(out, at, 4);
    put(out, 0, 2);
    return out;
}

// A .docx between two paragraphs of which stands a picture linked, not
// embedded, from the listener.
std::string LinkedPictureDocx(int port) {
    // Any fetch of the picture would show up as a connection on the listener.
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/picture.png";
    const std::string types =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
        R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
        R"(<Default Extension="xml" ContentType="application/xml"/>)"
        R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
        R"(</Types>)";
    const std::string rels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
        R"(</Relationships>)";
    // TargetMode="External" makes the image relationship point outside the package. The blip below
    // uses r:link, not r:embed, so showing the picture would need this URL.
    const std::string documentRels =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId5" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" +
        url + R"(" TargetMode="External"/></Relationships>)";
    const std::string document =
        R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
        R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
        R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
        R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
        R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)"
        R"(<w:p><w:r><w:t>Words before the picture.</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:drawing><wp:inline><wp:extent cx="952500" cy="952500"/>)"
        R"(<wp:docPr id="1" name="Picture 1"/><a:graphic>)"
        R"(<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
        R"(<pic:pic><pic:nvPicPr><pic:cNvPr id="1" name="picture.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:link="rId5"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
        R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="952500" cy="952500"/></a:xfrm>)"
        R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>)"
        R"(<w:p><w:r><w:t>Words after the picture.</w:t></w:r></w:p></w:body></w:document>)";
    // Packs the four parts built above, so the package relationships lead to word/document.xml and
    // its own relationships lead to the linked picture.
    return Zip({{"[Content_Types].xml", types},
                {"_rels/.rels", rels},
                {"word/_rels/document.xml.rels", documentRels},
                {"word/document.xml", document}});
}

// A web page with a stylesheet and a picture from the listener.
std::string LinkedPage(int port) {
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    return "<html><head><link rel=\"stylesheet\" href=\"" + base +
           "/style.css\"></head><body><p>Words of the page.</p><img src=\"" + base +
           "/picture.png\"><p>More words of the page.</p></body></html>\n";
}

// Sets environment variables (unset for nullopt) and puts them back.
class ScopedEnv {
  public:
    // Each variable's old value, or its absence, is saved before it is changed, so the destructor
    // can set it back or unset it.
    ScopedEnv(std::initializer_list<std::pair<const char*, std::optional<std::string>>> vars) {
        for (const auto& [name, value] : vars) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) {
                ::setenv(name, value->c_str(), 1);
            } else {
                ::unsetenv(name);
            }
        }
    }
    // Restores in the order saved, setting back values that existed and unsetting those that did
    // not.
    ~ScopedEnv() {
        for (const auto& [name, value] : saved_) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The text the word processor gives for a document, "" when it fails.
std::string TextOf(LibreOfficeWordProcessor& word, const WordRun& run, const std::string& document,
                   const std::string& into) {
    // A fresh application opens the document and saves it into `into`. A Failure becomes a test
    // failure and yields "", so the HasText checks fail too and show the empty text.
    try {
        auto app = word.CreateApplication();
        auto opened = app->Open(document, run);
        opened->SaveAs(into, 2);
    } catch (const Failure& f) {
        ADD_FAILURE() << document << ": " << f.what();
        return "";
    }
    return test::ReadBytes(into);
}

bool HasText(const std::string& text, const std::string& words) {
    return text.find(words) != std::string::npos;
}

std::vector<std::string> Contents(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code form makes a missing folder give an empty list instead of throwing.
    for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
        names.push_back(entry.path().string());
    }
    return names;
}

// A program name that is not expected on PATH, so the word processor runs without bubblewrap.
constexpr const char* kNoBubblewrap = "quillon-no-such-bwrap";

TEST(WordProcessorSandbox, LinkedPicturesAndStylesheetsAreNeverFetchedAndTheTextStillComesOut) {
    struct Case {
        const char* what;
        const char* sandbox;
        bool readAhead;
    };
    // Every pairing of sandbox or none with opening each document in its own start or reading both
    // ahead in one.
    const std::vector<Case> cases = {
        {"sandboxed, one start each", "bwrap", false},
        {"sandboxed, both in one start", "bwrap", true},
        {"without the sandbox, one start each", kNoBubblewrap, false},
        {"without the sandbox, both in one start", kNoBubblewrap, true},
    };
    test::TempDir dir;
    fs::create_directories(dir.path() / "temp");
    // One for all cases, so only the first pays a first start.
    ScopedEnv env{{"TEMP", dir.file("temp")}};
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string here = "case" + std::to_string(++number) + "/";
        // A fresh Listener per case, so a connection in one case cannot be blamed on another.
        Listener listener;
        // The name carries quotes, a backtick, a dollar sign and non-ASCII bytes, characters a
        // shell would treat specially.
        const std::string docx = dir.write(here + "linked picture $`\"'\xc3\xa9.docx",
                                           LinkedPictureDocx(listener.port()));
        const std::string page = dir.write(here + "page.html", LinkedPage(listener.port()));
        PosixProcessRunner runner;
        LibreOfficeWordProcessor word(runner, "soffice", c.sandbox);
        RunFolder run;
        const StopSignal stop;
        if (c.readAhead) {
            // After ReadAhead of both documents, ReadiedAhead must report each as ready before
            // TextOf opens them.
            word.ReadAhead({docx, page}, {run, stop});
            EXPECT_TRUE(word.ReadiedAhead(docx));
            EXPECT_TRUE(word.ReadiedAhead(page));
        }
        const std::string docxText = TextOf(word, {run, stop}, docx, dir.file(here + "docx.txt"));
        const std::string pageText = TextOf(word, {run, stop}, page, dir.file(here + "page.txt"));
        EXPECT_TRUE(HasText(docxText, "Words before the picture.")) << docxText;
        EXPECT_TRUE(HasText(docxText, "Words after the picture.")) << docxText;
        EXPECT_TRUE(HasText(pageText, "Words of the page.")) << pageText;
        EXPECT_TRUE(HasText(pageText, "More words of the page.")) << pageText;
        // Both documents' words must come out, yet the listener must have seen no connection at
        // all.
        EXPECT_EQ(listener.connections(), 0);
    }
}

TEST(WordProcessorSandbox, WithoutBubblewrapTheWordProcessorStillConvertsAndSaysWhy) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "temp");
    ScopedEnv env{{"TEMP", dir.file("temp")}};
    PosixProcessRunner runner;
    RunFolder run;
    const StopSignal stop;
    const std::string doc = dir.write("a.txt", "Spoken without a sandbox.\n");
    // Missing, or there and failing its trial start as it does without user namespaces.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {kNoBubblewrap, "bubblewrap (" + std::string(kNoBubblewrap) + ") is not installed"},
        {"false", "bubblewrap could not start a program"},
    };
    for (const auto& [sandbox, why] : cases) {
        SCOPED_TRACE(sandbox);
        // Each reason comes from a bubblewrap that is absent or that exits with failure at once.
        LibreOfficeWordProcessor without(runner, "soffice", sandbox);
        const std::string problem = without.SandboxProblem();
        // rfind(why, 0) == 0 holds only when problem begins with why.
        EXPECT_EQ(problem.rfind(why, 0), 0u) << problem;
        EXPECT_TRUE(
            HasText(TextOf(without, {run, stop}, doc, dir.file("a-out.txt")), "Spoken without"));
        EXPECT_EQ(without.SandboxProblem(), problem);  // settled once
    }

    // Only the run with the real bubblewrap needs root here.
    if (::geteuid() != 0) GTEST_SKIP() << "bubblewrap may need user namespaces a user lacks";
    LibreOfficeWordProcessor with(runner);
    // An empty problem means the sandbox is usable.
    EXPECT_EQ(with.SandboxProblem(), "");
    EXPECT_TRUE(HasText(TextOf(with, {run, stop}, doc, dir.file("b-out.txt")),
                        "Spoken without a sandbox."));
}

// Its own home, caches and temporary files are in the run's folder, so the
// user's stay as they were, whether HOME names one or not.
TEST(WordProcessorSandbox, AConversionWritesNothingInTheHomeOrTemporaryFolderOfTheUser) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "temp");
    fs::create_directories(dir.path() / "home");
    fs::create_directories(dir.path() / "tmpdir");
    // Four cases: with and without the sandbox, each with HOME set and unset.
    for (const char* sandbox : {"bwrap", kNoBubblewrap}) {
        for (const bool homeSet : {true, false}) {
            SCOPED_TRACE(std::string(sandbox) + (homeSet ? ", HOME set" : ", HOME unset"));
            ScopedEnv env{{"TEMP", dir.file("temp")},
                          {"TMPDIR", dir.file("tmpdir")},
                          {"HOME", homeSet ? std::optional(dir.file("home")) : std::nullopt},
                          {"XDG_CACHE_HOME", std::nullopt},
                          {"XDG_CONFIG_HOME", std::nullopt},
                          {"XDG_RUNTIME_DIR", std::nullopt}};
            PosixProcessRunner runner;
            LibreOfficeWordProcessor word(runner, "soffice", sandbox);
            {
                RunFolder run;
                const StopSignal stop;
                const std::string doc = dir.write("a.txt", "Nothing outside the run.\n");
                EXPECT_TRUE(HasText(TextOf(word, {run, stop}, doc, dir.file("out.txt")),
                                    "Nothing outside"));
            }
            // Both the home and TMPDIR must still be empty after the run.
            EXPECT_EQ(Contents(dir.path() / "home"), std::vector<std::string>{});
            EXPECT_EQ(Contents(dir.path() / "tmpdir"), std::vector<std::string>{});
        }
    }
}

// Stopped while it works, the word processor leaves its temporary files in the
// run's folder, which goes with the run.
TEST(WordProcessorSandbox, AWordProcessorStoppedMidConversionLeavesNothingInTheTemporaryFolder) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "temp");
    fs::create_directories(dir.path() / "home");
    fs::create_directories(dir.path() / "tmpdir");
    for (const char* sandbox : {"bwrap", kNoBubblewrap}) {
        SCOPED_TRACE(sandbox);
        ScopedEnv env{
            {"TEMP", dir.file("temp")}, {"TMPDIR", dir.file("tmpdir")}, {"HOME", dir.file("home")}};
        PosixProcessRunner runner;
        LibreOfficeWordProcessor word(runner, "soffice", sandbox);
        {
            RunFolder run;
            StopSignal stop;
            // The folder the stopper watches for the word processor's first temporary file.
            const fs::path temp = fs::path(run.path()) / "word-temp";
            // Stops once the word processor has made a temporary file, or after a minute.
            std::atomic<bool> done{false};
            // Polls every 5 ms until word-temp holds something, Open has returned (done), or a
            // minute has passed. It then requests the stop in each of these cases.
            std::thread stopper([&] {
                const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
                while (!done && std::chrono::steady_clock::now() < end) {
                    std::error_code ec;
                    if (fs::exists(temp, ec) && !fs::is_empty(temp, ec)) break;
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                stop.Request();
            });
            std::string stopped;
            try {
                auto app = word.CreateApplication();
                // Only Open is called, so the stop lands while the document is being opened.
                app->Open(dir.write("a.txt", "Stopped before it ends.\n"), {run, stop});
            } catch (const Failure& f) {
                stopped = f.what();
            }
            // Set before the join, so the stopper ends at once if Open returned before anything
            // appeared.
            done = true;
            stopper.join();
            // The Failure must say the conversion was stopped, not fail for some other reason.
            EXPECT_NE(stopped.find("stopped"), std::string::npos) << stopped;
        }
        // Checked after RunFolder's scope has ended.
        EXPECT_EQ(Contents(dir.path() / "tmpdir"), std::vector<std::string>{});
        EXPECT_EQ(Contents(dir.path() / "home"), std::vector<std::string>{});
    }
}

// A folder of words planted in the user's real home, gone with the test.
class PlantedInHome {
  public:
    PlantedInHome() {
        // The home comes from the password database for the effective user, not from HOME, which
        // other tests change.
        const passwd* user = ::getpwuid(::geteuid());
        if (user == nullptr || user->pw_dir == nullptr) return;
        // The process id keeps concurrent runs from sharing a folder.
        folder_ = fs::path(user->pw_dir) / ("quillon-planted-" + std::to_string(::getpid()));
        std::error_code ec;
        // create_directories also returns false when the folder already existed. The path is then
        // cleared, so a folder this object did not make is never removed.
        if (!fs::create_directories(folder_, ec)) folder_.clear();
    }
    ~PlantedInHome() {
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }
    bool made() const { return !folder_.empty(); }
    std::string file(const std::string& name) const { return (folder_ / name).string(); }

  private:
    fs::path folder_;
};

constexpr const char* kPlanted = "Planted secret words";

TEST(WordProcessorSandbox, ADocumentCanNeverBringAnotherLocalFileIntoItsText) {
    if (::geteuid() != 0) GTEST_SKIP() << "bubblewrap may need user namespaces a user lacks";
    PlantedInHome home;
    if (!home.made()) GTEST_SKIP() << "no home folder to plant a file in";
    // The same bait words in five formats, one for each way a document below refers to a file.
    const std::string words = std::string("<p>") + kPlanted + ".</p>";
    std::ofstream(home.file("secret.html")) << "<html><body>" << words << "</body></html>";
    std::ofstream(home.file("secret.txt")) << kPlanted << ".\n";
    test::WriteDocx(home.file("secret.docx"), {std::string(kPlanted) + "."});
    test::WriteOdt(home.file("secret.odt"), {std::string(kPlanted) + "."});
    std::ofstream(home.file("secret.xhtml")) << test::Xhtml(words);

    test::TempDir dir;
    fs::create_directories(dir.path() / "temp");
    ScopedEnv env{{"TEMP", dir.file("temp")}};
    // The file URL without an extension; each reference adds the extension of the bait it wants.
    const std::string url = "file://" + home.file("secret");
    // An iframe pulls in the HTML bait and an object pulls in the text bait.
    const std::string page =
        dir.write("frame.html", "<html><body><p>Words of the page.</p><iframe src=\"" + url +
                                    ".html\"></iframe><object data=\"" + url +
                                    ".txt\" type=\"text/plain\"></object></body></html>");
    const std::string docx = dir.file("include.docx");
    // An INCLUDETEXT field naming the .docx bait, with "old result" as its stored result. The bait
    // words must not replace it.
    test::WriteDocx(docx,
                    {"Words of the letter.",
                     "<w:p><w:fldSimple w:instr=\"INCLUDETEXT &quot;" + home.file("secret.docx") +
                         "&quot;\"><w:r><w:t>old result</w:t></w:r></w:fldSimple></w:p>"});
    const std::string odt = dir.file("section.odt");
    // A section whose source links to the .odt bait.
    test::WriteOdt(odt, {"Words of the report.",
                         "<text:section text:name=\"S\"><text:section-source "
                         "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"" +
                             url + ".odt\"/></text:section>"});
    // The manifest lists the bait by file URL and by a path climbing out of the book with ../.
    // Only "one" is in the spine.
    const std::string epub = test::MakeEpub(
        dir, "book.epub",
        test::Package(test::Item("one", "one.xhtml") + test::Item("out", url + ".xhtml") +
                          test::Item("up", "../../../../../.." + home.file("secret.xhtml")),
                      test::Itemref("one")),
        {{"OPS/one.xhtml", test::Xhtml("<p>Words of the book.</p>")}});

    PosixProcessRunner runner;
    LibreOfficeWordProcessor word(runner);
    RunFolder run;
    const StopSignal stop;
    const std::vector<std::pair<std::string, std::string>> documents = {
        {page, "Words of the page."},
        {docx, "Words of the letter."},
        {odt, "Words of the report."},
        {epub, "Words of the book."}};
    // Each document's own words must appear, and the planted words never.
    for (const auto& [document, own] : documents) {
        const std::string text = TextOf(word, {run, stop}, document, dir.file("out.txt"));
        EXPECT_TRUE(HasText(text, own)) << document << "\n" << text;
        EXPECT_FALSE(HasText(text, kPlanted)) << document << "\n" << text;
    }
}

TEST(WordProcessorSandbox, ShowsThePeoplesFilesEmptyButTheDocumentsItIsGiven) {
    if (::geteuid() != 0) GTEST_SKIP() << "bubblewrap may need user namespaces a user lacks";
    PlantedInHome home;
    if (!home.made()) GTEST_SKIP() << "no home folder to plant a file in";
    std::ofstream(home.file("secret.txt")) << kPlanted;
    std::ofstream(home.file("given.txt")) << "A document it was given.";
    test::TempDir dir;
    PosixProcessRunner runner;
    // Runs cat inside bwrap with the arguments for run folder dir and the given documents, and
    // captures its output in seen.txt.
    auto read = [&](const std::string& path, const std::vector<std::string>& documents) {
        Invocation cat;
        cat.program = "bwrap";
        cat.args = SandboxArguments(dir.str(), documents);
        cat.args.insert(cat.args.end(), {"cat", path});
        cat.stdoutPath = dir.file("seen.txt");
        auto process = runner.Start(cat);
        process->WaitFinished(30000);
        return test::ReadBytes(dir.file("seen.txt"));
    };
    // A home file that was not given is hidden, so cat prints nothing.
    EXPECT_EQ(read(home.file("secret.txt"), {home.file("given.txt")}), "");
    EXPECT_EQ(read(home.file("given.txt"), {home.file("given.txt")}), "A document it was given.");
}

TEST(SandboxArguments, BindDocumentsTheSandboxWouldHideAndOnlyTheRunFolderWritable) {
    // The run folder lies under /tmp, which gets a tmpfs. The documents are one elsewhere under
    // /tmp, one under /home, and one already inside the run folder.
    const auto args = SandboxArguments(
        "/tmp/q/run-1", {"/tmp/docs/a b.docx", "/home/u/c.odt", "/tmp/q/run-1/inside.txt"});
    // Looks for the given arguments as a consecutive run in args.
    auto has = [&](std::vector<std::string> run) {
        return std::search(args.begin(), args.end(), run.begin(), run.end()) != args.end();
    };
    EXPECT_TRUE(has({"--unshare-all"}));
    EXPECT_TRUE(has({"--die-with-parent"}));
    EXPECT_TRUE(has({"--new-session"}));
    EXPECT_TRUE(has({"--tmpfs", "/tmp"}));
    EXPECT_TRUE(has({"--ro-bind", "/", "/"}));
    EXPECT_TRUE(has({"--bind", "/tmp/q/run-1", "/tmp/q/run-1"}));
    EXPECT_TRUE(has({"--ro-bind-try", "/tmp/docs/a b.docx", "/tmp/docs/a b.docx"}));
    EXPECT_TRUE(has({"--ro-bind-try", "/home/u/c.odt", "/home/u/c.odt"}));
    EXPECT_FALSE(has({"/tmp/q/run-1/inside.txt"}));  // already in the run's folder
    // People's own files are shown empty, before the run's folder and the documents are bound.
    for (const char* folder : {"/home", "/root", "/media", "/mnt", "/srv"}) {
        // Only folders that exist on this machine are checked.
        if (!fs::is_directory(folder)) continue;
        const std::vector<std::string> tmpfs = {"--tmpfs", folder};
        const auto at = std::search(args.begin(), args.end(), tmpfs.begin(), tmpfs.end());
        EXPECT_NE(at, args.end()) << folder;
        // The folder's tmpfs must come before the first --bind, the run folder's.
        EXPECT_LT(at - args.begin(), std::find(args.begin(), args.end(), "--bind") - args.begin());
    }
    EXPECT_EQ(std::count(args.begin(), args.end(), "--bind"), 1);  // one writable place
    // "--" ends bwrap's options, so the command appended after it is taken as the program.
    EXPECT_EQ(args.back(), "--");
}

}  // namespace
}  // namespace quillon
