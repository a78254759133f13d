// What a book says of itself reaches its MP3's tag: its title as the album,
// its author as the artist, its language, and its cover as the front cover.
#include <gtest/gtest.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <filesystem>
#include <string>

#include "book_fixtures.h"
#include "support/converter_run.h"
#include "support/feature_documents.h"
#include "support/id3_fields.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::q;

// Holds what readTag found; any field stays empty when the tag lacks it.
struct BookTag {
    std::string album, artist, language, title, coverType;
    std::string cover;
};

BookTag readTag(const std::string& mp3) {
    BookTag tag;
    TagLib::MPEG::File file(mp3.c_str());
    TagLib::ID3v2::Tag* id3 = file.ID3v2Tag();
    // An MP3 without an ID3v2 tag gives an all-empty BookTag, so the checks fail on values instead
    // of crashing.
    if (id3 == nullptr) return tag;
    tag.album = id3->album().to8Bit(true);
    tag.artist = id3->artist().to8Bit(true);
    tag.title = id3->title().to8Bit(true);
    const auto languages = id3->frameListMap()["TLAN"];
    // Only the first TLAN frame counts.
    if (!languages.isEmpty()) tag.language = languages.front()->toString().to8Bit(true);
    // Pictures other than a front cover are skipped. With several front covers, the last one wins.
    for (auto* frame : id3->frameListMap()["APIC"]) {
        auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame);
        if (picture == nullptr ||
            picture->type() != TagLib::ID3v2::AttachedPictureFrame::FrontCover)
            continue;
        tag.coverType = picture->mimeType().to8Bit(true);
        // Kept as raw bytes so that the test can compare the cover byte for byte with the PNG it
        // put in.
        tag.cover = std::string(picture->picture().data(), picture->picture().size());
    }
    return tag;
}

// What ffprobe reads of the MP3: its album and artist, and its attached picture.
QJsonObject probe(const std::string& mp3) {
    QProcess ffprobe;
    ffprobe.start("ffprobe", {"-v", "error", "-show_format", "-show_streams", "-show_chapters",
                              "-of", "json", q(mp3)});
    ffprobe.waitForFinished(60 * 1000);
    // Waits up to a minute. When ffprobe prints nothing or fails, fromJson gives a null document
    // and object() gives an empty object, so the lookups that follow read empty values.
    return QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
}

// An EPUB 3 book as publishers make them: a title, an author, a language, a
// PNG cover, and three chapters after a few words before the first.
std::string taggedEpub(const test::TempDir& dir, const std::string& coverBytes) {
    std::string package =
        test::Package(test::Item("cover", "Images/cover.png", "") +
                          test::Item("one", "Text/one.xhtml") + test::Item("two", "Text/two.xhtml"),
                      test::Itemref("one") + test::Itemref("two"));
    // Each text to replace must be present in the package, since its found position is used
    // directly.
    auto replace = [&](const std::string& from, const std::string& to) {
        package.replace(package.find(from), from.size(), to);
    };
    replace("<dc:title>Made</dc:title>",
            "<dc:title>The Long River: A Journey</dc:title>"
            "<dc:creator>Ann Q. Writer</dc:creator><dc:language>de-AT</dc:language>");
    // Turns the cover item into a PNG marked as cover-image, the way EPUB 3 names a cover. The
    // spine lists only the two text items.
    replace("href=\"Images/cover.png\" media-type=\"application/xhtml+xml\"",
            "href=\"Images/cover.png\" media-type=\"image/png\" properties=\"cover-image\"");
    // one.xhtml has a foreword before its two headings, and two.xhtml holds the third heading.
    return test::MakeEpub(
        dir, "river.epub", package,
        {{"OPS/Images/cover.png", coverBytes},
         {"OPS/Text/one.xhtml",
          test::Xhtml("<p>Ein Vorwort vor dem ersten Kapitel.</p><h1>Erstes Kapitel</h1>"
                      "<p>Der Fluss ist lang und breit.</p><h1>Zweites Kapitel</h1>"
                      "<p>Die Stadt liegt am Ufer.</p>")},
         {"OPS/Text/two.xhtml",
          test::Xhtml("<h1>Drittes Kapitel</h1><p>Am Ende ist der Fluss das Meer.</p>")}});
}

