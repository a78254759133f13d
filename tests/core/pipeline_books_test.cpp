/*
 * Checks that whole books come out of the converter binary as MP3s with the right chapters and
 * that documents it cannot read fail with a stated reason. Each test runs the converter once with
 * --json and reads its standard output through outcomes(). That output is one JSON object per
 * line, matched back to the input paths. The first test compares one book across four formats, and
 * the second test mixes two unreadable documents with one good one.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "audio/frames.h"
#include "book_fixtures.h"
#include "support/converter_run.h"
#include "support/id3_fields.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// Each document's outcome from one --json run, by document path.
std::map<std::string, QJsonObject> outcomes(const std::string& out) {
    std::map<std::string, QJsonObject> byDocument;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
        byDocument[o["document"].toString().toStdString()] = o;
    }
    return byDocument;
}

TEST(Books, TheSameBookAsWordEpubPdfAndMarkdownConvertsAlikeWithItsThreeChapters) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "docs");
    fs::create_directories(dir.path() / "out");
    // Every book goes under docs/ with its own file name so that each output MP3 gets its own name
    // in out/.
    std::vector<std::string> books;
    for (const char* format : {"docx", "epub", "pdf"}) {
        const std::string to = dir.file(std::string("docs/from-") + format + "." + format);
        fs::copy_file(test::BookFixture(std::string("book.") + format), to);
        books.push_back(to);
    }
    std::string markdown;
    // Each book line becomes its own paragraph, and a line that begins with "Chapter " gets "# "
    // in front. That makes the hand-written Markdown carry the same three headings as the
    // fixtures.
    for (const std::string& line : test::BookLines())
        markdown += (line.rfind("Chapter ", 0) == 0 ? "# " : "") + line + "\n\n";
    books.push_back(dir.write("docs/by-hand.md", markdown));

    QStringList args{"--json", "--rate", "0", "--jobs", "2", "--out", q(dir.file("out"))};
    for (const std::string& book : books) args << q(book);
    const test::ConverterRun run = test::RunConverter(dir, args);
    ASSERT_EQ(run.code, 0) << run.err;
    const auto results = outcomes(run.out);
    std::vector<double> lengths;
    for (const std::string& book : books) {
        // at() throws if the converter reported nothing for this path, so a missing outcome fails
        // the test instead of reading an empty object.
        const QJsonObject o = results.at(book);
        ASSERT_EQ(o["status"].toString(), "converted") << book << ": " << run.err;
        const std::string mp3 = o["mp3"].toString().toStdString();
        const double seconds = WalkMp3Frames(mp3).seconds;
        lengths.push_back(seconds);
        const auto chapters = test::ReadChapters(mp3);
        ASSERT_EQ(chapters.size(), 3u) << book;
        EXPECT_EQ(chapters[0].title, "Chapter One") << book;
        EXPECT_EQ(chapters[1].title, "Chapter Two") << book;
        EXPECT_EQ(chapters[2].title, "Chapter Three") << book;
        EXPECT_EQ(chapters[0].startMs, 0u) << book;
        // The last chapter must end at the frame-measured length rounded to whole milliseconds.
        // For example, 41.2346 s gives 41235 ms.
        EXPECT_EQ(chapters[2].endMs, static_cast<unsigned>(std::llround(seconds * 1000))) << book;
    }
    const auto [shortest, longest] = std::minmax_element(lengths.begin(), lengths.end());
    // The four lengths may differ by less than ten percent of the shortest. A shortest of 40 s
    // allows a longest of just under 44 s.
    EXPECT_GT(*shortest, 30.0);
    EXPECT_LT(*longest, *shortest * 1.10) << "the same words, whatever the format";
}

TEST(Books, APdfOfPageImagesAndAnEpubWithABrokenSpineEachSayWhy) {
    test::TempDir dir;
    fs::create_directories(dir.path() / "out");
    const std::string images = dir.file("images.pdf");
    fs::copy_file(test::BookFixture("images.pdf"), images);
    // The spine lists "one" and "two", but the package declares only "one", so the spine refers to
    // an item that is not there.
    const std::string broken = test::MakeEpub(
        dir, "broken.epub",
        test::Package(test::Item("one", "one.xhtml"), test::Itemref("one") + test::Itemref("two")),
        {{"OPS/one.xhtml", test::Xhtml("<p>The first part is here.</p>")}});
    const std::string good = test::MakeEpub(
        dir, "good.epub", test::Package(test::Item("one", "one.xhtml"), test::Itemref("one")),
        {{"OPS/one.xhtml", test::Xhtml("<h1>Only Part</h1><p>The one part is here.</p>")}});
    const test::ConverterRun run = test::RunConverter(
        dir, {"--json", "--out", q(dir.file("out")), q(images), q(broken), q(good)});
    // The exit code is 1 because at least one document failed, even though the good EPUB still
    // converts.
    EXPECT_EQ(run.code, 1);
    const auto results = outcomes(run.out);
    EXPECT_EQ(results.at(images)["reason"].toString().toStdString(),
              "no speakable text (the PDF holds only page images)");
    EXPECT_EQ(results.at(broken)["reason"].toString().toStdString(),
              "the EPUB's spine names \"two\", which its package does not hold");
    EXPECT_EQ(results.at(good)["status"].toString(), "converted") << run.err;
    EXPECT_EQ(results.at(good)["chapters"].toInt(), 1);
    // Only good.mp3 may appear, so a document that fails leaves no output file behind.
    EXPECT_EQ(test::NamesIn(dir.file("out")), (std::vector<std::string>{"good.mp3"}));
}

}  // namespace
}  // namespace quillon
