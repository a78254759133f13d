// Text files and names as they come: encodings, random bytes, long and odd
// names, password-protected documents, protected and vanished places, and the
// word processor's failed saves, each with a reason in plain words.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>

#include "app/start_conversion.h"
#include "book_fixtures.h"
#include "conversion/batch.h"
#include "conversion/extraction.h"
#include "core/path_names.h"
#include "core/text.h"
#include "core/text_encoding.h"
#include "documents/input_check.h"
#include "pipeline_support.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::NamesIn;
using test::q;

// Bytes with every value about equally often, as a damaged or foreign file has.
std::string Noise(size_t n) {
    // Because 7919 is odd, multiplying by it permutes the residues mod 256. Each run of 256
    // consecutive k therefore yields every byte value exactly once, and every call with the same n
    // gives the same bytes.
    std::string bytes;
    for (size_t k = 0; k < n; ++k) bytes += static_cast<char>((k * 7919 + 13) % 256);
    return bytes;
}

// Writes the byte-order mark for the chosen order, then widens each char to two bytes with a zero
// high byte, so only ASCII input gives real UTF-16. For "A", little-endian gives FF FE 41 00.
std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xfe\xff" : "\xff\xfe";
    for (char c : ascii) {
        bytes += bigEndian ? std::string(1, '\0') + c : std::string(1, c) + '\0';
    }
    return bytes;
}

// Low byte first; bits above 16 are dropped, so le16(0x12345) gives 45 23.
std::string le16(uint32_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff)};
}
// Four bytes, least significant first: 0x01020304 becomes 04 03 02 01.
std::string le32(uint32_t v) {
    return le16(v & 0xffff) + le16(v >> 16);
}

// A ZIP package of named members, deflated or stored as they would be.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& members, bool deflated) {
    // body collects each member's local header and data; central collects the matching
    // central-directory records. Each central record stores body.size() as its member's offset,
    // which is why it is built before body grows.
    std::string body, central;
    for (const auto& [name, data] : members) {
        std::string packed = data;
        // Negative window bits give raw deflate with no zlib header or trailer, as ZIP members
        // hold it. The buffer is compressBound plus slack so one Z_FINISH call completes, and it
        // is then cut to total_out.
        if (deflated) {
            packed.assign(compressBound(static_cast<uLong>(data.size())) + 16, '\0');
            z_stream z{};
            deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(data.size());
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = static_cast<uInt>(packed.size());
            deflate(&z, Z_FINISH);
            packed.resize(z.total_out);
            deflateEnd(&z);
        }
        // The CRC and the uncompressed size are of the original data; the compressed size is of
        // packed, whichever way it was stored.
        const uint32_t crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        // These fields are shared by the local and central headers: version needed, flags, method
        // (8 deflated, 0 stored), a zero time and date, CRC, both sizes and the name length.
        const std::string common = le16(20) + le16(0) + le16(deflated ? 8 : 0) + le32(0) +
                                   le32(crc) + le32(static_cast<uint32_t>(packed.size())) +
                                   le32(static_cast<uint32_t>(data.size())) +
                                   le16(static_cast<uint32_t>(name.size()));
        // The central record puts version-made-by before the shared fields. After them come zero
        // extra, comment, disk and internal-attribute fields, zero external attributes, then the
        // local header's offset and the name.
        central += std::string("PK\x01\x02", 4) + le16(20) + common + le16(0) + le16(0) + le16(0) +
                   le16(0) + le32(0) + le32(static_cast<uint32_t>(body.size())) + name;
        // The local header ends with a zero extra-field length, then the name and the packed
        // bytes.
        body += std::string("PK\x03\x04", 4) + common + le16(0) + name + packed;
    }
    const auto count = static_cast<uint32_t>(members.size());
    // The end record gives disk numbers 0, the member count twice, the central directory's size
    // and its offset, which is the whole body's length, and an empty comment.
    return body + central + std::string("PK\x05\x06", 4) + le16(0) + le16(0) + le16(count) +
           le16(count) + le32(static_cast<uint32_t>(central.size())) +
           le32(static_cast<uint32_t>(body.size())) + le16(0);
}

