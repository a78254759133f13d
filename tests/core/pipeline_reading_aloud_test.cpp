// Every word a reader would read aloud, and none a reader would not: notes,
// picture descriptions, text boxes, formulas and tables spoken; deleted and
// hidden text silent; signs said; other scripts' sentence marks kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "conversion/chunking.h"
#include "conversion/extraction.h"
#include "conversion/language_voice.h"
#include "conversion/sentence_marks.h"
#include "core/path_names.h"
#include "core/text_side_files.h"
#include "pipeline_support.h"
#include "support/feature_documents.h"

namespace quillon {
namespace {

using namespace test::documents;

namespace fs = std::filesystem;

// What the word processor and the book reader make of each document, as text,
// headings and the language it declares; one profile for all of them.
struct Reading {
    std::string text;  // without its byte-order mark
    // Each heading pairs a zero-based line index of the extracted text with its title, read back
    // from the headings side file named after the output.
    std::vector<TextHeading> headings;
    // Read from the language side file; it comes back empty for a document that declares no
    // language, as the plain-text case checks.
    std::string language;
};

// Each test gets a new temporary folder and services rooted in it, so files from one test do not
// reach another; within a test, read and spoken share one output path, so each call replaces the
// last one's files.
class ReadingAloud : public ::testing::Test {
  protected:
    // Runs the extraction step alone on one document, then gathers the text and the side files
    // that are named after the output path.
    Reading read(const std::string& document) {
        // Every call uses the same output path, so the side files from an earlier read are removed
        // first; otherwise a document that writes no headings or language would be judged by the
        // previous document's files.
        const std::string out = real_.run().File("output.txt");
        for (const std::string& file :
             {out, HeadingsPathOf(out), NotesPathOf(out), LanguagePathOf(out)})
            fs::remove(file);
        // An empty reason means success; a failure is recorded, but the reading still goes on, so
        // the test also shows whatever was written.
        const std::string reason = ExtractText(document, out, real_.services, real_.wordRun());
        EXPECT_EQ(reason, "") << document;
        Reading reading;
        reading.text = test::ReadBytes(out);
        // rfind from position 0 can match only at the very start, so the three bytes are removed
        // only when the text begins with them.
        if (reading.text.rfind("\xEF\xBB\xBF", 0) == 0) reading.text.erase(0, 3);
        reading.headings = ReadHeadings(HeadingsPathOf(out));
        reading.language = ReadDeclaredLanguage(LanguagePathOf(out));
        return reading;
    }

    // What the speech workers are given: the text cut, cleaned and marked.
    std::string spoken(const std::string& document) {
        // This is the path read writes to, and the chunk files cut from it take the same base name
        // with a chunk number added.
        const std::string out = real_.run().File("output.txt");
        read(document);
        // Writes the extracted text out as numbered chunk files and returns how many there are;
        // with numbering from 1, a count of 0 leaves the result empty.
        const int chunks = CutIntoChunks(out, 0, "", "", real_.dialogs);
        std::string said;
        // Each chunk is sentence-marked on its own and joined in chunk order, with nothing
        // inserted between chunks.
        for (int k = 1; k <= chunks; ++k)
            said += MarkSentences(
                test::ReadBytes(real_.run().File("output" + ChunkNumber(k) + ".txt")));
        return said;
    }

