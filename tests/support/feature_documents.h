/*
 * Builds the fixture files the tests read from string pieces. Office Open XML packages, an
 * OpenDocument text and ZIP archives go through libzip, an RTF file is written directly, and a
 * multi-page PDF is built through PdfOfObjects. Each Write*Document function assembles body XML
 * with the run and paragraph helpers and passes a WordParts to WriteWordDocument.
 * WriteWordDocument adds the fixed package parts and hands the whole entry list to WriteZipFile.
 * Every writer returns false when its file cannot be written and leaves any partial output where
 * it is.
 */
#pragma once

// Documents with what a reader reads aloud and what a reader leaves silent:
// notes, a picture's description, a text box, tracked changes, hidden text, an
// RTF table with outline levels, a formula; made as Word, RTF and LibreOffice
// write them, for the tests and for the measure beside the benchmarks.
#include <zip.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/pdf_writer.h"

namespace quillon::test::documents {

// A ZIP of the entries in order, the first stored (an OpenDocument's mimetype
// must be); false when it cannot be written.
inline bool WriteZipFile(const std::string& path,
                         const std::vector<std::pair<std::string, std::string>>& entries) {
    // libzip stores its error code here when the open fails; only the null check below is used.
    int error = 0;
    // ZIP_TRUNCATE empties an existing file at `path` rather than adding these entries to it.
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (zip == nullptr) return false;
    for (const auto& [name, bytes] : entries) {
        // A freep of 0 leaves the buffer owned by the caller, and libzip reads sources only when
        // the archive is closed, so every `bytes` string must outlive zip_close below.
        zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        // When zip_file_add fails the archive has not taken the source, so it is freed here and
        // the archive is abandoned without being committed.
        if (index < 0) {
            zip_source_free(source);
            zip_discard(zip);
            return false;
        }
        // Entry index 0 is stored and all later entries are deflated at level 1, so the order of
        // `entries` decides which entry goes uncompressed.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index),
                                 index == 0 ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 1);
    }
    // Entry data is read and written only at close, so a failure to write any source also shows up
    // here as false.
    return zip_close(zip) == 0;
}

// These namespace declarations are pasted into the root element of the document, styles, footnotes
// and endnotes parts, so every prefix used in those parts (w, r, wp, a, pic, v) must appear here.
inline constexpr char kWordNamespaces[] =
    R"(xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
    R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
    R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
    R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" )"
    R"(xmlns:v="urn:schemas-microsoft-com:vml")";

// A 1 x 1 PNG, the picture in the documents.
inline const std::string kSmallPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
    "\x01\x08\x06\x00\x00\x00\x1f\x15\xc4\x89\x00\x00\x00\x0d\x49\x44\x41\x54\x78\xda\x63\xfc\xcf"
    "\xc0\xf0\x1f\x00\x05\x05\x02\x00\x5f\xc8\xf1\xd2\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60"
    "\x82",
    70);

// A .docx with notes, a picture and styles, as Word writes them; `body` is the
// body's XML.
struct WordParts {
    // Paragraph XML placed inside w:body, before the empty sectPr that WriteWordDocument appends.
    std::string body;
    std::string footnotes;  // <w:footnote> elements
    std::string endnotes;
    // When empty, the styles part declares en-GB.
    std::string language;  // the document's default language, "de-DE"
    std::string styles;    // <w:style> elements; a "heading 1" style when empty
};