// An OpenDocument text whose manifest says how its content is encrypted, as a
// document saved with a password has it.
std::string LockedOdt(bool deflated) {
    // Only the encryption-data element under content.xml sets this manifest apart from an open
    // document's. content.xml itself is Noise, so nothing in the package reads as text.
    const std::string manifest =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\""
        " manifest:version=\"1.3\">\n"
        " <manifest:file-entry manifest:full-path=\"/\" "
        "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>\n"
        " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\" "
        "manifest:size=\"3412\">\n"
        "  <manifest:encryption-data manifest:checksum-type=\"urn:oasis:names:tc:opendocument:"
        "xmlns:manifest:1.0#sha256-1k\" manifest:checksum=\"mHd2l0yGg0oR1w==\">\n"
        "   <manifest:algorithm manifest:algorithm-name=\"http://www.w3.org/2001/04/"
        "xmlenc#aes256-cbc\" manifest:initialisation-vector=\"q2dLb1w8ZZs=\"/>\n"
        "  </manifest:encryption-data>\n"
        " </manifest:file-entry>\n"
        "</manifest:manifest>\n";
    // deflated decides for every member, mimetype included, so the password check is tried on both
    // a compressed and a stored package.
    return Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                {"content.xml", Noise(600)},
                {"META-INF/manifest.xml", manifest}},
               deflated);
}

// A compound file whose directory holds the streams of an encrypted Office
// Open XML document, as Word writes a .docx saved with a password.
std::string LockedDocx() {
    // Builds a 512-byte header, one 512-byte allocation-table sector and a directory of four
    // entries. No stream holds any data, so the directory's names are all that can show the
    // document is encrypted.
    std::string header = "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + std::string(16, '\0') + le16(0x3e) +
                         le16(3) + le16(0xfffe) + le16(9) + le16(6) + std::string(6, '\0') +
                         le32(0) + le32(1) + le32(1) + le32(0) + le32(0x1000) + le32(0xfffffffe) +
                         le32(0) + le32(0xfffffffe) + le32(0);
    header += le32(0);  // the allocation table is sector 0
    header.resize(512, '\xff');
    std::string table = le32(0xfffffffd) + le32(0xfffffffe);  // itself, the directory's end
    table.resize(512, '\xff');
    // Writes the name as UTF-16LE padded to 64 bytes, then its byte length counting a terminating
    // zero ("Root Entry", ten chars, gives 22), the type and a flag byte. Three 0xffffffff links
    // and zeros to byte 116 follow, then a start sector and two zero words: 128 bytes in all.
    auto entry = [](const std::string& name, int type) {
        std::string e;
        for (char c : name) e += std::string(1, c) + '\0';
        e.resize(64, '\0');
        e += le16(static_cast<uint32_t>(name.size() * 2 + 2)) + std::string(1, char(type)) + '\1';
        e += le32(0xffffffff) + le32(0xffffffff) + le32(0xffffffff);
        e.resize(116, '\0');
        e += le32(0xfffffffe) + le32(0) + le32(0);
        return e;
    };
    // The test expects these stream and storage names alone, with no content behind them, to yield
    // the password reason.
    const std::string directory = entry("Root Entry", 5) + entry("EncryptionInfo", 2) +
                                  entry(
                                      "\x06"
                                      "DataSpaces",
                                      1) +
                                  entry("EncryptedPackage", 2);
    return header + table + directory;
}

// An empty reason means accepted. Text-like names, .doc included, must take content that reads as
// UTF-8 with a stray byte, as ANSI, or as UTF-16 in either byte order. Noise is refused even
// behind a byte-order mark or a picture signature.
TEST(InputCheck, TextNamesTakeTextInEveryEncodingAndRefuseRandomBytes) {
    test::TempDir dir;
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.write("mostly-utf8.txt",
                   "Caf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve \xff r\xc3\xa9sum\xc3\xa9\n"),
         ""},
        {dir.write("ansi.txt",
                   "Caf\xe9, na\xefve Stra\xdf"
                   "e\n"),
         ""},
        // The byte-order mark reads as the start of an MPEG audio frame.
        {dir.write("wide.txt", Utf16("Hello there.\r\n", false)), ""},
        {dir.write("wide.html", Utf16("<html><body>Hello</body></html>", true)), ""},
        {dir.write("wide.doc", Utf16("Hello there.\r\n", false)), ""},
        {dir.write("page.htm", "<html><body>Hello</body></html>"), ""},
        {dir.write("noise.txt", Noise(3000)), "not a text document"},
        {dir.write("noise.html", Noise(3000)), "not a text document"},
        {dir.write("marked-noise.txt", "\xff\xfe" + Noise(3000)), "not a text document"},
        {dir.write("picture.txt", "\x89PNG\r\n\x1a\n" + Noise(3000)), "not a text document"},
    };
    for (const auto& [path, reason] : cases) EXPECT_EQ(CheckDocumentContent(path), reason) << path;
}