    // Members are built in declaration order, so dir_ exists before real_ is built from it;
    // swapping these two lines would hand real_ a folder not yet constructed.
    test::TempDir dir_;
    test::RealServices real_{dir_};
};

// True when each of `parts` stands in `text`, in this order.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    // from moves past the end of each match, so every part must start after the previous one ends:
    // for parts "ab" then "b" in "abb", the second is found at 2, not 1. An empty list succeeds.
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = text.find(part, from);
        // The message gives the offset the search started from and the whole text, so a misplaced
        // part can be located.
        if (at == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << part << "\" missing after byte " << from << " of:\n"
                   << text;
        from = at + part.size();
    }
    return ::testing::AssertionSuccess();
}

// Each document is read once; its said parts must appear in order, and its silent words must
// appear nowhere in the text.
TEST_F(ReadingAloud, EachDocumentIsReadAsAReaderReadsItAloudAndNothingElse) {
    struct Case {
        const char* what;
        std::string document;
        std::vector<std::string> said;    // in this order
        std::vector<std::string> silent;  // nowhere
    };
    // Each writer returns false if it could not build its document; the ASSERT stops the test
    // before any case reads a file that is missing.
    const std::string notes = dir_.file("notes.docx");
    ASSERT_TRUE(WriteNotesDocument(notes));
    const std::string pictures = dir_.file("pictures and boxes.docx");
    ASSERT_TRUE(WritePicturesDocument(pictures));
    const std::string changes = dir_.file("tracked changes and hidden text.docx");
    ASSERT_TRUE(WriteChangesDocument(changes));
    const std::string rtf = dir_.file("table and headings.rtf");
    ASSERT_TRUE(WriteTableDocument(rtf));
    const std::string formula = dir_.file("formula.odt");
    ASSERT_TRUE(WriteOdtWithFormula(formula));

    // The silent words catch markers or removed text that leak through: "long1" and "chapteri"
    // would appear if note numbers stayed glued to the words, and "moved.\nThe middle" would
    // appear if the moved sentence were also spoken at its old place.
    const std::vector<Case> cases = {
        {"notes",
         notes,
         {"An opening paragraph before any heading.\nThe River\n",
          "The river is long and wide.\nFootnote 1. Measured in 2019 by the survey.\n"
          "The next paragraph ends the chapter",
          "The very last paragraph.\nEndnote i. The end note's words.\n"},
         {"long1", "chapteri"}},
        {"a picture's description and a text box",
         pictures,
         {"Look at the picture below.\nPicture: A red fox jumps over a garden fence\n",
          "Before the box.\nWords inside the text box.\nAfter the box.\n"},
         {}},
        {"tracked changes and hidden text",
         changes,
         {"This is an lightly modified sentence.\n", "The middle stays.\nA sentence that moved.\n",
          "Visible words end here.\n"},
         {"excessively", "secret", "moved.\nThe middle"}},
        {"an RTF table, hidden text and outline levels",
         rtf,
         {"Text before the first heading.\nChapter One\nVisible text more text.\n",
          "Alpha\nBravo\nCharlie\nDelta\nEcho\nFoxtrot\nGolf\nHotel\nSection Two\n"},
         {"hidden"}},
        {"a formula", formula, {"Einstein wrote it as E = m × c² in 1905.\n"}, {}},
    };
    // Failures carry the case name, so one failing document does not hide the results for the
    // others.
    for (const Case& c : cases) {
        const Reading reading = read(c.document);
        EXPECT_TRUE(inOrder(reading.text, c.said)) << c.what;
        for (const std::string& word : c.silent)
            EXPECT_EQ(reading.text.find(word), std::string::npos) << c.what << ": " << word;
    }
    // A note's words are spoken once, the sentence moved once.
    const std::string once = read(changes).text;
    // find equals rfind only when "moved." occurs at most once, and the case above already
    // requires it once, so together they prove exactly one occurrence.
    EXPECT_EQ(once.find("moved."), once.rfind("moved.")) << once;

    // Headings stand at their own lines, whatever their words; RTF's too.
    std::vector<std::pair<int, std::string>> headings;
    for (const TextHeading& h : read(rtf).headings) headings.emplace_back(h.line, h.title);
    EXPECT_EQ(headings,
              (std::vector<std::pair<int, std::string>>{{1, "Chapter One"}, {11, "Section Two"}}));
    headings.clear();
    for (const TextHeading& h : read(notes).headings) headings.emplace_back(h.line, h.title);
    EXPECT_EQ(headings, (std::vector<std::pair<int, std::string>>{{1, "The River"}}));
}

// A paragraph becomes a heading through an outline level on itself or its style, a style named as
// a numbered heading in any letter case, or a style based on a heading; "heading 10" is not taken,
// and a paragraph's own level 9 overrides its style's level.
TEST_F(ReadingAloud, AWordHeadingIsKnownByItsOutlineLevelItsStylesOrItsBaseStyles) {
    auto style = [](const std::string& id, const std::string& name, const std::string& inside) {
        return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name +
               "\"/>" + inside + "</w:style>";
    };
    // Heading1 alone carries both a name and a level; Heading2 and Shouting count only by name,
    // ChapterTitle only by its level, and MyChapter only through its base style.
    const std::string styles =
        style("Normal", "Normal", "") +
        style("Heading1", "heading 1", "<w:pPr><w:outlineLvl w:val=\"0\"/></w:pPr>") +
        // Named as a heading without a level, as several converters write them.
        style("Heading2", "heading 2", "") + style("Shouting", "HEADING 3", "") +
        style("Heading10", "heading 10", "") +
        style("ChapterTitle", "Chapter Title", "<w:pPr><w:outlineLvl w:val=\"1\"/></w:pPr>") +
        style("MyChapter", "My Chapter", "<w:basedOn w:val=\"Heading1\"/>");
    // properties goes inside the paragraph's pPr; styled supplies a pStyle reference for it, and
    // "Own level" uses a bare outline level with no style at all.
    auto p = [](const std::string& properties, const std::string& text) {
        return "<w:p><w:pPr>" + properties + "</w:pPr>" + run(text) + "</w:p>";
    };
    auto styled = [](const std::string& id) { return "<w:pStyle w:val=\"" + id + "\"/>"; };
    const std::string docx = dir_.file("headings.docx");
    // The body goes first and the styles last; the other arguments stay empty here.
    ASSERT_TRUE(WriteWordDocument(
        docx,
        {p(styled("Normal"), "Text before the first heading.") +
             p(styled("Heading2"), "Named heading") + p(styled("Normal"), "Body text") +
             p(styled("Shouting"), "Named in capitals") + p(styled("Heading10"), "No such level") +
             p(styled("ChapterTitle"), "Leveled heading") +
             p(styled("MyChapter"), "Based heading") +
             p("<w:outlineLvl w:val=\"2\"/>", "Own level") +
             p(styled("Heading1") + "<w:outlineLvl w:val=\"9\"/>", "Body level") +
             p(styled("Heading1"), "SECTION 1 Introduction"),
         "", "", "", styles}));
    std::vector<std::string> titles;
    for (const TextHeading& h : read(docx).headings) titles.push_back(h.title);
    // A paragraph of a leveled style made body text stays body text.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Named heading", "Named in capitals", "Leveled heading",
                                        "Based heading", "Own level", "SECTION 1 Introduction"}));
}