// Always writes eight entries, including footnotes and endnotes parts even when their own notes
// are empty and an image relationship to media/fox.png. Any body may therefore reference rIdImg,
// footnote ids or endnote ids without adding parts.
inline bool WriteWordDocument(const std::string& path, const WordParts& parts) {
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";
    const std::string ns = kWordNamespaces;
    // For kind "footnote" this yields `<w:footnotes ...><w:footnote w:type="separator"
    // w:id="-1">…</w:footnote>` followed by `own` and then `</w:footnotes>`. The separator note
    // comes before the document's own notes.
    auto notes = [&](const char* kind, const std::string& own) {
        return head + "<w:" + kind + "s " + ns + ">" + "<w:" + kind +
               R"( w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:)" + kind +
               ">" + own + "</w:" + kind + "s>";
    };
    // The language goes into the run-property defaults, so it applies to every run that sets no
    // language of its own.
    const std::string styles =
        head + "<w:styles " + ns + "><w:docDefaults><w:rPrDefault><w:rPr><w:lang w:val=\"" +
        (parts.language.empty() ? "en-GB" : parts.language) +
        "\"/></w:rPr></w:rPrDefault></w:docDefaults>" +
        (parts.styles.empty()
             ? R"(<w:style w:type="paragraph" w:styleId="Heading1"><w:name w:val="heading 1"/>)"
               R"(<w:pPr><w:outlineLvl w:val="0"/></w:pPr></w:style>)"
             : parts.styles) +
        "</w:styles>";
    // The shared prefix of the Override content types; for example, part + "styles+xml" gives the
    // styles part's type.
    const std::string part = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    // [Content_Types].xml comes first and is therefore the entry that WriteZipFile stores
    // uncompressed.
    return WriteZipFile(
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

// Words are inserted without escaping, so callers write XML entities themselves.
// xml:space="preserve" keeps edge spaces such as the one in " and wide.". For example, run("hi",
// "<w:vanish/>") gives `<w:r><w:rPr><w:vanish/></w:rPr><w:t xml:space="preserve">hi</w:t></w:r>`.
inline std::string run(const std::string& words, const std::string& properties = "") {
    return "<w:r>" + (properties.empty() ? "" : "<w:rPr>" + properties + "</w:rPr>") +
           R"(<w:t xml:space="preserve">)" + words + "</w:t></w:r>";
}
// A paragraph without properties; headings are written inline with a pStyle instead.
inline std::string paragraph(const std::string& runs) {
    return "<w:p>" + runs + "</w:p>";
}

// An OpenDocument text with a formula object, as LibreOffice writes one.
inline bool WriteOdtWithFormula(const std::string& path) {
    // Unlike the Word parts, this declaration carries no standalone attribute.
    const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>)";
    // The mimetype entry is listed first, so WriteZipFile stores it uncompressed. The formula
    // lives in the "Object 1/" folder, which the manifest lists and the frame in content.xml
    // embeds through xlink:href "./Object 1".
    return WriteZipFile(
        path,
        {{"mimetype", "application/vnd.oasis.opendocument.text"},
         {"META-INF/manifest.xml",
          head +
              R"(<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">)"
              R"(<manifest:file-entry manifest:full-path="/" manifest:media-type="application/vnd.oasis.opendocument.text"/>)"
              R"(<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>)"
              R"(<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>)"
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
         {"styles.xml",
          head +
              R"(<office:document-styles xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
              R"(office:version="1.2"><office:styles/></office:document-styles>)"},
         {"Object 1/content.xml",
          head +
              R"(<math xmlns="http://www.w3.org/1998/Math/MathML" display="block"><semantics><mrow>)"
              R"(<mi>E</mi><mo>=</mo><mi>m</mi><mo>·</mo><msup><mi>c</mi><mn>2</mn></msup></mrow>)"
              R"(<annotation encoding="StarMath 5.0">E = m cdot c^2</annotation></semantics></math>)"}});
}

// Text before the first heading, a heading, a footnote after "long", an endnote.
inline bool WriteNotesDocument(const std::string& path) {
    // The aggregate fills body, footnotes and endnotes in that order, leaving the language and
    // styles empty, so the default styles give Heading1 outline level 0. Footnote reference id 1
    // and endnote reference id 2 match the w:id values of the notes passed after the body.
    return WriteWordDocument(
        path,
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
}

// A picture with a description and a text box in a paragraph.
inline bool WritePicturesDocument(const std::string& path) {
    // The description sits in docPr's descr attribute. r:embed="rIdImg" points at the image
    // relationship that WriteWordDocument always writes.
    const std::string picture =
        R"(<w:r><w:drawing><wp:inline><wp:extent cx="300000" cy="300000"/>)"
        R"(<wp:docPr id="1" name="Picture 1" descr="A red fox jumps over a garden fence"/>)"
        R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
        R"(<pic:nvPicPr><pic:cNvPr id="1" name="fox.png"/><pic:cNvPicPr/></pic:nvPicPr>)"
        R"(<pic:blipFill><a:blip r:embed="rIdImg"/></pic:blipFill><pic:spPr><a:xfrm><a:off x="0" y="0"/>)"
        R"(<a:ext cx="300000" cy="300000"/></a:xfrm><a:prstGeom prst="rect"/></pic:spPr></pic:pic>)"
        R"(</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>)";
    // The text box is a VML shape inside w:pict, and its own paragraph is nested in txbxContent
    // within the surrounding run.
    const std::string textBox =
        R"(<w:r><w:pict><v:shape id="box" style="width:200pt;height:50pt" type="#_x0000_t202">)"
        R"(<v:textbox><w:txbxContent>)" +
        paragraph(run("Words inside the text box.")) +
        R"(</w:txbxContent></v:textbox></v:shape></w:pict></w:r>)";
    // Builds four paragraphs, with the text box run following "Before the box." inside the same
    // paragraph.
    return WriteWordDocument(
        path, {paragraph(run("Look at the picture below.")) + paragraph(picture) +
               paragraph(run("Before the box.") + textBox) + paragraph(run("After the box."))});
}

// A deletion, an insertion, a sentence moved, and hidden words.
inline bool WriteChangesDocument(const std::string& path) {
    // One set of author and timestamp attributes shared by all four revision marks.
    const std::string change = R"(w:author="Ann Editor" w:date="2024-01-01T00:00:00Z")";

    // The deleted words use w:delText inside w:del, while the insertion wraps an ordinary run. The
    // moveFrom and moveTo hold the same sentence in separate paragraphs, with "The middle stays."
    // between them. Revision ids 10 to 13 are distinct, and the vanish property hides one run.
    return WriteWordDocument(
        path,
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
}

// An RTF document: text before the first heading, outline levels, hidden text
// and a table of two rows of four cells.
inline bool WriteTableDocument(const std::string& path) {
    // RTF is plain text, so it is written directly rather than packaged.
    std::ofstream out(path, std::ios::binary);
    // \outlinelevel0 and \outlinelevel1 give heading levels, and the {\v …} group is hidden text.
    // Each \trowd declares four cell right edges (2000 to 8000 twips), and the \intbl row fills
    // them with four \cell marks before \row.
    out << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times;}}\n"
           "{\\pard Text before the first heading.\\par}\n"
           "{\\pard\\outlinelevel0 Chapter One\\par}\n"
           "{\\pard Visible text {\\v hidden rtf words} more text.\\par}\n"
           "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n"
           "\\intbl Alpha\\cell Bravo\\cell Charlie\\cell Delta\\cell\\row\n"
           "\\trowd\\cellx2000\\cellx4000\\cellx6000\\cellx8000\n"
           "\\intbl Echo\\cell Foxtrot\\cell Golf\\cell Hotel\\cell\\row\n"
           "{\\pard\\outlinelevel1 Section Two\\par}\n"
           "{\\pard Body of section two.\\par}\n}\n";
    // flush returns the stream, which converts to false if opening or any write failed.
    return static_cast<bool>(out.flush());
}

// A book's body lines, a sentence each, and a PDF of them over `pages` pages:
// its left (even) pages headed by their number and the book's title, its right
// (odd) pages by the chapter's title and their number, as printed books are.
inline std::vector<std::string> RunningHeadBodyLines(int pages) {
    std::vector<std::string> lines;
    for (int page = 1; page <= pages; ++page) {
        for (int k = 1; k <= 6; ++k)
            lines.push_back("Sentence " + std::to_string(k) + " of page " + std::to_string(page) +
                            " tells of rivers and of the towns beside them.");
    }
    return lines;
}

// objects[k] becomes PDF object k + 1. Object 1 is the catalog, 2 the page tree and 3 the font,
// and each page then adds a content stream and a page object.
inline bool WriteRunningHeadPdf(const std::string& path, int pages) {
    const std::vector<std::string> body = RunningHeadBodyLines(pages);
    // Slot 1, the page tree, stays empty until the loop has numbered every page for its Kids list.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    std::string kids;
    for (int page = 1; page <= pages; ++page) {
        const std::string number = std::to_string(page);
        // Even pages put the number before the book's title, and odd pages put the chapter's title
        // before the number.
        const std::string head = page % 2 == 0 ? number + "   FREE CULTURE" : "PIRACY   " + number;
        // The running head is set in 10 pt at y 760, and the body starts in 12 pt at y 700.
        std::string content = "BT /F1 10 Tf 72 760 Td (" + head + ") Tj ET BT /F1 12 Tf 72 700 Td";
        // Each later line moves 24 units down. The index picks this page's six lines; for example,
        // page 2 with k = 0 reads body[6]. The lines contain no parentheses, so they need no
        // escaping inside the string operands.
        for (int k = 0; k < 6; ++k)
            content += (k == 0 ? " (" : " 0 -24 Td (") +
                       body[static_cast<size_t>((page - 1) * 6 + k)] + ") Tj";
        content += " ET";
        // /Length is the byte count between "stream\n" and "\nendstream", which is exactly
        // `content`.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
        // After the push, objects.size() is the 1-based number of the stream just added. For page
        // 1 it is 4, making the page object 5.
        const size_t contents = objects.size();
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents " +
                          std::to_string(contents) +
                          " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        // For pages = 2 the Kids list becomes "5 0 R 7 0 R ".
        kids += std::to_string(objects.size()) + " 0 R ";
    }
    // The page tree is filled in only now, once every page number is known.
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    std::ofstream out(path, std::ios::binary);
    // PdfOfObjects numbers the objects from 1 and adds the cross-reference table and the trailer.
    out << PdfOfObjects(objects);
    return static_cast<bool>(out.flush());
}

// Signs a listener hears as words, in a paragraph.
inline bool WriteSignsDocument(const std::string& path) {
    // The ampersand is written as &amp; because run inserts words unescaped. The two paragraphs
    // mix ASCII signs with non-ASCII ones written as universal character names.
    return WriteWordDocument(
        path,
        {paragraph(run("Growth was 188% and 319.2%; tickets cost 8 \u20ac or $5 &amp; more.")) +
         paragraph(run("Add 2 + 3 = 5 at \u22124 \u00b0C, see \u00a7 4, or pay \u00a33."))});
}

}  // namespace quillon::test::documents