TEST(DetectTextEncoding, AUtf8TextWithAFewBadBytesStaysUtf8AndAnAnsiTextStaysAnsi) {
    // 70000 plain bytes push the accents and the bad byte far past the start, so the result cannot
    // come from the first bytes alone. The third case is ANSI holding one valid two-byte UTF-8
    // pair, which must not tip it to UTF-8.
    const std::vector<std::tuple<std::string, TextEncoding, const char*>> cases = {
        {"Caf\xc3\xa9 cr\xc3\xa8me, na\xc3\xafve \xff r\xc3\xa9sum\xc3\xa9\n", TextEncoding::Utf8,
         "four accents, one bad byte"},
        {std::string(70000, 'a') + "\xc3\xa9\xc3\xa8 \x80", TextEncoding::Utf8,
         "the bad byte in a later block"},
        {"caf\xe9 na\xefve \xc3\xa9", TextEncoding::Windows1252, "ANSI with one pair that reads"},
    };
    for (const auto& [bytes, expected, what] : cases) {
        std::istringstream in(bytes);
        EXPECT_EQ(DetectTextEncoding(in), expected) << what;
    }
}

TEST(ExtractText, ReadsAUtf8TextWithAFewBadBytesAsUtf8) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::string doc = dir.write("mostly.txt", "Caf\xc3\xa9 cr\xc3\xa8me \xff na\xc3\xafve\n");
    EXPECT_EQ(ExtractText(doc, real.run().File("output.txt"), real.services, real.wordRun()), "");
    EXPECT_TRUE(real.dialogs.messages().empty());
    // The valid sequences must come through and no double-encoded form may appear; what becomes of
    // the bad byte is not checked.
    const std::string text = test::ReadBytes(real.run().File("output.txt"));
    EXPECT_NE(text.find("Caf\xc3\xa9 cr\xc3\xa8me"), std::string::npos) << text;
    EXPECT_NE(text.find("na\xc3\xafve"), std::string::npos) << text;
    EXPECT_EQ(text.find("\xc3\x83"), std::string::npos) << text;  // no "Ã" of a misread
}

TEST(InputCheck, APasswordProtectedDocumentSaysItNeedsAPassword) {
    test::TempDir dir;
    const std::string needs = "it is password-protected: it needs a password to be opened";
    const std::string open = Zip({{"mimetype", "application/vnd.oasis.opendocument.text"},
                                  {"META-INF/manifest.xml", "<manifest:manifest/>"}},
                                 true);
    // The encrypted ODT deflated and stored and the encrypted compound file all need a password.
    // An ODT whose manifest has no encryption data passes with an empty reason.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.write("locked.odt", LockedOdt(true)), needs},
        {dir.write("stored.odt", LockedOdt(false)), needs},
        {dir.write("locked.docx", LockedDocx()), needs},
        {dir.write("open.odt", open), ""},
    };
    for (const auto& [path, reason] : cases) EXPECT_EQ(CheckDocumentContent(path), reason) << path;
}

