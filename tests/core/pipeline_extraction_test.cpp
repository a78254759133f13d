/*
 * Exercises CheckWordInstalled, ExtractText and the plain-text import filter, mostly through
 * test::RealServices, which supplies dialogs, settings, speech, word processor and process runner
 * over a temporary folder. Where no word processor may be found, a Services is put together from
 * the real parts with NoWord in the word-processor slot, and the single message the dialogs
 * recorded is checked. The other tests run real extractions and read back output.txt, dropping a
 * leading byte-order mark if present before comparing. Others inspect the word processor's kept
 * profile or the argument list built for a text file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "conversion/extraction.h"
#include "core/path_names.h"
#include "pipeline_support.h"
#include "system/posix_process.h"
#include "system/temp_folders.h"

namespace quillon {
namespace {

// Creating an application always throws errors::kCannotCreateObject, so any step that needs the
// word processor fails at its very start.
class NoWord : public WordProcessor {
  public:
    std::unique_ptr<WordApplication> CreateApplication() override {
        throw Failure(errors::kCannotCreateObject, "ActiveX component can't create object");
    }
};

TEST(CheckWordInstalled, WithoutAWordProcessorShowsTheFiveParagraphsAndSaysNo) {
    test::TempDir dir;
    test::RealServices real(dir);
    NoWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    // One message is expected. It must begin with the error-number prefix (rfind at 0 is a
    // starts-with test) and hold exactly four blank-line gaps, which makes five paragraphs. It is
    // shown with no icon.
    EXPECT_FALSE(CheckWordInstalled(services));
    ASSERT_EQ(real.dialogs.messages().size(), 1u);
    const std::string text = real.dialogs.messages()[0];
    EXPECT_EQ(text.rfind("Error 842001. A normal instance of ", 0), 0u);
    size_t gaps = 0;
    // Each match restarts the search four bytes on, past the gap just counted, so a longer run of
    // line breaks is not counted twice.
    for (size_t at = text.find("\r\n\r\n"); at != std::string::npos;
         at = text.find("\r\n\r\n", at + 4))
        ++gaps;
    EXPECT_EQ(gaps, 4u);
    EXPECT_EQ(real.dialogs.shown()[0].icon, MsgIcon::None);
}

// Needs a word processor installed on the machine; success shows nothing.
TEST(CheckWordInstalled, FindsTheInstalledWordProcessorWithoutAMessage) {
    test::TempDir dir;
    test::RealServices real(dir);
    EXPECT_TRUE(CheckWordInstalled(real.services));
    EXPECT_TRUE(real.dialogs.messages().empty());
}

TEST(ExtractText, WithoutAWordProcessorGivesOneReportAndNoText) {
    test::TempDir dir;
    test::RealServices real(dir);
    NoWord word;
    Services services{real.dialogs, real.settings, real.speech, word, real.processes};
    [[maybe_unused]] const std::string said = ExtractText(
        dir.write("a.txt", "x"), real.run().File("output.txt"), services, real.wordRun());
    // The steps that need the word processor are not taken, so they report nothing more.
    ASSERT_EQ(real.dialogs.messages().size(), 1u);
    EXPECT_NE(real.dialogs.messages()[0].find("Word1.ReturnDocumentString at line 102"),
              std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(real.run().File("output.txt")));
}

TEST(ExtractText, APathTheWordProcessorCannotOpenGivesOneReport) {
    test::TempDir dir;
    test::RealServices real(dir);
    // Starts with the four-byte ZIP local-header signature but holds no archive, so it looks like
    // a package yet cannot be opened.
    const std::string corrupt =
        dir.write("broken.docx", std::string("PK\x03\x04", 4) + "not a zip");
    const std::string reason =
        ExtractText(corrupt, real.run().File("output.txt"), real.services, real.wordRun());
    const auto messages = real.dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Word1.ReturnDocumentString at line 106"), std::string::npos);
    // The report's first line is exactly the reason ExtractText returned, ended by CRLF.
    EXPECT_EQ(messages[0].rfind(reason + "\r\n", 0), 0u) << messages[0];
    EXPECT_FALSE(std::filesystem::exists(real.run().File("output.txt")));
}

TEST(ExtractText, SavesTheTextInUtf8WithOneLinePerParagraph) {
    test::TempDir dir;
    test::RealServices real(dir);
    // The file name mixes shell-special characters, quotes and non-ASCII bytes, so it must reach
    // the word processor unaltered for the extraction to succeed.
    const std::string doc =
        dir.write("odd name $`\"'\xc3\xa9 x.txt",
                  "Caf\xc3\xa9 one\n\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 "
                  "\xd0\xa0\xd0\xbe\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f\n");
    // An empty result means the extraction succeeded.
    EXPECT_EQ(ExtractText(doc, real.run().File("output.txt"), real.services, real.wordRun()), "");
    EXPECT_TRUE(real.dialogs.messages().empty());
    std::string text = test::ReadBytes(real.run().File("output.txt"));
    if (text.rfind("\xef\xbb\xbf", 0) == 0) text.erase(0, 3);  // a byte-order mark may lead
    EXPECT_EQ(text,
              "Caf\xc3\xa9 one\n\xce\x95\xce\xbb\xce\xbb\xce\xac\xce\xb4\xce\xb1 "
              "\xd0\xa0\xd0\xbe\xd1\x81\xd1\x81\xd0\xb8\xd1\x8f\n");
}

TEST(ExtractText, TheWordProcessorsProfileRecordsItsVersionSoItsFirstStartTestsNeverRun) {
    test::TempDir dir;
    test::RealServices real(dir);
    EXPECT_EQ(ExtractText(dir.write("a.txt", "Some text.\n"), real.run().File("output.txt"),
                          real.services, real.wordRun()),
              "");
    ASSERT_TRUE(real.dialogs.messages().empty());

    // "LibreOffice 7.4.7.2 ..." is version "7.4".
    PosixProcessRunner runner;
    auto version = runner.Start(Invocation{"soffice", {"--version"}, dir.file("version.txt")});
    ASSERT_TRUE(version->WaitFinished(60 * 1000));
    const std::string line = test::ReadBytes(dir.file("version.txt"));
    // The version runs from the first digit up to, not including, the second dot. For "Name
    // 1.2.3", number is 5, the inner find gives the dot at 6 and the outer the dot at 8, so seen
    // is "1.2".
    const size_t number = line.find_first_of("0123456789");
    ASSERT_NE(number, std::string::npos) << line;
    const size_t minor = line.find('.', line.find('.', number) + 1);
    const std::string seen = line.substr(number, minor - number);

    // The profile template kept in the temporary folder must record the version just read as its
    // last set-up version.
    const std::string kept = TempFolder() + "/word-profile-template/user";
    EXPECT_NE(test::ReadBytes(kept + "/registrymodifications.xcu")
                  .find("<prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\"><value>" + seen +
                        "</value>"),
              std::string::npos);
    // The self-tests leave their log in the profile when they run.
    EXPECT_FALSE(std::filesystem::exists(kept + "/GraphicsRenderTests.log"));
}

TEST(PlainTextImportFilter, NamesTheDetectedEncodingForTextFilesOnly) {
    test::TempDir dir;
    // The extension check ignores case ("UPPER.TXT"), and a name with .txt before another
    // extension gets no filter at all.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {dir.write("ansi.txt", "caf\xe9\n"), "Text (encoded):MS_1252"},
        {dir.write("UPPER.TXT", "caf\xe9\n"), "Text (encoded):MS_1252"},
        {dir.write("utf8.txt", "caf\xc3\xa9\n"), "Text (encoded):UTF8"},
        {dir.write("marked.txt",
                   "\xef\xbb\xbf"
                   "caf\xe9"),
         "Text (encoded):UTF8"},
        {dir.write("wide.txt", std::string("\xff\xfe"
                                           "a\0",
                                           4)),
         "Text (encoded):UNICODE"},
        {dir.write("doc.docx", "caf\xe9"), ""},
        {dir.write("notes.txt.odt", "caf\xe9"), ""},
    };
    for (const auto& [path, filter] : cases) {
        EXPECT_EQ(PlainTextImportFilter(path), filter) << path;
        const auto args = TextConversionArguments("/p", "/o", path);
        const bool passed =
            std::find(args.begin(), args.end(), "--infilter=" + filter) != args.end();
        EXPECT_EQ(passed, !filter.empty()) << path;
        EXPECT_EQ(args.back().rfind("file://", 0), 0u) << path;  // the document comes last
    }
}

TEST(ExtractText, ReadsAWindows1252TextFileWithItsAccents) {
    test::TempDir dir;
    test::RealServices real(dir);
    // Single high bytes that do not form UTF-8 must be read as Windows-1252, the encoding
    // PlainTextImportFilter names for such a file, and saved as UTF-8.
    const std::string doc = dir.write("ansi.txt",
                                      "Caf\xe9, na\xefve Stra\xdf"
                                      "e \x80 it\x92s\n");
    EXPECT_EQ(ExtractText(doc, real.run().File("output.txt"), real.services, real.wordRun()), "");
    EXPECT_TRUE(real.dialogs.messages().empty());
    std::string text = test::ReadBytes(real.run().File("output.txt"));
    if (text.rfind("\xef\xbb\xbf", 0) == 0) text.erase(0, 3);  // a byte-order mark may lead
    EXPECT_EQ(text, "Café, naïve Straße € it’s\n");
}

}  // namespace
}  // namespace quillon
