// Every word a reader would read aloud, and none a reader would not: notes,
// picture descriptions, text boxes, formulas and tables spoken; deleted and
// hidden text silent; signs said; other scripts' sentence marks kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "book_fixtures.h"
#include "conversion/chunking.h"
#include "conversion/extraction.h"
#include "conversion/language_voice.h"
#include "conversion/paths.h"
#include "conversion/sentence_marks.h"
#include "core/headings_list.h"
#include "pipeline_support.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

constexpr char kWordNamespaces[] =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// A 1 x 1 PNG, the picture in the documents.
const std::string kSmallPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
    "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xfc\xcf"
    "\xc0\xf0\x1f\x00\x05\x05\x02\x00\x5f\xc8\xf1\xd2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    70);

// A .docx with notes, a picture and styles, as Word writes them; `body` is the
// body's XML.
struct WordParts {
    std::string body;
    std::string footnotes;  // <w:footnote> elements
    std::string endnotes;
    std::string language;  // the document's default language, "de-DE"
};

void WriteWordDocument(const std::string& path, const WordParts& parts) {
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const std::string ns = kWordNamespaces;
    auto notes = [&](const char* kind, const std::string& own) {
        return head + "<w:" + kind + "s " + ns + ">" + "<w:" + kind +
               R"( w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:)" + kind +
               ">" + own + "</w:" + kind + "s>";
    };
    const std::string styles =
        head + "<w:styles " + ns + "><w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"" +
        (parts.language.empty() ? "en-GB" : parts.language) +
        "\"/></w:rPr></w:rPrDefault></w:docDefaults>"
        R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>)"
        R"(<w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style></w:styles>)";
    const std::string part = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    test::WriteZip(
        path,
        {{"[Content_Types].xml",
          head +
              R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
              R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
              R"(<Default Extension="xml" ContentType="application/xml"/><Default Extension="png" ContentType="image/png"/>)"
              R"(<Override PartName="/word/document.xml" ContentType=")" +
              part +
              R"(document.main+xml"/><Override PartName="/word/footnotes.xml" ContentType=")" +
              part + R"(footnotes+xml"/><Override PartName="/word/endnotes.xml" ContentType=")" +
              part + R"(endnotes+xml"/><Override PartName="/word/styles.xml" ContentType=")" +
              part + R"(styles+xml"/></Types>)"},
         {"_rels/.rels",
          head +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>)"},
         {"word/_rels/document.xml.rels",
          head +
              R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
              R"(<Relationship Id="rIdF" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/footnotes" Target="footnotes.xml"/>)"
              R"(<Relationship Id="rIdE" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/endnotes" Target="endnotes.xml"/>)"
              R"(<Relationship Id="rIdS" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
              R"(<Relationship Id="rIdImg" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="media/fox.png"/></Relationships>)"},
         {"word/document.xml", head + "<w:document " + ns + "><w:body>" + parts.body +
                                   "<w:sectPr/></w:body></w:document>"},
         {"word/styles.xml", styles},
         {"word/footnotes.xml", notes("footnote", parts.footnotes)},
         {"word/endnotes.xml", notes("endnote", parts.endnotes)},
         {"word/media/fox.png", kSmallPng}});
}

std::string run(const std::string& words, const std::string& properties = "") {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           R"(<w:t xml:space="preserve">)" + words + "</w:t></w:r>";
}
std::string paragraph(const std::string& runs) {
    return "<w:p>" + runs + "</w:p>";
}

// An OpenDocument text with a formula object, as LibreOffice writes one.
void WriteOdtWithFormula(const std::string& path) {
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    test::WriteZip(
        path,
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"META-INF/manifest.xml",
          head +
              R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
              R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
              R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
              R"(<manifest:file-entry manifest:full-path="Object 1/" manifest:media-type="application/vnd.oasis.opendocument.formula"/>)"
              R"(<manifest:file-entry manifest:full-path="Object 1/content.xml" manifest:media-type="text/xml"/></manifest:manifest>)"},
         {"content.xml",
          head +
              R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
              R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
              R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
              R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
              R"(xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.2"><office:body><office:text>)"
              R"(<text:p>Einstein wrote it as <draw:frame draw:name="Formula" text:anchor-type="as-char" svg:width="2cm" svg:height="0.5cm">)"
              R"(<draw:object xlink:href="./Object 1" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame> in 1905.</text:p>)"
              R"(</office:text></office:body></office:document-content>)"},
         {"Object 1/content.xml",
          head +
              R"(<math xmlns="http://www.w3.org/1998/Math/MathML" display="block"><semantics><mrow>)"
              R"(<mi>E</mi><mo>=</mo><mi>m</mi><mo>·</mo><msup><mi>c</mi><mn>2</mn></msup></mrow>)"
              R"(<annotation encoding="StarMath 5.0">E = m cdot c^2</annotation></semantics></math>)"}});
}

