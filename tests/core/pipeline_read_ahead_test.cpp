// Documents read ahead together, in one start of the word processor: each
// still gives the MP3 of its own words, whatever their names.
#include <gtest/gtest.h>

#include <QStringList>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "support/converter_run.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

using test::q;

TEST(ReadAhead, DocumentsThatShareANameStemEachSpeakTheirOwnWords) {
    test::TempDir dir;
    // Two stems, each in two formats, and every text of another length, as a
    // folder of letters and their drafts holds them.
    fs::create_directories(dir.file("docs"));
    const std::string docx = dir.file("docs/one.docx");
    test::WriteDocx(docx, {"Dear Ms Hartley,", "Thank you for the apples and the pears you sent."});
    const std::string rtf = dir.write("docs/one.rtf",
                                      "{\\rtf1\\ansi\\deff0 {\\fonttbl {\\f0 Times;}}\\f0 "
                                      "A short draft about cats.\\par}");
    const std::string odt = dir.file("docs/two.odt");
    test::WriteOdt(odt, {"Minutes of the meeting.",
                         "The committee spoke about rivers, mountains and the long road north, "
                         "and agreed to meet again in the spring."});
    const std::string html = dir.write(
        "docs/two.html", "<html><body><p>Two, as a web page about ships.</p></body></html>");
    const std::vector<std::string> docs = {docx, rtf, odt, html};

    fs::create_directories(dir.file("together"));
    QStringList args = {"-q", "--out", q(dir.file("together"))};
    for (const std::string& doc : docs) args << q(doc);
    const test::ConverterRun together = test::RunConverter(dir, args);
    ASSERT_EQ(together.code, 0) << together.err;
    const std::string out = dir.file("together") + "/";
    const std::vector<std::string> mp3s = {out + "one.mp3", out + "one (2).mp3", out + "two.mp3",
                                           out + "two (2).mp3"};
    EXPECT_EQ(together.out, mp3s[0] + "\n" + mp3s[1] + "\n" + mp3s[2] + "\n" + mp3s[3] + "\n");

    // The same bytes as each document converted on its own (the tags name the
    // document, so the files are alike whole).
    for (size_t k = 0; k < docs.size(); ++k) {
        const std::string alone = dir.file("alone" + std::to_string(k));
        fs::create_directories(alone);
        const test::ConverterRun run =
            test::RunConverter(dir, {"-q", "--out", q(alone), q(docs[k])});
        ASSERT_EQ(run.code, 0) << docs[k] << "\n" << run.err;
        const std::string own = alone + "/" + fs::path(docs[k]).stem().string() + ".mp3";
        EXPECT_GT(test::ReadBytes(own).size(), 1000u) << docs[k];
        EXPECT_TRUE(test::ReadBytes(own) == test::ReadBytes(mp3s[k]))
            << docs[k] << " vs " << mp3s[k];
    }
}

}  // namespace
}  // namespace quillon