// Runs the converter program on seven inputs: three make MP3s and four fail with their reasons, so
// exit code 1 is expected.
TEST(QuillonConvert, TextFilesAndNamesAsTheyComeEachGiveTheirMp3OrTheirReason) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string longStem(251, 'n');  // its MP3's name is 255 bytes, the most allowed
    const std::string wide =
        dir.write("docs/wide.txt", Utf16("Hello from a wide text.\r\n", false));
    const std::string longName = dir.write("docs/" + longStem + ".txt", "A long name.\n");
    const std::string twoLines = dir.write("docs/two\nlines.txt", "Two lines in a name.\n");
    const std::string noise = dir.write("docs/noise.txt", Noise(3000));
    const std::string oddNoise = dir.write("docs/odd\x01\tname.html", Noise(3000));
    const std::string kept = dir.write("docs/kept.txt", "The MP3 of this one is protected.\n");
    const std::string locked = dir.write("docs/locked.odt", LockedOdt(true));
    // The earlier MP3 for kept.txt is made read-only, and its content must be unchanged
    // afterwards.
    const std::string protectedMp3 = dir.write("out/kept.mp3", "an earlier MP3");
    ::chmod(protectedMp3.c_str(), 0444);

    const test::ConverterRun run =
        test::RunConverter(dir, {"--out", q(dir.file("out")), q(wide), q(longName), q(twoLines),
                                 q(noise), q(oddNoise), q(kept), q(locked)});
    EXPECT_EQ(run.code, 1) << run.err;
    const std::string out = dir.file("out") + "/";
    // Standard output lists the MP3s made, in input order. A newline in a name is printed as \n,
    // while the file on disk keeps the real newline.
    EXPECT_EQ(run.out, out + "wide.mp3\n" + out + longStem + ".mp3\n" + out + "two\\nlines.mp3\n");
    EXPECT_GT(test::ReadBytes(out + longStem + ".mp3").size(), 1000u);
    EXPECT_GT(test::ReadBytes(out + "two\nlines.mp3").size(), 1000u);
    const std::string noMp3 = "quillon-convert: no MP3 for ";
    // Each failure is one stderr line. Control characters in a path are printed escaped as \x01
    // and \t.
    for (const std::string& line : {
             noMp3 + noise + ": not a text document",
             noMp3 + dir.file("docs") + "/odd\\x01\\tname.html: not a text document",
             noMp3 + kept + ": the MP3 file " + out + "kept.mp3 is write-protected, so it was kept",
             noMp3 + locked + ": it is password-protected: it needs a password to be opened",
         }) {
        EXPECT_NE(run.err.find(line + "\n"), std::string::npos) << line << "\n" << run.err;
    }
    EXPECT_EQ(test::ReadBytes(protectedMp3), "an earlier MP3");
    // Nothing half-made is left, whatever the name's length.
    EXPECT_EQ(NamesIn(dir.file("out")), (std::vector<std::string>{"kept.mp3", longStem + ".mp3",
                                                                  "two\nlines.mp3", "wide.mp3"}));
}

// A word processor that reads each document as the plain text it is, after it
// has done `meanwhile`.
class WordThatAlso : public WordProcessor {
  public:
    // meanwhile runs inside CreateApplication, before any document is read, so a test can change
    // the file system while a conversion is under way.
    explicit WordThatAlso(std::function<void()> meanwhile) : meanwhile_(std::move(meanwhile)) {}
    std::unique_ptr<WordApplication> CreateApplication() override {
        meanwhile_();
        return plain_.CreateApplication();
    }
    bool ReadiedAhead(const std::string&) override { return true; }

  private:
    std::function<void()> meanwhile_;
    test::PlainTextWord plain_;
};

TEST(Batch, AReadOnlyARemovedOutputFolderAndAMissingWordProcessorEachSayWhatHappened) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::string doc = dir.write("in/a.txt", "Hello there.\n");
    // Converts doc into folder through StartConversion, then returns the last dialog message,
    // which is the batch's done message with its reasons.
    auto reasonFor = [&](Services& services, const std::string& folder) {
        test::RecordingHost host;
        host.ConvertInto(doc, folder);
        StartConversion(host, services);
        return real.dialogs.messages().back();
    };

    // Removed while the document is under way.
    const std::string removed = dir.file("removed");
    fs::create_directories(removed);
    // The output folder is removed when the word processor is created, after the folder was
    // already chosen.
    WordThatAlso removing([&] { fs::remove_all(removed); });
    Services removingServices{real.dialogs, real.settings, real.speech, removing, real.processes};
    EXPECT_EQ(reasonFor(removingServices, removed),
              DoneMessage({{doc, "the output folder " + removed + " was removed"}}, 1));

    // Read-only: a read-only mount for root, whom permissions do not stop.
    const std::string readOnly = dir.file("read-only");
    fs::create_directories(readOnly);
    std::string expected = "the output folder " + readOnly + " does not let you write in it";
    bool mounted = false;
    if (::geteuid() == 0) {
        // The folder is bind-mounted onto itself, and that bind is then remounted read-only; both
        // must succeed, else the test is skipped. Root expects a read-only reason, and others
        // expect a permission reason from mode 0555.
        mounted = ::mount(readOnly.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                  ::mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                          nullptr) == 0;
        if (!mounted) GTEST_SKIP() << "no read-only mount here: " << std::strerror(errno);
        expected = "the output folder " + readOnly + " is read-only";
    } else {
        ::chmod(readOnly.c_str(), 0555);
    }
    test::PlainTextWord plain;
    Services plainServices{real.dialogs, real.settings, real.speech, plain, real.processes};
    EXPECT_EQ(reasonFor(plainServices, readOnly), DoneMessage({{doc, expected}}, 1));
    // Unmounted only when it was mounted, so the folder is writable again for what follows.
    if (mounted) ::umount(readOnly.c_str());

    // No word processor at all: its reports keep their words, the reason is plain.
    LibreOfficeWordProcessor missing(real.processes, "quillon-test-no-such-soffice");
    Services missingServices{real.dialogs, real.settings, real.speech, missing, real.processes};
    // The done message gives the fixed kWordNotInstalled text, not the failed start's own words.
    EXPECT_EQ(reasonFor(missingServices, dir.file("in")),
              DoneMessage({{doc, kWordNotInstalled}}, 1));
}