// What the word processor and the book reader make of each document, as text,
// headings and the language it declares; one profile for all of them.
struct Reading {
    std::string text;  // without its byte-order mark
    std::vector<TextHeading> headings;
    std::string language;
};

class ReadingAloud : public ::testing::Test {
  protected:
    Reading read(const std::string& document) {
        const std::string out = real_.run().File("output.txt");
        for (const std::string& file :
             {out, HeadingsPathOf(out), NotesPathOf(out), LanguagePathOf(out)})
            fs::remove(file);
        const std::string reason = ExtractText(document, out, real_.services, real_.wordRun());
        EXPECT_EQ(reason, "") << document;
        Reading reading;
        reading.text = test::ReadBytes(out);
        if (reading.text.rfind("\xEF\xBB\xBF", 0) == 0) reading.text.erase(0, 3);
        reading.headings = ReadHeadings(HeadingsPathOf(out));
        reading.language = ReadDeclaredLanguage(LanguagePathOf(out));
        return reading;
    }

    // What the speech workers are given: the text cut, cleaned and marked.
    std::string spoken(const std::string& document) {
        const std::string out = real_.run().File("output.txt");
        read(document);
        const int chunks = CutIntoChunks(out, 0, "", real_.dialogs);
        std::string said;
        for (int k = 1; k <= chunks; ++k)
            said += MarkSentences(
                test::ReadBytes(real_.run().File("output" + ChunkNumber(k) + ".txt")));
        return said;
    }

    test::TempDir dir_;
    test::RealServices real_{dir_};
};

