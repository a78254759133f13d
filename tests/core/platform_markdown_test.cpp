/*
 * Tests that Markdown is turned into plain text to be spoken. MarkdownToText is checked against
 * pairs of Markdown and expected text. ReadByBookReader is checked on how a file is routed by its
 * name or its content. The built converter is then run end to end: the audio length (the JSON
 * "seconds") of a Markdown file is compared with that of its plain-text equivalent, and a Ctrl-C
 * must end a slow parse quickly.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "books/markdown.h"
#include "core/text.h"
#include "documents/book_files.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

using test::q;

TEST(MarkdownToText, SpeaksTheWordsAndNoneOfTheMarksOneLineAParagraph) {
    // Each pair is Markdown, then the text expected. Each block ends up on one line, with soft
    // breaks joined by a space. Hard breaks (two trailing spaces or a backslash) stay newlines.
    // HTML blocks vanish, while inline tags keep only their text. Empty input gives empty output,
    // with no newline.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"# Title\n\nA paragraph\nthat wraps.\n", "Title\nA paragraph that wraps.\n"},
        {"Setext title\n===\n", "Setext title\n"},
        {"Some *emphasis*, __strong__ and `code`.", "Some emphasis, strong and code.\n"},
        {"A [link](https://example.com \"title\") and ![a cat](cat.png).", "A link and a cat.\n"},
        {"- one\n- two\n  still two\n\n1. first\n2) second\n",
         "one\ntwo still two\nfirst\nsecond\n"},
        {"> quoted\n> words\n\n---\n\nafter", "quoted words\nafter\n"},
        {"```\nx = 1\ny = 2\n```\n", "x = 1\ny = 2\n"},
        {"line one  \nline two\\\nline three", "line one\nline two\nline three\n"},
        {"<div>\nraw html\n</div>\n\nText with <b>inline</b> html.", "Text with inline html.\n"},
        {"Escaped \\*stars\\* and &amp; entities", "Escaped *stars* and & entities\n"},
        {"", ""},
    };
    for (const auto& [markdown, text] : cases)
        EXPECT_EQ(MarkdownToText(markdown), text) << markdown;
}

// Matching is on the extension alone, so a bare "md" or a folder named "x.md" does not count.
TEST(MarkdownToText, KnowsMarkdownByItsNameInAnyCase) {
    for (const char* name : {"a.md", "/x/B.MD", "c.Markdown"})
        EXPECT_TRUE(ReadByBookReader(name, "# A heading\n")) << name;
    for (const char* name : {"a.mdx", "md", "/x.md/readme.txt", "a.txt"})
        EXPECT_FALSE(ReadByBookReader(name, "# A heading\n")) << name;
    // An EPUB or a PDF is the book reader's by its content, whatever its name.
    EXPECT_TRUE(ReadByBookReader("scan.doc", "%PDF-1.7\n"));
}

// A Markdown document's outcome through the built converter.
QJsonObject convert(const test::TempDir& dir, const std::string& doc) {
    // The converter prints its outcome as JSON on standard output.
    const test::ConverterRun run =
        test::RunConverter(dir, {"--json", "--rate", "0", "--out", q(dir.file("out")), q(doc)});
    EXPECT_EQ(run.code, 0) << run.err;
    // If the output is not JSON, fromJson yields a null document and object() an empty one, so
    // later lookups read as defaults and the test fails on them.
    return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
}

TEST(MarkdownDocuments, ConvertInUtf8AndUtf16AndSoundLikeTheirPlainText) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "out");
    const std::string markdown =
        "# A Short Guide\n\nRead the *first* part, then the **second** one.\n\n"
        "- Keep it [simple](https://example.com).\n- Keep it `short`.\n";
    const double utf8 = convert(dir, dir.write("docs/guide.md", markdown))["seconds"].toDouble();
    const double plain =
        convert(dir, dir.write("docs/guide.txt",
                               "A Short Guide\nRead the first part, then the second "
                               "one.\nKeep it simple.\nKeep it short.\n"))["seconds"]
            .toDouble();
    // Keeps the 5% tolerance below meaningful: on a very short duration it would allow almost
    // nothing.
    ASSERT_GT(plain, 3.0);
    // No mark is spoken: the Markdown lasts as long as its words alone.
    EXPECT_NEAR(utf8, plain, plain * 0.05);
    // Builds UTF-16LE by hand: the byte order mark FF FE, then each code unit with its low byte
    // first.
    std::string utf16 = "\xff\xfe";
    for (const QChar c : QString::fromStdString(markdown)) {
        utf16 += static_cast<char>(c.unicode() & 0xff);
        utf16 += static_cast<char>(c.unicode() >> 8);
    }
    const QJsonObject wide = convert(dir, dir.write("docs/wide.markdown", utf16));
    EXPECT_EQ(wide["status"].toString(), "converted");
    // The same words in UTF-16 must last within a hundredth of a second of the UTF-8 file.
    EXPECT_NEAR(wide["seconds"].toDouble(), utf8, 0.01);
}

TEST(MarkdownDocuments, AParseThatWouldTakeLongIsEndedByCtrlCAtOnce) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "out");
    // A known slow case of cmark 0.30: its parse takes many seconds.
    std::string slow;
    while (slow.size() < 480000) slow += "![[]()";
    const std::string doc = dir.write("docs/slow.md", slow);
    // Ctrl-C a second and a half in; how long the converter takes to end after it.
    const test::ConverterRun run = test::RunConverterUnder(
        dir,
        "\"$0\" \"$@\" & pid=$!; sleep 1.5; kill -INT $pid; start=$(date +%s%N); wait $pid; "
        "code=$?; echo $(( ($(date +%s%N) - start) / 1000000 )) $code",
        {"--out", q(dir.file("out")), q(doc)});
    // The script's first line is "milliseconds exit-code", the time from the interrupt until the
    // converter ended.
    const std::vector<std::string> said = SplitAt(run.out.substr(0, run.out.find('\n')), ' ');
    ASSERT_EQ(said.size(), 2u) << run.out << run.err;
    // 130 is 128 plus SIGINT's number 2, the status the shell gives a process ended by that
    // signal.
    EXPECT_EQ(said[1], "130") << run.err;
    // Well within the parse's own time, however busy the machine.
    EXPECT_LT(std::stoi(said[0]), 5000) << run.err;
    EXPECT_NE(run.err.find("no MP3 for " + doc + ": the batch was stopped"), std::string::npos)
        << run.err;
    // A stopped batch leaves no partial MP3 in the output folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("out")));
}

}  // namespace
}  // namespace quillon