// Output names are compared without regard to case, non-ASCII letters included. The second of each
// pair gets " (2)", and each keeps its own spelling.
TEST(Batch, DocumentsWhoseNamesDifferOnlyInCaseNeverShareAnMp3) {
    test::TempDir dir;
    test::RealServices real(dir);
    test::PlainTextWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    fs::create_directories(dir.file("out"));
    test::RecordingHost host;
    host.rows = {dir.write("in/a/Report.txt", "The first report.\n"),
                 dir.write("in/b/report.txt", "The second report.\n"),
                 dir.write("in/c/R\xc3\x89SUM\xc3\x89.txt", "A summary.\n"),
                 dir.write("in/d/r\xc3\xa9sum\xc3\xa9.txt", "Another summary.\n")};
    host.place = OutputPlace::IntoFolder;
    host.folder = dir.file("out");
    StartConversion(host, services);
    const std::string out = dir.file("out") + "/";
    EXPECT_EQ(host.outputs, (std::vector<std::string>{out + "Report.mp3", out + "report (2).mp3",
                                                      out + "R\xc3\x89SUM\xc3\x89.mp3",
                                                      out + "r\xc3\xa9sum\xc3\xa9 (2).mp3"}));
    for (const std::string& mp3 : host.outputs) EXPECT_GT(test::ReadBytes(mp3).size(), 1000u);
}

// The real programs, except that the word processor is replaced by a shell
// script: for each document of a call, the line `script` makes of where it
// is saved and of its place in the call. Counts the word processor's starts.
class ScriptedWordRunner : public ProcessRunner {
  public:
    // script gets the path the word processor would save to and the document's place in the call,
    // and returns one shell line.
    explicit ScriptedWordRunner(std::function<std::string(const std::string&, int)> script)
        : script_(std::move(script)) {}
    std::unique_ptr<RunningProcess> Start(const Invocation& invocation) override {
        // Every other program, and each rewritten word processor start, runs through a real
        // PosixProcessRunner.
        if (!test::IsWordStart(invocation)) return real_.Start(invocation);
        ++wordStarts;
        const auto& args = invocation.args;
        // --outdir must be present and followed by its value. The save path is that folder, the
        // document's stem and .odt.
        const std::string outdir = *(std::find(args.begin(), args.end(), "--outdir") + 1);
        std::string lines;
        int place = 0;
        for (const auto& arg : args) {
            if (arg.rfind("file://", 0) != 0) continue;
            const std::string stem = fs::path(arg).stem().string();
            lines += script_(outdir + "/" + stem + ".odt", place++) + "\n";
        }
        Invocation replaced = invocation;
        replaced.program = "sh";
        // All lines run in one shell, and exit 0 makes the start end successfully whatever the
        // lines did.
        replaced.args = {"-c", lines + "exit 0"};
        return real_.Start(replaced);
    }

    // Counts only the word processor's starts, not the real programs passed through.
    int wordStarts = 0;

  private:
    std::function<std::string(const std::string&, int)> script_;
    PosixProcessRunner real_;
};