// No style says a level at all: the names alone make the chapters, as Word and
// pandoc read them.
TEST_F(ReadingAloud, HeadingStylesWithoutAnyOutlineLevelStillGiveChapters) {
    // No style here has a level, so "Heading 2" tests a capitalised name and "Part Title" counts
    // only because it is based on Heading1.
    auto style = [](const std::string& id, const std::string& name, const std::string& inside) {
        return "<w:style w:type=\"paragraph\" w:styleId=\"" + id + "\"><w:name w:val=\"" + name +
               "\"/>" + inside + "</w:style>";
    };
    const std::string styles = style("Normal", "Normal", "") + style("Heading1", "heading 1", "") +
                               style("Heading2", "Heading 2", "") +
                               style("Part", "Part Title", "<w:basedOn w:val=\"Heading1\"/>");
    auto p = [](const std::string& id, const std::string& text) {
        return "<w:p><w:pPr><w:pStyle w:val=\"" + id + "\"/></w:pPr>" + run(text) + "</w:p>";
    };
    const std::string docx = dir_.file("book.docx");
    ASSERT_TRUE(WriteWordDocument(
        docx, {p("Normal", "A few words before the first chapter.") + p("Heading1", "The Start") +
                   p("Normal", "It began.") + p("Heading2", "A Detail") + p("Normal", "Small.") +
                   p("Part", "The Middle") + p("Normal", "It went on.") + p("Heading1", "The End") +
                   p("Normal", "It ended."),
               "", "", "", styles}));
    std::vector<std::string> titles;
    for (const TextHeading& h : read(docx).headings) titles.push_back(h.title);
    // The second-level heading is kept among the chapters, in document order.
    EXPECT_EQ(titles, (std::vector<std::string>{"The Start", "A Detail", "The Middle", "The End"}));
}

// spoken runs extraction, chunking and sentence marking, so this checks the text as the speech
// workers receive it, after all three steps.
TEST_F(ReadingAloud, TheSpeechIsGivenTheSignsAndTheNotesWordsNotTheirMarkers) {
    const std::string doc =
        dir_.write("figures.txt",
                   "Growth was 188% and 319.2%; tickets cost 8 \xE2\x82\xAC or $5 & more.\n"
                   "Add 2 + 3 = 5 at -4 \xC2\xB0"
                   "C, see \xC2\xA7 4.\n");
    const std::string said = spoken(doc);
    // The signs reach the speech as written; only the hyphen before 4 changes, into the same sign
    // CleanText gives a hyphen before a number.
    EXPECT_TRUE(
        inOrder(said, {"Growth was 188% and 319.2%; tickets cost 8 \xE2\x82\xAC or $5 & more.",
                       "Add 2 + 3 = 5 at \xE2\x88\x92"
                       "4 \xC2\xB0"
                       "C, see \xC2\xA7 4."}));

    const std::string notes = dir_.file("note.docx");
    // The footnote reference sits between "long" and ". They flow.", so dropping it lets the
    // sentence read on, and the note's words follow under "Footnote 1.".
    ASSERT_TRUE(WriteWordDocument(
        notes, {paragraph(run("Rivers are long") + R"(<w:r><w:footnoteReference w:id="1"/></w:r>)" +
                          run(". They flow.")),
                R"(<w:footnote w:id="1"><w:p>)" + run("Most of them.") + "</w:p></w:footnote>"}));
    EXPECT_TRUE(
        inOrder(spoken(notes), {"Rivers are long. They flow.\n", "Footnote 1. Most of them.\n"}));
}