TEST(BookTags, AnEpubsTitleAuthorLanguageAndCoverReachItsMp3) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string epub = taggedEpub(dir, test::documents::kSmallPng);
    const test::ConverterRun run =
        test::RunConverter(dir, {"--json", "--rate", "4", "--out", q(dir.file("out")), q(epub)});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string mp3 = dir.file("out/river.mp3");
    const BookTag tag = readTag(mp3);
    // The language de-AT arrives as "ger".
    EXPECT_EQ(tag.title, "river");  // the title frame keeps the document's name
    EXPECT_EQ(tag.album, "The Long River: A Journey");
    EXPECT_EQ(tag.artist, "Ann Q. Writer");
    EXPECT_EQ(tag.language, "ger");  // ISO 639-2, as ID3 asks
    EXPECT_EQ(tag.coverType, "image/png");
    EXPECT_TRUE(tag.cover == test::documents::kSmallPng);
    EXPECT_EQ(test::ReadChapters(mp3).size(), 3u);

    // ffprobe checks the same tag independently of TagLib, including the cover as an
    // attached-picture stream.
    const QJsonObject probed = probe(mp3);
    const QJsonObject tags = probed["format"].toObject()["tags"].toObject();
    EXPECT_EQ(tags["album"].toString(), "The Long River: A Journey");
    EXPECT_EQ(tags["artist"].toString(), "Ann Q. Writer");
    EXPECT_EQ(probed["chapters"].toArray().size(), 3);
    bool picture = false;
    for (const auto& stream : probed["streams"].toArray())
        picture =
            picture || stream.toObject()["disposition"].toObject()["attached_pic"].toInt() == 1;
    EXPECT_TRUE(picture) << "ffprobe sees the cover";

    // --json tells the files written and what the tag took.
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(line["files"].toObject()["audio"].toString().toStdString(), mp3);
    const QJsonObject metadata = line["metadata"].toObject();
    EXPECT_EQ(metadata["title"].toString(), "The Long River: A Journey");
    EXPECT_EQ(metadata["author"].toString(), "Ann Q. Writer");
    EXPECT_EQ(metadata["language"].toString(), "de-AT");
    EXPECT_TRUE(metadata["cover"].toBool());
}

TEST(BookTags, AnEpubBecomesAChapteredM4bWithItsTagsAndCover) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    const std::string epub = taggedEpub(dir, test::documents::kSmallPng);
    const test::ConverterRun run = test::RunConverter(
        dir, {"--json", "--format", "m4b", "--rate", "4", "--out", q(dir.file("out")), q(epub)});
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string m4b = dir.file("out/river.m4b");
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(line["files"].toObject()["audio"].toString().toStdString(), m4b);

    // As audiobook players read it: TagLib's MP4 atoms...
    TagLib::MP4::File file(m4b.c_str());
    ASSERT_TRUE(file.isValid());
    TagLib::MP4::Tag* tag = file.tag();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->title().to8Bit(true), "river");
    EXPECT_EQ(tag->album().to8Bit(true), "The Long River: A Journey");
    EXPECT_EQ(tag->artist().to8Bit(true), "Ann Q. Writer");
    // Exactly one covr entry, a PNG equal to the EPUB's cover bytes.
    const TagLib::MP4::CoverArtList covers = tag->item("covr").toCoverArtList();
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers.front().format(), TagLib::MP4::CoverArt::PNG);
    EXPECT_TRUE(std::string(covers.front().data().data(), covers.front().data().size()) ==
                test::documents::kSmallPng);

    // ... and ffprobe's: AAC as long as the speech, the words before the first
    // heading under the book's title, then its three chapters, from the start
    // to the end, and the language.
    const QJsonObject probed = probe(m4b);
    const QJsonArray chapters = probed["chapters"].toArray();
    // Four chapters: the foreword under the book's title, then the three headings.
    ASSERT_EQ(chapters.size(), 4);
    EXPECT_EQ(chapters[0].toObject()["tags"].toObject()["title"].toString(),
              "The Long River: A Journey");
    EXPECT_EQ(chapters[1].toObject()["tags"].toObject()["title"].toString(), "Erstes Kapitel");
    EXPECT_EQ(chapters[3].toObject()["tags"].toObject()["title"].toString(), "Drittes Kapitel");
    // The first heading's chapter starts after the foreword is spoken.
    EXPECT_GT(chapters[1].toObject()["start_time"].toString().toDouble(), 1.0);
    const double duration = probed["format"].toObject()["duration"].toString().toDouble();
    EXPECT_NEAR(duration, line["seconds"].toDouble(), 0.5);
    EXPECT_NEAR(chapters[3].toObject()["end_time"].toString().toDouble(), duration, 0.1);
    // The chapters are contiguous: each start equals the previous end, compared as the strings
    // ffprobe prints.
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(chapters[k].toObject()["start_time"].toString(),
                  chapters[k - 1].toObject()["end_time"].toString());
    bool aac = false;
    for (const auto& stream : probed["streams"].toArray()) {
        const QJsonObject s = stream.toObject();
        if (s["codec_type"].toString() != "audio") continue;
        // Overwritten for each audio stream, so the last audio stream decides.
        aac = s["codec_name"].toString() == "aac";
        EXPECT_EQ(s["tags"].toObject()["language"].toString(), "ger");
    }
    EXPECT_TRUE(aac);
    EXPECT_NE(test::ReadBytes(m4b).find("chpl"), std::string::npos) << "Nero chapters";
}