TEST(Batch, AWordProcessorSaveThatFailedOrWasCutShortNamesItsCauseNeverNoSpeakableText) {
    test::TempDir dir;
    test::RealServices real(dir);
    const std::vector<std::string> docs = {dir.write("in/a.txt", "The first document.\n"),
                                           dir.write("in/b.txt", "The second document.\n")};
    const std::string says =
        "Error: Please verify input parameters... (SfxBaseModel::impl_store <file://TEXT> "
        "failed: 0x11b(Error Area:Io Class:Abort Code:27))";
    struct Case {
        const char* what;
        bool writes;  // part of the saved document, without the mark a whole one begins with
        bool prints;  // the error line, naming the text
        const char* reason;
    };
    // Each case writes part of a save, prints an error line naming it on stderr, or both. The done
    // message must name the cause, list both documents under it and never speak of no speakable
    // text.
    const Case cases[] = {
        {"part written, failure printed", true, true,
         "the word processor could not save the document's text (it said: Error: "},
        {"nothing written, failure printed", false, true,
         "the word processor could not save the document's text (it said: Error: "},
        {"part written, nothing printed", true, false,
         "the word processor saved only part of the document's text"},
    };
    for (const Case& c : cases) {
        ScriptedWordRunner runner([&](const std::string& text, int) {
            std::string line;
            if (c.writes) line += "printf 'The fi' > '" + text + "'; ";
            if (c.prints) {
                std::string said = says;
                // TEXT in the message is replaced by the save path, as the word processor's own
                // line names it.
                said.replace(said.find("TEXT"), 4, text);
                line += "echo '" + said + "' >&2; ";
            }
            // ":" is a no-op that ends each line, so a case that neither writes nor prints still
            // makes a valid line.
            return line + ":";
        });
        LibreOfficeWordProcessor word(runner);
        Services services{real.dialogs, real.settings, real.speech, word, runner};
        test::RecordingHost host;
        host.rows = docs;
        StartConversion(host, services);
        const std::string done = real.dialogs.messages().back();
        // Both failed for one reason: listed together under it.
        EXPECT_NE(done.find(std::string("\r\n") + c.reason), std::string::npos) << c.what << "\n"
                                                                                << done;
        for (const std::string& doc : docs)
            EXPECT_NE(done.find("\r\n    " + doc), std::string::npos) << c.what << "\n" << done;
        EXPECT_EQ(done.find("no speakable text"), std::string::npos) << c.what;
        // No partial save or other file is left beside the inputs.
        EXPECT_EQ(NamesIn(dir.file("in")), (std::vector<std::string>{"a.txt", "b.txt"})) << c.what;
    }
}

TEST(ReadAhead, DocumentsACallNeverReachedGoInTheNextCallNotOneStartEach) {
    test::TempDir dir;
    test::RealServices real(dir);
    // A word processor that stops after the first two documents of every call.
    const std::string saved = dir.file("words.odt");
    test::WriteOdt(saved, {"Words of a document."});
    ScriptedWordRunner runner([&](const std::string& text, int place) {
        // Documents at place 2 or later are left unsaved; the first two get a copy of a real .odt.
        if (place >= 2) return std::string(":");
        return "cp '" + saved + "' '" + text + "'";
    });
    LibreOfficeWordProcessor word(runner);
    Services services{real.dialogs, real.settings, real.speech, word, runner};
    test::RecordingHost host;
    for (const char* name : {"a", "b", "c", "d", "e"})
        host.rows.push_back(dir.write(std::string("in/") + name + ".txt", "x"));
    StartConversion(host, services);
    EXPECT_EQ(real.dialogs.messages().back(), "Done.");
    // a, b; then c, d, e again: c, d; e has been in two calls and goes alone.
    EXPECT_EQ(runner.wordStarts, 3);
    // Ten names means the five inputs plus one output each.
    EXPECT_EQ(NamesIn(dir.file("in")).size(), 10u);
}