TEST_F(ReadingAloud, TheLanguageADocumentDeclaresIsKeptWithItsText) {
    const std::string german = dir_.file("kurz.docx");
    // The fourth argument is the language the document declares.
    ASSERT_TRUE(WriteWordDocument(german, {paragraph(run("Guten Tag.")), "", "", "de-DE"}));
    EXPECT_EQ(read(german).language, "de-DE");
    // One that declares none says none, whatever the machine's language.
    EXPECT_EQ(read(dir_.write("plain.txt", "Hello there.\n")).language, "");
}

// Four cases: a text too short to judge takes the declared language; a declared tag matching the
// words' language picks its region; a different declared language loses to the words; with nothing
// declared, the words decide.
TEST(VoiceForLanguageOf, TheDeclaredLanguageDecidesWhereTheWordsCannotAndNamesTheRegion) {
    test::TempDir dir;
    EspeakEngine speech;
    const std::string english =
        "Good morning everyone. Today we will talk about English cooking and its regional "
        "traditions. The bread is baked every morning in the village bakery.\n";
    struct Case {
        const char* what;
        std::string text;
        std::string declared;  // none when empty
        std::string language;  // whose voice speaks
    };
    const Case cases[] = {
        {"too short to tell: the declared language", "Guten Tag.\n", "de-DE", "de"},
        {"the same language: the declared region", english, "en-US", "en-us"},
        {"another language: the words win", english, "fr-FR", "en"},
        {"nothing declared: the words", english, "", "en"},
    };
    for (const Case& c : cases) {
        const std::string text = dir.write("text.txt", c.text);
        // Removed before each case so that a declaration from an earlier case does not carry into
        // the case that declares none.
        fs::remove(LanguagePathOf(text));
        if (!c.declared.empty()) dir.write("text.txt.language", c.declared + "\n");
        const LanguageVoice voice = VoiceForLanguageOf(text, speech);
        // The expected name is taken from the same engine, so the test does not depend on which
        // voices are installed.
        EXPECT_EQ(voice.name, speech.VoiceDescription(speech.VoiceForLanguage(c.language)))
            << c.what;
        // An empty note means the choice raised no warning.
        EXPECT_EQ(voice.note, "") << c.what;
    }
    // A file that does not hold a language tag is not taken for one.
    dir.write("text.txt", "Guten Tag.\n");
    // A path-like value in the side file must not be used as a tag; a non-empty note shows that it
    // was rejected.
    dir.write("text.txt.language", "../../etc\n");
    EXPECT_NE(VoiceForLanguageOf(dir.file("text.txt"), speech).note, "");
}

TEST(CleanText, SaysTheSignsAndKeepsEveryScriptsSentenceMarks) {
    const std::pair<std::string, std::string> cases[] = {
        {"188% and 319.2%", "188% and 319.2%"},
        {"8 \xC3\xA0 11 \xE2\x82\xAC, \xC2\xA3"
         "3, $5",
         "8 \xC3\xA0 11 \xE2\x82\xAC, \xC2\xA3"
         "3, $5"},
        {"AT&T + 2 = 4 \xC3\x97 1", "AT&T + 2 = 4 \xC3\x97 1"},
        {"20\xC2\xB0, \xC2\xA7 4, \xE2\x88\x92"
         "3",
         "20\xC2\xB0, \xC2\xA7 4, \xE2\x88\x92"
         "3"},
        // A hyphen before a number is a minus; between words it is a space, as before.
        {"-5 and x -2 but well-known and 1-2",
         "\xE2\x88\x92"
         "5 and x \xE2\x88\x92"
         "2 but well known and 1 2"},
        // A soft hyphen is no sound; a colon after a word is a pause, a time's is not.
        {"in\xC2\xAD"
         "cluding: 5:30",
         "including, 5 30"},
        {"\xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82\xE7\xAC\xAC\xE4\xBA\x8C\xE3\x80\x81\xE5\xA5\xBD\xEF"
         "\xBC\x9F",
         "\xE4\xB8\xAD\xE6\x96\x87. \xE7\xAC\xAC\xE4\xBA\x8C, \xE5\xA5\xBD? "},
        {"\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7\xD8\x8C \xD9\x83\xD9\x8A\xD9\x81\xD8\x9F",
         "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7, \xD9\x83\xD9\x8A\xD9\x81?"},
        {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87\xE0\xA5\xA4",
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87."},
        // Everything else is still one space.
        {"(a) \"b\" [c] {d} <e> @f #g ~h", " a   b   c   d   e   f  g  h"},
    };
    // Each pair is an input and its expected output. In the last case every bracket, quote and
    // symbol becomes one space and runs of spaces are not merged: "(a) " becomes " a  ".
    for (const auto& [text, cleaned] : cases) EXPECT_EQ(CleanText(text), cleaned) << text;
}

}  // namespace
}  // namespace quillon