// True when each of `parts` stands in `text`, in this order.
::testing::AssertionResult inOrder(const std::string& text, const std::vector<std::string>& parts) {
    size_t from = 0;
    for (const std::string& part : parts) {
        const size_t at = text.find(part, from);
        if (at == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << part << "\" missing after byte " << from << " of:\n"
                   << text;
        from = at + part.size();
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ReadingAloud, EachDocumentIsReadAsAReaderReadsItAloudAndNothingElse) {
    struct Case {
        const char* what;
        std::string document;
        std::vector<std::string> said;    // in this order
        std::vector<std::string> silent;  // nowhere
    };
    const std::string picture =
        R"(<w:r><w:drawing><wp:inline><wp:extent cx="300000" cy="300000"/>)"
        R"(<wp:docPr id="1" name="Picture 1" descr="A red fox jumps over a garden fence"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
        R"(<pic:nvPicPr><pic:cNvPr id="1" name="fox.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="rIdImg"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
        R"(<a:ext cx="300000" cy="300000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    const std::string textBox =
        R"(<w:r><w:pict><v:shape id="box" style="width:200pt;height:50pt" type="#_x0000_t202">)"
        R"(<v:textbox><w:txbxContent>)" +
        paragraph(run("Words inside the text box.")) +
        R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r>)";
    const std::string change = R"(w:author="Ann Editor" w:date="2024-01-01T00:00:00Z")";

    const std::string notes = dir_.file("notes.docx");
    WriteWordDocument(
        notes,
        {paragraph(run("An opening paragraph before any heading.")) +
             R"(<w:p><w:pPr><w:pStyle w:val="Heading1"/></w:pPr>)" + run("The River") + "</w:p>" +
             paragraph(
                 run("The river is long") +
                 R"(<w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteReference w:id="1"/></w:r>)" +
                 run(" and wide.")) +
             paragraph(run("The next paragraph ends the chapter") +
                       R"(<w:r><w:endnoteReference w:id="2"/></w:r>)" + run(".")) +
             paragraph(run("The very last paragraph.")),
         R"(<w:footnote w:id="1"><w:p><w:r><w:footnoteRef/></w:r>)" +
             run(" Measured in 2019 by the survey.") + "</w:p></w:footnote>",
         R"(<w:endnote w:id="2"><w:p><w:r><w:endnoteRef/></w:r>)" + run(" The end note's words.") +
             "</w:p></w:endnote>"});

    const std::string pictures = dir_.file("pictures and boxes.docx");
    WriteWordDocument(
        pictures, {paragraph(run("Look at the picture below.")) + paragraph(picture) +
                   paragraph(run("Before the box.") + textBox) + paragraph(run("After the box."))});

    const std::string changes = dir_.file("tracked changes and hidden text.docx");
    WriteWordDocument(
        changes,
        {paragraph(
             run("This is an ") + "<w:del w:id=\"10\" " + change +
             R"(><w:r><w:delText xml:space="preserve">excessively </w:delText></w:r></w:del>)" +
             "<w:ins w:id=\"11\" " + change + ">" + run("lightly ") + "</w:ins>" +
             run("modified sentence.")) +
         "<w:p><w:moveFrom w:id=\"12\" " + change + ">" + run("A sentence that moved.") +
         "</w:moveFrom></w:p>" + paragraph(run("The middle stays.")) +
         "<w:p><w:moveTo w:id=\"13\" " + change + ">" + run("A sentence that moved.") +
         "</w:moveTo></w:p>" +
         paragraph(run("Visible words") + run(" and secret hidden words", "<w:vanish/>") +
                   run(" end here."))});

    const std::string rtf =
        dir_.write("table and headings.rtf",
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\n"
                   "{\\pard Text before the first heading.\\par}\n"
                   "{\\pard\\outlinelevel0 Chapter One\\par}\n"
                   "{\\pard Visible text {\\v hidden rtf words} more text.\\par}\n"
                   "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n"
                   "\\intbl Alpha\\cell Bravo\\cell Charlie\\cell Delta\\cell\\row\n"
                   "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n"
                   "\\intbl Echo\\cell Foxtrot\\cell Golf\\cell Hotel\\cell\\row\n"
                   "{\\pard\\outlinelevel1 Section Two\\par}\n"
                   "{\\pard Body of section two.\\par}\n}\n");

    const std::string formula = dir_.file("formula.odt");
    WriteOdtWithFormula(formula);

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
    for (const Case& c : cases) {
        const Reading reading = read(c.document);
        EXPECT_TRUE(inOrder(reading.text, c.said)) << c.what;
        for (const std::string& word : c.silent)
            EXPECT_EQ(reading.text.find(word), std::string::npos) << c.what << ": " << word;
    }
    // A note's words are spoken once, the sentence moved once.
    const std::string once = read(changes).text;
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

TEST_F(ReadingAloud, TheSpeechIsGivenTheSignsAndTheNotesWordsNotTheirMarkers) {
    const std::string doc =
        dir_.write("figures.txt",
                   "Growth was 188% and 319.2%; tickets cost 8 \xE2\x82\xAC or $5 & more.\n"
                   "Add 2 + 3 = 5 at -4 \xC2\xB0"
                   "C, see \xC2\xA7 4.\n");
    const std::string said = spoken(doc);
    EXPECT_TRUE(
        inOrder(said, {"Growth was 188% and 319.2%; tickets cost 8 \xE2\x82\xAC or $5 & more.",
                       "Add 2 + 3 = 5 at \xE2\x88\x92"
                       "4 \xC2\xB0"
                       "c, see \xC2\xA7 4."}));

    const std::string notes = dir_.file("note.docx");
    WriteWordDocument(
        notes, {paragraph(run("Rivers are long") + R"(<w:r><w:footnoteReference w:id="1"/></w:r>)" +
                          run(". They flow.")),
                R"(<w:footnote w:id="1"><w:p>)" + run("Most of them.") + "</w:p></w:footnote>"});
    EXPECT_TRUE(
        inOrder(spoken(notes), {"Rivers are long. They flow.\n", "Footnote 1. Most of them.\n"}));
}

TEST_F(ReadingAloud, TheLanguageADocumentDeclaresIsKeptWithItsText) {
    const std::string german = dir_.file("kurz.docx");
    WriteWordDocument(german, {paragraph(run("Guten Tag.")), "", "", "de-DE"});
    EXPECT_EQ(read(german).language, "de-DE");
    // One that declares none says none, whatever the machine's language.
    EXPECT_EQ(read(dir_.write("plain.txt", "Hello there.\n")).language, "");
}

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
        fs::remove(LanguagePathOf(text));
        if (!c.declared.empty()) dir.write("text.txt.language", c.declared + "\n");
        const LanguageVoice voice = VoiceForLanguageOf(text, speech);
        EXPECT_EQ(voice.name, speech.VoiceDescription(speech.VoiceForLanguage(c.language)))
            << c.what;
        EXPECT_EQ(voice.note, "") << c.what;
    }
    // A file that does not hold a language tag is not taken for one.
    dir.write("text.txt", "Guten Tag.\n");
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
    for (const auto& [text, cleaned] : cases) EXPECT_EQ(CleanText(text), cleaned) << text;
}

}  // namespace
}  // namespace quillon