TEST(BookTags, ABrokenCoverIsLeftOutWithANoteAndTheBookStillConverts) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    // Text instead of an image. The conversion still succeeds, the tag gets no cover, and the JSON
    // line carries a note.
    const std::string epub = taggedEpub(dir, "not a picture at all");
    const test::ConverterRun run =
        test::RunConverter(dir, {"--json", "--rate", "4", "--out", q(dir.file("out")), q(epub)});
    ASSERT_EQ(run.code, 0) << run.err;
    const BookTag tag = readTag(dir.file("out/river.mp3"));
    EXPECT_EQ(tag.album, "The Long River: A Journey");
    EXPECT_TRUE(tag.cover.empty());
    const QJsonObject line = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_NE(line["note"].toString().indexOf("cover picture is not a JPEG or PNG"), -1) << run.out;
    EXPECT_FALSE(line["metadata"].toObject()["cover"].toBool());
}

// Chapter titles in order; a chapter without a title tag gives an empty string.
std::vector<std::string> chapterTitles(const QJsonObject& probed) {
    std::vector<std::string> titles;
    for (const auto& chapter : probed["chapters"].toArray())
        titles.push_back(chapter.toObject()["tags"].toObject()["title"].toString().toStdString());
    return titles;
}

TEST(BookTags, AnM4bRepeatsNoChapterTitleAndLeavesOutACoverFfmpegCannotTake) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    // A PNG's first bytes, then nothing a decoder can use.
    const std::string damaged = test::documents::kSmallPng.substr(0, 33) + std::string(200, '\x5a');
    const std::string epub = taggedEpub(dir, damaged);
    // The first heading names the book, and words come before it.
    const std::string markdown = dir.write(
        "ferry.md", "Words before any heading.\n\n# One\n\nThe first part.\n\n# Two\n\nThe end.\n");
    // Two inputs in one run. The markdown's words before its first heading become a chapter named
    // after the file's stem, so no title appears twice.
    const test::ConverterRun run =
        test::RunConverter(dir, {"--json", "--format", "m4b", "--rate", "4", "--out",
                                 q(dir.file("out")), q(epub), q(markdown)});
    ASSERT_EQ(run.code, 0) << run.err << run.out;
    EXPECT_EQ(chapterTitles(probe(dir.file("out/ferry.m4b"))),
              (std::vector<std::string>{"ferry", "One", "Two"}));

    const QJsonObject book = probe(dir.file("out/river.m4b"));
    // The book still gets its four chapters, and no video stream means no cover was attached.
    EXPECT_EQ(chapterTitles(book).size(), 4u);
    for (const auto& stream : book["streams"].toArray())
        EXPECT_NE(stream.toObject()["codec_type"].toString(), "video") << "no cover";
    // run.out has one JSON line per document. The first line belongs to the EPUB, the first input.
    const QJsonObject line =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out.substr(0, run.out.find('\n'))))
            .object();
    EXPECT_NE(line["note"].toString().indexOf("cover picture is damaged"), -1) << run.out;
    EXPECT_FALSE(line["metadata"].toObject()["cover"].toBool());
}

TEST(BookTags, AWordDocumentsPropertiesGiveTheAlbumAndTheArtist) {
    test::TempDir dir;
    fs::create_directories(dir.file("out"));
    // The notes document with core properties, as Word writes them.
    const std::string plain = dir.file("plain.docx");
    ASSERT_TRUE(test::documents::WriteNotesDocument(plain));
    std::vector<std::pair<std::string, std::string>> entries = test::ReadZip(plain);
    for (auto& [name, bytes] : entries) {
        // Registers the new part's content type. The 8 replaced characters are exactly "</Types>".
        if (name == "[Content_Types].xml")
            bytes.replace(bytes.find("</Types>"), 8,
                          "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/"
                          "vnd.openxmlformats-package.core-properties+xml\"/></Types>");
        // Adds the package relationship to the core properties. The 16 replaced characters are
        // exactly "</Relationships>".
        if (name == "_rels/.rels")
            bytes.replace(bytes.find("</Relationships>"), 16,
                          "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
                          "package/2006/relationships/metadata/core-properties\" "
                          "Target=\"docProps/core.xml\"/></Relationships>");
    }
    // The core properties part itself, holding the title and creator that become the album and the
    // artist.
    entries.emplace_back(
        "docProps/core.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><cp:coreProperties "
        "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:title>Rivers of the North</dc:title>"
        "<dc:creator>Bo Lindqvist</dc:creator></cp:coreProperties>");
    const std::string docx = dir.file("rivers.docx");
    test::WriteZip(docx, entries);
    const test::ConverterRun run =
        test::RunConverter(dir, {"--rate", "4", "--out", q(dir.file("out")), q(docx)});
    ASSERT_EQ(run.code, 0) << run.err;
    const BookTag tag = readTag(dir.file("out/rivers.mp3"));
    EXPECT_EQ(tag.album, "Rivers of the North");
    EXPECT_EQ(tag.artist, "Bo Lindqvist");
    // As with the EPUB, the title frame keeps the file's stem.
    EXPECT_EQ(tag.title, "rivers");
}

}  // namespace
}  // namespace quillon
