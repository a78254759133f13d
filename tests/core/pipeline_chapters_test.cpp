/*
 * Tests chapter making from start to finish. They cover pruning headings to a chapter limit, a
 * heading list written to and read from a file, and Markdown turned into speakable lines with
 * heading line numbers. They also check PieceReader ending pieces at given lines and chapter
 * titles cut to a byte budget. The remaining tests run the converter binary through convert().
 * They then check the ID3 chapter frames against the MP3's own frame-measured length, and ffprobe
 * must list the same chapter titles.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/frames.h"
#include "audio/id3_tags.h"
#include "books/markdown.h"
#include "conversion/pieces.h"
#include "documents/book_files.h"
#include "support/converter_run.h"
#include "support/id3_fields.h"
#include "support/temp_dir.h"

namespace quillon {
namespace {

using test::q;

TEST(Headings, AtMostAThousandMakeChaptersTheTopLevelsFirst) {
    // perLevel gives heading counts by level, kept is how many headings survive, and note is the
    // message KeepChapterHeadings returns. Whole levels are kept from the top while the total
    // stays at 1000 or below. With {10, 300, 5000}, levels one and two make 310 headings, and
    // adding the third would make 5310, so 310 are kept.
    struct Case {
        const char* why;
        std::vector<int> perLevel;  // how many headings at level 1, 2, ...
        size_t kept;
        std::string note;
    };
    const Case cases[] = {
        {"all fit", {10, 990}, 1000, ""},
        {"the second level is too many",
         {600, 600},
         600,
         "only 600 of its 1200 headings, those of its top levels, made chapters (at most 1000 are "
         "made)"},
        {"two levels fit, the third does not",
         {10, 300, 5000},
         310,
         "only 310 of its 5310 headings, those of its top levels, made chapters (at most 1000 are "
         "made)"},
        {"the top level alone is too many",
         {1001},
         0,
         "its 1001 headings made no chapters: too many at its top level (at most 1000 are made)"},
    };
    for (const Case& c : cases) {
        std::vector<TextHeading> headings;
        // Levels interleaved, as a book's chapters and sections are.
        std::vector<int> left = c.perLevel;
        for (bool any = true; any;) {
            any = false;
            for (size_t level = 0; level < left.size(); ++level) {
                if (left[level] == 0) continue;
                --left[level];
                any = true;
                headings.push_back(
                    {static_cast<int>(headings.size()), "h", static_cast<int>(level) + 1});
            }
        }
        EXPECT_EQ(KeepChapterHeadings(headings), c.note) << c.why;
        EXPECT_EQ(headings.size(), c.kept) << c.why;
        for (size_t k = 1; k < headings.size(); ++k)
            EXPECT_LT(headings[k - 1].line, headings[k].line) << c.why;
    }
}

TEST(Headings, AListReadsBackAsWrittenAndAForeignLineIsLeftOut) {
    test::TempDir dir;
    const std::string path = dir.file("h");
    // The second title contains a tab, and it reads back with a space in its place.
    ASSERT_TRUE(WriteHeadings(path, {{0, "One"}, {4, "Two\twith a tab"}}));
    const auto read = ReadHeadings(path);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].line, 4);
    EXPECT_EQ(read[1].title, "Two with a tab");
    // Of these five lines, the expected result keeps only "0 One" and "3 Three". A non-numeric
    // line, a line without a tab, and a line whose number goes back below the previous one are all
    // left out.
    dir.write("h", "0\tOne\nx\tnot a line\n7\n3\tThree\n2\tbackwards\n");
    const auto mixed = ReadHeadings(path);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[1].title, "Three");
}

TEST(MarkdownToBook, NamesEachHeadingWithTheLineItStandsOn) {
    const MarkdownBook book = MarkdownToBook(
        "Before any heading.\n\n# The *First* Part\n\nText.\n\nSecond Part\n---\n\n- item\n"
        "\n## \n\n### Third `Part`\n");
    EXPECT_EQ(book.text,
              "Before any heading.\nThe First Part\nText.\nSecond Part\nitem\nThird Part\n");
    ASSERT_EQ(book.headings.size(), 3u);  // an empty heading names no chapter
    EXPECT_EQ(book.headings[0].line, 1);
    EXPECT_EQ(book.headings[0].title, "The First Part");
    EXPECT_EQ(book.headings[1].line, 3);
    EXPECT_EQ(book.headings[2].line, 5);
    EXPECT_EQ(book.headings[2].title, "Third Part");
}

TEST(PieceReader, EndsAPieceBeforeEachCutLineAndCountsTheLinesItGave) {
    test::TempDir dir;
    const std::string text = "one two.\nthree four.\nfive six.\nseven.\n";
    const std::string path = dir.write("chunk.txt", text);
    PieceReader reader(path, 1000);
    reader.cutBefore({0, 2, 3});
    std::vector<std::string> pieces;
    std::vector<int> startLines;
    std::string piece;
    for (;;) {
        // lines() read before next() is the line the coming piece starts on, and next() must move
        // it forward.
        const int line = reader.lines();
        if (!reader.next(piece)) break;
        EXPECT_TRUE(reader.lines() > line);
        pieces.push_back(piece);
        startLines.push_back(line);
    }
    EXPECT_EQ(pieces,
              (std::vector<std::string>{"one two.\nthree four.\n", "five six.\n", "seven.\n"}));
    EXPECT_EQ(startLines, (std::vector<int>{0, 2, 3}));
    // A line longer than a piece: the pieces after its first begin inside it.
    const std::string longLine =
        dir.write("long.txt", std::string(30, 'a') + " " + std::string(30, 'b') + "\nnext\n");
    // The first line is 61 characters plus its break against a 40-byte limit, so it needs two
    // pieces. After the first, the reader stands inside that line, and after the second it is back
    // at a line start.
    PieceReader inside(longLine, 40);
    inside.cutBefore({1});
    ASSERT_TRUE(inside.next(piece));
    EXPECT_FALSE(inside.atLineStart());
    ASSERT_TRUE(inside.next(piece));
    EXPECT_TRUE(inside.atLineStart());
    ASSERT_TRUE(inside.next(piece));
    EXPECT_EQ(piece, "next\n");
}

// A book of three chapters with two paragraphs each, in Markdown.
std::string chapterText(const std::string& title, int n) {
    // Each chapter is one "# " heading followed by two paragraphs, long enough that the chapter
    // spans several seconds of speech.
    return "# " + title + "\n\nThis is the first paragraph of chapter " + std::to_string(n) +
           ". It tells how the travellers left the harbour early in the morning, before the "
           "wind turned.\n\nThe second paragraph of the chapter follows. They counted the "
           "islands on the way and wrote each name down in a small book.\n\n";
}

struct Converted {
    double seconds = 0;  // the MP3's own length, from its frames
    std::vector<test::Id3Chapter> chapters;
};

// Runs the converter on one document with --rate 0 and then the extra arguments. Stdout is parsed
// as a single JSON object, so only one document may be given. The chapter count in the JSON must
// match the chapter frames read back from the MP3.
Converted convert(const test::TempDir& dir, const std::string& doc, const QStringList& more = {}) {
    const std::string out = dir.file("out");
    std::filesystem::create_directories(out);
    const test::ConverterRun run = test::RunConverter(
        dir, QStringList{"--json", "--rate", "0", "--out", q(out)} + more + QStringList{q(doc)});
    EXPECT_EQ(run.code, 0) << run.err;
    const QJsonObject result = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    const std::string mp3 = result["mp3"].toString().toStdString();
    Converted c;
    c.seconds = WalkMp3Frames(mp3).seconds;
    EXPECT_EQ(result["chapters"].toInt(-1), static_cast<int>(test::ReadChapters(mp3).size()));
    c.chapters = test::ReadChapters(mp3);
    return c;
}

// Rounds to the nearest millisecond, the same way the chapter end is checked against the length.
unsigned ms(double seconds) {
    return static_cast<unsigned>(std::llround(seconds * 1000));
}

TEST(Chapters, EachHeadingStartsAChapterThatRunsToTheNextAndTheLastToTheEnd) {
    test::TempDir dir;
    // The notes come before the first heading, so some speech must come before chapter one begins.
    const std::string book = dir.write(
        "docs/voyage.md", "Notes before the first chapter.\n\n" + chapterText("Leaving Port", 1) +
                              chapterText("The Islands", 2) + chapterText("Home", 3));
    // The same book is converted with one job, three jobs, and two jobs at a different rate, and
    // every run must give chapters that meet end to end.
    for (const QStringList& settings : {QStringList{"--jobs", "1"}, QStringList{"--jobs", "3"},
                                        QStringList{"--jobs", "2", "--rate", "6"}}) {
        const Converted c = convert(dir, book, settings);
        const std::string why = settings.join(' ').toStdString();
        ASSERT_EQ(c.chapters.size(), 3u) << why;
        EXPECT_EQ(c.chapters[0].title, "Leaving Port");
        EXPECT_EQ(c.chapters[1].title, "The Islands");
        EXPECT_EQ(c.chapters[2].title, "Home");
        EXPECT_GT(c.chapters[0].startMs, 500u) << "the notes come before the first chapter";
        for (size_t k = 0; k < c.chapters.size(); ++k) {
            // Every chapter must last more than two seconds, so a chapter with zero or near-zero
            // length fails.
            EXPECT_LT(c.chapters[k].startMs + 2000, c.chapters[k].endMs) << why;
            if (k > 0) EXPECT_EQ(c.chapters[k].startMs, c.chapters[k - 1].endMs) << why;
        }
        EXPECT_EQ(c.chapters.back().endMs, ms(c.seconds)) << why;
    }
}

TEST(Chapters, StartWhereTheirHeadingIsSpokenWhateverComesFirstAndWithAnyNumberOfJobs) {
    test::TempDir dir;
    // A preface of so many pieces: a paragraph of about 1,500 bytes is a piece
    // of its own, as two do not fit in one. Spoken fast, to keep the test short.
    for (const int paragraphs : {0, 1, 3, 8}) {
        std::string preface;
        for (int k = 1; k <= paragraphs; ++k) {
            std::string paragraph = "Note " + std::to_string(k) + " of the preface.";
            while (paragraph.size() < 1500)
                paragraph += " The crew wrote down the weather, the wind and the state of the sea.";
            preface += paragraph + "\n\n";
        }
        const std::string first = chapterText("Leaving Port", 1);
        const std::string why = std::to_string(paragraphs) + " paragraphs first";
        // Where each heading's speech starts: the length of what comes before it, alone.
        const QStringList fast = {"--rate", "10"};
        // Chapter one should start where the preface alone ends, and chapter two where the preface
        // plus chapter one ends. With no preface, no conversion is run and the start is taken as
        // 0.
        const double before1 =
            paragraphs == 0 ? 0 : convert(dir, dir.write("docs/preface.md", preface), fast).seconds;
        const double before2 =
            convert(dir, dir.write("docs/part.md", preface + first), fast).seconds;
        const std::string book =
            dir.write("docs/book.md", preface + first + chapterText("The Islands", 2));
        std::string bytes;
        // The first run's MP3 bytes become the reference, and the runs with two and three jobs
        // must reproduce them exactly.
        for (const char* jobs : {"1", "2", "3"}) {
            const Converted c = convert(dir, book, fast + QStringList{"--jobs", jobs});
            const std::string mp3 = test::ReadBytes(dir.file("out/book.mp3"));
            if (bytes.empty()) bytes = mp3;
            EXPECT_TRUE(mp3 == bytes) << why << ", --jobs " << jobs << " made other bytes";
            ASSERT_EQ(c.chapters.size(), 2u) << why;
            // Each start may differ from its separately measured position by up to 250 ms.
            EXPECT_NEAR(c.chapters[0].startMs, before1 * 1000, 250) << why << ", --jobs " << jobs;
            EXPECT_NEAR(c.chapters[1].startMs, before2 * 1000, 250) << why << ", --jobs " << jobs;
            EXPECT_EQ(c.chapters[0].endMs, c.chapters[1].startMs) << why;
            EXPECT_EQ(c.chapters[1].endMs, ms(c.seconds)) << why;
        }
    }
}

TEST(Chapters, AChapterLastsExactlyAsLongAsItsTextConvertedAlone) {
    test::TempDir dir;
    const Converted book = convert(
        dir,
        dir.write("docs/book.md", chapterText("Leaving Port", 1) + chapterText("The Islands", 2) +
                                      chapterText("Home", 3)),
        {"--jobs", "3"});
    ASSERT_EQ(book.chapters.size(), 3u);
    // The middle chapter converted alone must last exactly as long, to the millisecond, as the
    // middle chapter inside the three-chapter book.
    const Converted alone =
        convert(dir, dir.write("docs/middle.md", chapterText("The Islands", 2)));
    ASSERT_EQ(alone.chapters.size(), 1u);
    EXPECT_EQ(alone.chapters[0].startMs, 0u);
    EXPECT_EQ(book.chapters[1].endMs - book.chapters[1].startMs, ms(alone.seconds));
}

TEST(ChapterTitle, LeavesOutWhatIsNotSeenAndCutsLongTitlesOnACharacter) {
    const std::string e = "\u00e9";  // two bytes
    const struct {
        std::string heading;
        std::string title;
    } cases[] = {
        {"Plain title", "Plain title"},
        {"  Many \t  spaces\n", "Many spaces"},
        {"Right\u202eto left\u200b \u2066mark\u2069", "Rightto left mark"},
        {"\u200b\u202e", "Chapter 3"},
        {std::string(120, 'a'), std::string(120, 'a')},
        {std::string(121, 'a'), std::string(117, 'a') + "\u2026"},
        // Cut before a character, never inside it.
        {"a" +
             [&] {
                 std::string s;
                 for (int k = 0; k < 70; ++k) s += e;
                 return s;
             }(),
         "a" +
             [&] {
                 std::string s;
                 for (int k = 0; k < 58; ++k) s += e;
                 return s;
             }() +
             "\u2026"},
    };
    for (const auto& c : cases) {
        const std::string title = ChapterTitle(c.heading, 3);
        EXPECT_EQ(title, c.title) << c.heading.substr(0, 40);
        EXPECT_LE(title.size(), kChapterTitleBytes);
    }
}

// The chapters of an MP3 as FFmpeg's players see them: their titles.
std::vector<std::string> ffprobeChapterTitles(const std::string& mp3) {
    QProcess probe;
    // Runs ffprobe and waits without a time limit. If ffprobe cannot start or prints nothing, the
    // JSON parse is empty and the function returns no titles.
    probe.start("ffprobe", {"-v", "error", "-show_chapters", "-of", "json", q(mp3)});
    probe.waitForFinished(-1);
    std::vector<std::string> titles;
    const QJsonObject all = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    for (const auto& chapter : all["chapters"].toArray())
        titles.push_back(chapter.toObject()["tags"].toObject()["title"].toString().toStdString());
    return titles;
}

TEST(Chapters, LongAndOddHeadingsAreEveryOneListedByTagLibAndByFfmpeg) {
    test::TempDir dir;
    // "The " plus 119 letters plus " end" is 127 bytes, so it is cut to "The " and 113 letters,
    // which is 117 bytes, before the ellipsis.
    const std::string long127 = "The " + std::string(119, 'l') + " end";  // 127 bytes
    std::string huge;
    while (huge.size() < 10000) huge += "A heading that goes on and on ";
    const std::string book = dir.write(
        "docs/odd.md", "# " + long127 + "\n\nThe first part.\n\n# " + huge +
                           "\n\nThe second part.\n\n# Right\u202eto left\n\nThe third part.\n");
    const Converted c = convert(dir, book);
    const std::vector<std::string> titles = {
        "The " + std::string(113, 'l') + "\u2026",
        huge.substr(0, 117).substr(0, huge.substr(0, 117).find_last_not_of(' ') + 1) + "\u2026",
        "Rightto left"};
    ASSERT_EQ(c.chapters.size(), 3u);
    for (size_t k = 0; k < titles.size(); ++k) EXPECT_EQ(c.chapters[k].title, titles[k]) << k;
    // ffprobe must read the same titles, in the same order, from the MP3 that TagLib read.
    EXPECT_EQ(ffprobeChapterTitles(dir.file("out/odd.mp3")), titles);
}

TEST(Chapters, ADocumentWithoutHeadingsHasNone) {
    test::TempDir dir;
    // In a .txt file a short line like "Leaving Port" is not a heading, so the audio has speech
    // but no chapter frames.
    const Converted plain = convert(
        dir, dir.write("docs/plain.txt", "Leaving Port\nThe first paragraph of the story.\n"));
    EXPECT_GT(plain.seconds, 1.0);
    EXPECT_TRUE(plain.chapters.empty());
}

}  // namespace
}  // namespace quillon