TEST(QuillonConvert, ATemporaryFolderTooSmallForADocumentsTextSaysSoAndTheOthersConvert) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    test::TempDir dir;
    const std::string temp = dir.file("temp");
    fs::create_directories(temp);
    if (::mount("tmpfs", temp.c_str(), "tmpfs", 0, "size=16m") != 0)
        GTEST_SKIP() << "tmpfs cannot be mounted here: " << std::strerror(errno);
    fs::create_directories(dir.file("out"));
    const std::string small = dir.write("docs/small.txt", "A short one fits.\n");
    // The first run leaves the word processor's finished profile in the folder.
    const test::ConverterRun first =
        test::RunConverter(dir, {"--out", q(dir.file("out")), q(small)});
    ASSERT_EQ(first.code, 0) << first.err;
    // Removed so the second run must make small.mp3 again.
    fs::remove(dir.file("out/small.mp3"));

    // Room for the word processor's profile and a short text, not for a long one.
    std::uintmax_t profile = 0;
    // profile sums the regular files the first run left in the mounted folder.
    for (const auto& entry : fs::recursive_directory_iterator(temp))
        if (entry.is_regular_file()) profile += entry.file_size();
    // The filler leaves only the profile's size plus 640 KiB free. That is room for the short text
    // but not for the long one, whose text is over 1400 KiB (1433600 bytes).
    const std::uintmax_t leave = profile + 640 * 1024;
    const fs::space_info space = fs::space(temp);
    ASSERT_GT(space.available, leave);
    dir.write("temp/filler", std::string(space.available - leave, 'x'));
    std::string text;
    while (text.size() < 1400 * 1024) text += "A long line of the long document, spoken slowly.\n";
    const std::string big = dir.write("docs/big.txt", text);

    const test::ConverterRun run =
        test::RunConverter(dir, {"--out", q(dir.file("out")), q(small), q(big)});
    EXPECT_EQ(run.code, 1) << run.err;
    EXPECT_EQ(run.out, dir.file("out") + "/small.mp3\n");
    const size_t said =
        run.err.find("no MP3 for " + big + ": the temporary folder " + temp + "/quillon-");
    ASSERT_NE(said, std::string::npos) << run.err;
    EXPECT_NE(run.err.find(" is full (", said), std::string::npos) << run.err;
    ::umount(temp.c_str());
}

TEST(QuillonConvert, JobsBeyondWhatTheOpenFilesLimitAllowsAreLoweredAndTheMp3IsMade) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string doc = dir.write("docs/a.txt", "Many encoders were asked for.\n");
    // A shell lowers the open-files limit to 160 and then execs the converter. Asked for 1024
    // jobs, it must warn, use 12 and still make the MP3.
    const test::ConverterRun run =
        test::RunConverterUnder(dir, "ulimit -n 160 && exec \"$0\" \"$@\"",
                                {"--jobs", "1024", "--out", q(dir.file("out")), q(doc)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("--jobs 1024 is more than the limit of open files (160) leaves room "
                           "for; 12 are used"),
              std::string::npos)
        << run.err;
    EXPECT_GT(test::ReadBytes(dir.file("out/a.mp3")).size(), 1000u);
}

// What starting a program says in a child of this test that first runs out
// of what `limit` takes away.
std::string StartFailureWhen(const std::function<void()>& limit) {
    // The limit is applied in a forked child, so the test process keeps its own limits. The child
    // writes what Start threw, or "started", into the pipe and leaves with _exit. The parent reads
    // until end of file, which comes once the child's write end is closed.
    int pipe[2];
    if (::pipe(pipe) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // limit runs after the read end is closed, so the pipe's write end is the only pipe
        // descriptor the child holds.
        limit();
        std::string said = "started";
        try {
            PosixProcessRunner runner;
            runner.Start(Invocation{"true", {}, ""})->WaitFinished(10000);
        } catch (const std::exception& e) {
            said = e.what();
        }
        [[maybe_unused]] auto n = ::write(pipe[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string said;
    char buffer[256];
    ssize_t n = 0;
    while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, static_cast<size_t>(n));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return said;
}

TEST(ProcessStart, RunningOutOfDescriptorsOrProcessesGivesTheSystemsOwnReason) {
    // The descriptor limit is lowered to 64, then dup takes every free slot. Start then has no
    // descriptor left and must report EMFILE's own text.
    const std::string files = StartFailureWhen([] {
        struct rlimit few {
            64, 64
        };
        ::setrlimit(RLIMIT_NOFILE, &few);
        while (::dup(0) >= 0) {
        }
    });
    EXPECT_NE(files.find(std::strerror(EMFILE)), std::string::npos) << files;
    const std::string processes = StartFailureWhen([] {
        // Root's processes are not counted: the child gives that up first.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(1);
        // With no processes allowed, the process Start needs cannot be made, and the message must
        // be exactly EAGAIN's text.
        struct rlimit none {
            0, 0
        };
        ::setrlimit(RLIMIT_NPROC, &none);
    });
    EXPECT_EQ(processes, std::strerror(EAGAIN));
}

}  // namespace
}  // namespace quillon
