/*
 * Runs the built book reader program as a child process and checks the files it writes, its exit
 * status and its standard error for EPUB, PDF, Markdown and saved .odt input. runReader starts the
 * program with an environment that holds only QUILLON_TEST, optionally under prlimit's
 * address-space limit, waits for it to end and gathers its status and both output streams into a
 * Read. lastLine picks out the final line of standard error, where every failing case looks for
 * its one-line reason. The tests cover output written on success, a failure inside a --word-texts
 * batch, running out of memory, wrong arguments and a symbolic link in place of an output.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <filesystem>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "documents/book_reader.h"
#include "support/converter_run.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::BookFixture;
using test::q;

// What one run of the reader left behind: its exit code and everything it wrote to standard output
// and standard error, as text.
struct Read {
    int code;
    std::string out;
    std::string err;
};

// The built reader with an empty environment (no HOME, no PATH), as the sandbox
// may start it.
Read runReader(const QStringList& args, const QString& addressSpace = "") {
    QProcess reader;
    // A default-constructed QProcessEnvironment is empty, so the one variable inserted here is all
    // the reader sees: no HOME and no PATH.
    QProcessEnvironment nothing;
    nothing.insert("QUILLON_TEST", "1");
    reader.setProcessEnvironment(nothing);
    // Under a limit of its memory, as a user's ulimit sets one.
    if (addressSpace.isEmpty())
        reader.start(q(BookReaderProgram()), args);
    else
        reader.start("/usr/bin/prlimit",
                     QStringList{"--as=" + addressSpace, q(BookReaderProgram())} + args);
    // A timeout of -1 waits for as long as the reader runs, so a reader that hangs makes the test
    // hang too.
    reader.waitForFinished(-1);
    // A reader killed by a signal fails here. This is an EXPECT, so its code and output are still
    // returned for the caller's own checks.
    EXPECT_EQ(reader.exitStatus(), QProcess::NormalExit);
    return {reader.exitCode(), reader.readAllStandardOutput().toStdString(),
            reader.readAllStandardError().toStdString()};
}

// Drops every trailing newline first, then keeps what follows the last remaining one. For example,
// "warning\nreason\n\n" gives "reason", text with no newline comes back whole, and empty text
// gives an empty string.
std::string lastLine(const std::string& text) {
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == '\n') trimmed.pop_back();
    return trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
}

// The UTF-8 byte order mark, which each text the reader writes must start with.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kChapterHeadings = "0\tChapter One\n3\tChapter Two\n6\tChapter Three\n";

TEST(BookReaderProgram, WritesABooksTextAfterAByteOrderMarkAndItsHeadingsWithTheirLines) {
    test::TempDir dir;
    // Outputs already there are emptied first.
    dir.write("text.txt", std::string(20000, 'x'));
    dir.write("headings.txt", std::string(20000, 'y'));
    // The kind comes from the content: neither name says what these are.
    fs::copy_file(BookFixture("book.epub"), dir.file("epub.data"));
    // A PDF under an .epub name and an EPUB under a .data name: only detection from the bytes
    // reads both the same.
    fs::copy_file(BookFixture("book.pdf"), dir.file("pdf.epub"));
    for (const char* book : {"epub.data", "pdf.epub"}) {
        const Read read = runReader({"--text", q(dir.file("text.txt")), "--headings",
                                     q(dir.file("headings.txt")), q(dir.file(book))});
        // ASSERT ends the test at the first book that fails and shows its standard error; the text
        // checks after it would mean nothing.
        ASSERT_EQ(read.code, 0) << book << ": " << read.err;
        EXPECT_EQ(read.err, "") << book;
        EXPECT_EQ(test::ReadBytes(dir.file("text.txt")),
                  kBom + test::JoinedLines(test::BookLines()))
            << book;
        EXPECT_EQ(test::ReadBytes(dir.file("headings.txt")), kChapterHeadings) << book;
    }
}

TEST(BookReaderProgram, ReadsEachSavedTextBesideItAndNamesTheOneItCannotRead) {
    test::TempDir dir;
    fs::copy_file(BookFixture("book.odt"), dir.file("1.odt"));
    dir.write("2.odt", "Not a document.\n");
    fs::copy_file(BookFixture("book.odt"), dir.file("3.odt"));
    // In --word-texts mode each path after "--" is a saved .odt whose text goes into a .txt beside
    // it, with its headings in a .txt.headings file.
    const Read read = runReader(
        {"--word-texts", "--", q(dir.file("1.odt")), q(dir.file("2.odt")), q(dir.file("3.odt"))});
    EXPECT_EQ(read.code, kReaderFailed);
    // The reason is prefixed with the failing document's position in the list, counted from 1.
    EXPECT_EQ(lastLine(read.err), "2: the document is not a ZIP archive");
    // Documents 1 and 3 are both read, so the failure of document 2 does not stop the batch.
    for (const char* number : {"1", "3"}) {
        const std::string text = dir.file(std::string(number) + ".txt");
        EXPECT_EQ(test::ReadBytes(text), kBom + test::JoinedLines(test::BookLines())) << number;
        EXPECT_EQ(test::ReadBytes(text + ".headings"), kChapterHeadings) << number;
    }
    // The unreadable document leaves no partial text file behind.
    EXPECT_FALSE(fs::exists(dir.file("2.txt")));
}

TEST(BookReaderProgram, FailsWithItsReasonOnTheLastLineOfStandardErrorAndWritesNothing) {
    test::TempDir dir;
    const std::string text = dir.file("out/text.txt"), headings = dir.file("out/headings.txt");
    fs::create_directories(dir.path() / "out");
    struct Case {
        QStringList args;
        std::string reason;
    };
    // Each case pairs one failing call with the exact last line of standard error it must give;
    // the --word-texts reasons carry the document's position, 1.
    const std::vector<Case> cases = {
        {{"--text", q(text), "--headings", q(headings), q(dir.write("notes.txt", "Some notes.\n"))},
         "the document is neither an EPUB, a PDF nor Markdown"},
        {{"--text", q(text), "--headings", q(headings), q(dir.write("fake.epub", "Not a book.\n"))},
         "the EPUB is not a ZIP archive"},
        {{"--text", q(text), "--headings", q(headings), q(BookFixture("images.pdf"))},
         "no speakable text (the PDF holds only page images)"},
        {{"--word-texts", "--", q(dir.write("fake.odt", "Not a document.\n"))},
         "1: the document is not a ZIP archive"},
        {{"--word-texts", "--", q(dir.file("missing.odt"))},
         "1: the document cannot be opened: No such file or directory"},
        {{"--word-texts", "--", q(dir.write("saved.docx", "Not an OpenDocument text.\n"))},
         "1: not a saved .odt text: " + dir.file("saved.docx")},
    };
    for (const Case& c : cases) {
        const Read read = runReader(c.args);
        EXPECT_EQ(read.code, kReaderFailed) << c.reason;
        EXPECT_EQ(lastLine(read.err), c.reason);
        // Nothing at all appears in the output folder, whichever way the read fails.
        EXPECT_TRUE(test::NamesIn(dir.file("out")).empty()) << c.reason;
    }
}

// Markdown's parser ends the process when an allocation fails; the reader
// says why, as it does for any document it cannot read.
TEST(BookReaderProgram, SaysItRanOutOfMemoryWhenTheMarkdownParserDoes) {
    test::TempDir dir;
    // Each short item is several of the parser's nodes: far more memory than text.
    std::string items;
    // 3000000 items of four bytes make a 12000000-byte file, which is small as text but becomes
    // many parser nodes.
    for (int k = 0; k < 3000000; ++k) items += "- a\n";
    const std::string book = dir.write("list.md", items);
    const Read read =
        runReader({"--text", q(dir.file("text.txt")), "--headings", q(dir.file("h.txt")), q(book)},
                  QString::number(300 << 20));
    EXPECT_EQ(read.code, 1) << read.err;
    EXPECT_EQ(lastLine(read.err), "not enough memory to read the document") << read.err;
    // Running out of memory leaves no text output behind.
    EXPECT_FALSE(fs::exists(dir.file("text.txt")));
}

TEST(BookReaderProgram, RefusesWrongArgumentsWithStatusTwoAndExplainsItself) {
    test::TempDir dir;
    const QString book = q(BookFixture("book.epub")), out = q(dir.file("out.txt"));
    const std::vector<QStringList> wrong = {
        {},
        {book},
        {"--text", out, book},
        {"--text", out, "--headings"},
        {"--headings", out, "--headings", out, book},
        {"--headings", out, book, book},
        {"--pages", "3", "--headings", out, book},
        {"--headings", "", book},
        {"--headings", out, book},
        {"--word-texts", "--text", out, book},
        {"--word-texts"},
    };
    for (const QStringList& args : wrong) {
        const Read read = runReader(args);
        EXPECT_EQ(read.code, kReaderUsage) << args.join(' ').toStdString();
        // rfind with a start of 0 finds only a match at position 0, so this checks that the
        // message begins with the program's name prefix.
        EXPECT_EQ(read.err.rfind("quillon-read: ", 0), 0u) << read.err;
    }
    // No wrong call has created a file, out.txt included.
    EXPECT_TRUE(test::NamesIn(dir.str()).empty());
    // --help is a success: usage goes to standard output with status 0.
    const Read help = runReader({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: quillon-read --text TEXT_OUT --headings HEADINGS_OUT"),
              std::string::npos);
}

TEST(BookReaderProgram, NeverWritesThroughASymbolicLink) {
    test::TempDir dir;
    const std::string kept = dir.write("kept.txt", "Not to be touched.\n");
    // text.txt is a symbolic link to kept.txt, so writing the text output would write into
    // kept.txt.
    fs::create_symlink(kept, dir.file("text.txt"));
    const Read read = runReader({"--text", q(dir.file("text.txt")), "--headings",
                                 q(dir.file("headings.txt")), q(BookFixture("book.epub"))});
    EXPECT_EQ(read.code, kReaderFailed);
    EXPECT_EQ(lastLine(read.err),
              dir.file("text.txt") + " cannot be written: it is a symbolic link");
    // The link's target keeps its bytes exactly as they were.
    EXPECT_EQ(test::ReadBytes(kept), "Not to be touched.\n");
}

}  // namespace
}  // namespace quillon
