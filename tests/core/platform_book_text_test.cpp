/*
 * Unit tests of the in-process book readers: EpubText, PdfText, MarkdownFileText and OdtText each
 * return a BookText whose text has one paragraph per newline-ended line, whose headings point at
 * the line that carries each title, and whose notes, metadata and language describe the book. A
 * reader that cannot read a book throws a Failure whose one-line reason these tests compare;
 * failureOf turns that into a string. EPUBs are assembled from fixture helpers (MakeEpub, Package,
 * Item, Itemref) and PDFs from raw objects, while the lower-level PDF steps (JoinWrappedLines,
 * WithoutRunningLines, PdfParagraphs) and MatchHeadings are fed made-up lines built with `at`.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "book_fixtures.h"
#include "books/book_text.h"
#include "books/markdown.h"
#include "books/text_helpers.h"
#include "core/failure.h"
#include "core/text.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;
using test::BookFixture;
using test::Item;
using test::Itemref;
using test::MakeEpub;
using test::Package;
using test::Xhtml;

// Drops one trailing empty piece, so the newline that ends the last line adds no line of its own
// and line indexes match heading.line.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines = SplitAt(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// The three chapters' headings, each on the line that is its title.
void expectChapterHeadings(const BookText& book) {
    // Line indexes are positions in this list, which is why the final newline must not count as a
    // line.
    const std::vector<std::string> lines = linesOf(book.text);
    std::vector<std::string> titles;
    for (const TextHeading& heading : book.headings) {
        titles.push_back(heading.title);
        // Checks the range before indexing, so a bad heading line fails the assertion instead of
        // reading outside the vector. ASSERT returns only from this helper.
        ASSERT_GE(heading.line, 0);
        ASSERT_LT(heading.line, static_cast<int>(lines.size()));
        EXPECT_EQ(lines[heading.line], heading.title);
    }
    // The order is checked too: the headings must come in the book's order.
    EXPECT_EQ(titles, (std::vector<std::string>{"Chapter One", "Chapter Two", "Chapter Three"}));
}

// Each heading as its line and title, to compare with a whole list at once.
using Placed = std::vector<std::pair<int, std::string>>;
// Pairs of (line, title), so a whole heading list can be compared with one EXPECT_EQ and printed
// readably when it differs.
Placed placed(const std::vector<TextHeading>& headings) {
    Placed list;
    for (const TextHeading& heading : headings) list.emplace_back(heading.line, heading.title);
    return list;
}

// Returns the Failure's message, or "(no failure)" when the call returns normally. Any other
// exception passes through and fails the test.
std::string failureOf(const std::function<void()>& read) {
    try {
        read();
    } catch (const Failure& failure) {
        return failure.what();
    }
    return "(no failure)";
}

TEST(BookText, ReadsTheWordProcessorsEpubInSpineOrderWithItsChaptersAsHeadings) {
    // The fixture book is an EPUB written by LibreOffice, read in its spine order.
    const BookText book = EpubText(BookFixture("book.epub"));
    // The whole text: the chapters in order, a line a paragraph, nothing of the
    // head, the title or the table of contents.
    EXPECT_EQ(book.text, test::JoinedLines(test::BookLines()));
    // LibreOffice marks no h1 in its EPUB: these come from its table of contents.
    expectChapterHeadings(book);
}

TEST(BookText, NeverReadsTheTableOfContentsEvenWhenTheSpineListsIt) {
    test::TempDir dir;
    // Rewrites the fixture's archive in memory, which requires mimetype to be its first entry.
    auto entries = test::ReadZip(BookFixture("book.epub"));
    ASSERT_EQ(entries.front().first, "mimetype");
    bool edited = false;
    for (auto& [name, bytes] : entries) {
        const auto spine = bytes.find("<itemref ");
        // Edits only a package file (a name ending in .opf) that has at least one itemref. The two
        // new itemrefs go in front of the first one, so the contents would be read first if they
        // were read at all.
        if (name.size() > 4 && name.substr(name.size() - 4) == ".opf" &&
            spine != std::string::npos) {
            bytes.insert(spine, "<itemref idref=\"toc.xhtml\"/><itemref idref=\"toc.ncx\"/>");
            edited = true;
        }
    }
    // Guards against a fixture with no matching package, where the test would pass without testing
    // anything.
    ASSERT_TRUE(edited);
    const std::string epub = dir.file("listed.epub");
    test::WriteZip(epub, entries);
    const BookText book = EpubText(epub);
    EXPECT_EQ(book.text, test::JoinedLines(test::BookLines()));
    expectChapterHeadings(book);
}

// A one-part EPUB with the body given.
BookText epubOf(const test::TempDir& dir, const std::string& body) {
    // Builds a package whose manifest holds one item, "one", pointing at one.xhtml, with a spine
    // of that item alone, and stores the part under OPS/.
    const std::string epub =
        MakeEpub(dir, "one.epub", Package(Item("one", "one.xhtml"), Itemref("one")),
                 {{"OPS/one.xhtml", Xhtml(body)}});
    return EpubText(epub);
}

TEST(BookText, ReadsTheWordsOfEachXhtmlBlockOnALineOfItsOwnAndNothingElse) {
    test::TempDir dir;
    // Each pair is an XHTML body and its exact text. Runs of whitespace collapse, br and block
    // ends start lines, script and style vanish, and entities and soft hyphens resolve. An image
    // alt becomes its own "Picture:" line unless it is empty or only the file name. Page-break
    // spans and ruby annotations drop out. Ordered lists follow type, start, value, reversed and
    // list-style, and a number already written is not added again. Each SVG text element is a line
    // while its title is dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<p>One  two\n   three</p><div>Four<p>five</p>six</div>",
         "One two three\nFour\nfive\nsix\n"},
        {"<p>Line one<br/>line two</p>", "Line one\nline two\n"},
        {"<pre>x = 1\n   y  = 2\n</pre>", "x = 1\ny = 2\n"},
        {"<script>var spoken = false;</script><p>Shown</p><style>p {}</style>", "Shown\n"},
        {"<p>Caf&eacute;&nbsp;au&nbsp;lait &mdash; &amp; more&hellip; &#x263A;</p>",
         "Caf\u00e9 au lait \u2014 & more\u2026 \u263a\n"},
        // A picture's description is read where it stands; a decorative one has none.
        {"<p>A picture: <img src=\"cat.png\" alt=\"a cat\"/> and more</p>",
         "A picture:\nPicture: a cat\nand more\n"},
        {"<p>A rule <img src=\"rule.png\" alt=\"\"/>here</p>", "A rule here\n"},
        {"<ul><li>first</li><li>second</li></ul><table><tr><td>a</td><th>b</th></tr></table>"
         "<dl><dt>term</dt><dd>meaning</dd></dl><blockquote>quoted</blockquote>",
         "first\nsecond\na\nb\nterm\nmeaning\nquoted\n"},
        {"<p>The page <span epub:type=\"pagebreak\" title=\"12\">12</span>turns</p>",
         "The page turns\n"},
        {"<p>soft&#173;ly</p><p><ruby>\u6f22<rt>kan</rt></ruby>\u5b57</p>",
         "softly\n\u6f22\u5b57\n"},
        {"<p> </p><div><span>  </span></div>", ""},
        // A description that only names the picture's file says nothing.
        {"<p>The cover <img src=\"cover.jpg\" alt=\"cover.jpg\"/>is blue</p>",
         "The cover is blue\n"},
        // Ordered lists are read with their numbers and letters, as shown.
        {"<p>Answer:</p><ol type=\"A\"><li>Red</li><li><p>Blue</p></li></ol>"
         "<ol start=\"3\"><li>third</li><li value=\"7\">seventh<ol style=\"list-style-type: "
         "lower-roman\"><li>inner</li></ol></li></ol><ul><li>dot</li></ul>",
         "Answer:\nA. Red\nB. Blue\n3. third\n7. seventh\ni. inner\ndot\n"},
        {"<ol><li>1. Written out</li><li><b>2)</b> by the book</li></ol>"
         "<ol reversed=\"reversed\" start=\"2\"><li>two</li><li>one</li></ol>"
         "<ol style=\"list-style: none\"><li>plain</li></ol>",
         "1. Written out\n2) by the book\n2. two\n1. one\nplain\n"},
        // A drawing's lines of text stay lines.
        {"<p>See:</p><svg xmlns=\"http://www.w3.org/2000/svg\"><title>no</title>"
         "<text x=\"0\" y=\"10\">Top line</text><text x=\"0\" y=\"30\"><tspan x=\"0\" "
         "y=\"30\">Second</tspan><tspan x=\"0\" y=\"50\">third</tspan></text></svg>",
         "See:\nTop line\nSecond\nthird\n"},
    };
    for (const auto& [body, text] : cases) {
        const BookText book = epubOf(dir, body);
        EXPECT_EQ(book.text, text) << body;
        // None of these bodies has an h1 to h6 and a one-part package has no contents list, so no
        // heading may appear.
        EXPECT_TRUE(book.headings.empty()) << body;
    }
}

TEST(BookText, ReadsAPageTheSpineHoldsAsSvgALineOfTextALine) {
    test::TempDir dir;
    // An SVG page's title, desc and image say nothing. Only its text elements are read, one line
    // each.
    const std::string page =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 600 800\">"
        "<title>Page 2</title><desc>A drawn page</desc><image href=\"page2.png\"/>"
        "<text x=\"40\" y=\"100\">The fox ran</text>"
        "<text x=\"40\" y=\"130\">into the wood.</text></svg>\n";
    // The middle spine entry is the SVG page, given its own media type, and it is read between the
    // two XHTML parts in spine order.
    const std::string epub =
        MakeEpub(dir, "drawn.epub",
                 Package(Item("one", "one.xhtml") +
                             "<item id=\"two\" href=\"page2.svg\" media-type=\"image/svg+xml\"/>" +
                             Item("three", "three.xhtml"),
                         Itemref("one") + Itemref("two") + Itemref("three")),
                 {{"OPS/one.xhtml", Xhtml("<p>Before the pictures.</p>")},
                  {"OPS/page2.svg", page},
                  {"OPS/three.xhtml", Xhtml("<p>After them.</p>")}});
    EXPECT_EQ(EpubText(epub).text,
              "Before the pictures.\nThe fox ran\ninto the wood.\nAfter them.\n");
}

TEST(BookText, IntroducesNotesAndPicturesInTheBooksLanguage) {
    // Language tags map to the word used for "Picture": a region suffix is ignored, "iw" is read
    // as "he", an underscore works as a separator, and an unknown tag falls back to English.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"en-GB", "Picture"},
        {"de", "Bild"},
        {"ja", "\u753B\u50CF"},
        {"ar", "\u0635\u0648\u0631\u0629"},
        {"he-IL", "\u05EA\u05DE\u05D5\u05E0\u05D4"},
        {"iw", "\u05EA\u05DE\u05D5\u05E0\u05D4"},
        {"zh_CN", "\u56FE\u7247"},
        {"xx", "Picture"}};
    for (const auto& [language, picture] : cases)
        EXPECT_EQ(Utf8(IntroductionsFor(Qstr(language)).picture), picture) << language;
}

TEST(BookText, MakesEachH1ToH6OneLineAndAHeadingAcrossParts) {
    test::TempDir dir;
    // The nav document is in the manifest but not in the spine, and the parts mark their own
    // headings, so its entry "Not a heading" is not read and makes no heading.
    const std::string nav = Xhtml(
        "<nav epub:type=\"toc\"><ol><li><a href=\"one.xhtml\">Not a heading</a></li></ol></nav>");
    const std::string epub = MakeEpub(
        dir, "headings.epub",
        Package(Item("one", "one.xhtml") + Item("two", "two.xhtml") +
                    Item("nav", "nav.xhtml", " properties=\"nav\""),
                Itemref("one") + Itemref("two")),
        {{"OPS/one.xhtml", Xhtml("<h1>Part <em>One</em></h1><p>Text.</p>")},
         {"OPS/two.xhtml", Xhtml("<section><h2>A<br/>Chapter</h2><p>More.</p><h6><span>Small</span>"
                                 "<div>print</div></h6></section>")},
         {"OPS/nav.xhtml", nav}});
    const BookText book = EpubText(epub);
    EXPECT_EQ(book.text, "Part One\nText.\nA Chapter\nMore.\nSmall print\n");
    EXPECT_EQ(placed(book.headings),
              (Placed{{0, "Part One"}, {2, "A Chapter"}, {4, "Small print"}}));
}

TEST(BookText, FindsPartsRelativeToThePackageWithTheirNamesPercentDecoded) {
    test::TempDir dir;
    // Hrefs resolve against the package's folder, OPS. "Chapter%20One" decodes to a space,
    // "./Text/../Text/" normalises to "Text/", and the "#top" fragment is dropped to find the
    // part.
    const std::string epub = MakeEpub(
        dir, "names.epub",
        Package(Item("a", "Text/Chapter%20One.xhtml") + Item("b", "./Text/../Text/two.xhtml#top"),
                Itemref("a") + Itemref("b")),
        {{"OPS/Text/Chapter One.xhtml", Xhtml("<p>First</p>")},
         {"OPS/Text/two.xhtml", Xhtml("<p>Second</p>")}});
    EXPECT_EQ(EpubText(epub).text, "First\nSecond\n");
}

TEST(BookText, TakesHeadingsFromAnNcxAtTheLinesItsLinksLeadTo) {
    test::TempDir dir;
    // n2 is nested inside n1 and its label has extra spaces; n4 links outside the book and must
    // make no heading.
    const std::string ncx =
        "<?xml version=\"1.0\"?><ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" "
        "version=\"2005-1\"><navMap>"
        "<navPoint id=\"n1\"><navLabel><text>Opening</text></navLabel>"
        "<content src=\"Text/one.xhtml\"/>"
        "<navPoint id=\"n2\"><navLabel><text> The   Middle </text></navLabel>"
        "<content src=\"Text/one.xhtml#middle\"/></navPoint></navPoint>"
        "<navPoint id=\"n3\"><navLabel><text>Closing</text></navLabel>"
        "<content src=\"Text/two.xhtml\"/></navPoint>"
        "<navPoint id=\"n4\"><navLabel><text>Elsewhere</text></navLabel>"
        "<content src=\"http://example.com/\"/></navPoint>"
        "</navMap></ncx>";
    const std::string epub = MakeEpub(
        dir, "epub2.epub",
        Package(Item("one", "Text/one.xhtml") + Item("two", "Text/two.xhtml") +
                    "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
                Itemref("one") + Itemref("two"), " toc=\"ncx\""),
        {{"OPS/Text/one.xhtml", Xhtml("<p>It begins.</p><p>It goes on.</p><p id=\"middle\">Half "
                                      "way.</p>")},
         {"OPS/Text/two.xhtml", Xhtml("<p>It ends.</p>")},
         {"OPS/toc.ncx", ncx}});
    const BookText book = EpubText(epub);
    EXPECT_EQ(placed(book.headings), (Placed{{0, "Opening"}, {2, "The Middle"}, {3, "Closing"}}));

    // A book that marks fewer headings than its contents list takes the list's;
    // it declares its language in its package.
    std::string package =
        Package(Item("one", "Text/one.xhtml") + Item("two", "Text/two.xhtml") +
                    "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>",
                Itemref("one") + Itemref("two"), " toc=\"ncx\"");
    package.replace(package.find("</metadata>"), 0, "<dc:language>de-AT</dc:language>");
    const std::string marked = MakeEpub(
        dir, "marked.epub", package,
        {{"OPS/Text/one.xhtml", Xhtml("<h1>Opening</h1><p>It goes on.</p><p id=\"middle\">Half "
                                      "way.</p>")},
         {"OPS/Text/two.xhtml", Xhtml("<p>It ends.</p>")},
         {"OPS/toc.ncx", ncx}});
    const BookText listed = EpubText(marked);
    EXPECT_EQ(placed(listed.headings), (Placed{{0, "Opening"}, {2, "The Middle"}, {3, "Closing"}}));
    // The language comes from the package as written, region included.
    EXPECT_EQ(listed.language, "de-AT");
}

TEST(BookText, ReadsAPartTheSpineListsAgainOnceAndSaysSo) {
    test::TempDir dir;
    // A few kilobytes of spine that would be hours of speech read as listed.
    std::string spine = Itemref("one");
    // 1 + 5000 * 2 + 1 = 10002 itemrefs. "again" names one.xhtml through "./", so every entry
    // after the first "one" and before "two" repeats a part: 10000 repeats, the number the note
    // gives.
    for (int k = 0; k < 5000; ++k) spine += Itemref("one") + Itemref("again");
    spine += Itemref("two");
    const std::string epub = MakeEpub(
        dir, "looped.epub",
        Package(Item("one", "one.xhtml") + Item("again", "./one.xhtml") + Item("two", "two.xhtml"),
                spine),
        {{"OPS/one.xhtml", Xhtml("<h1>The Loop</h1><p>Round and round.</p>")},
         {"OPS/two.xhtml", Xhtml("<h1>The End</h1><p>Out at last.</p>")}});
    const BookText book = EpubText(epub);
    // Each distinct part is read once, in the order of its first listing.
    EXPECT_EQ(book.text, "The Loop\nRound and round.\nThe End\nOut at last.\n");
    EXPECT_EQ(placed(book.headings), (Placed{{0, "The Loop"}, {2, "The End"}}));
    EXPECT_EQ(book.notes, std::vector<std::string>{
                              "its spine lists 10000 parts again; each part was read once"});
}

TEST(BookText, FailsABrokenEpubWithAReasonThatNamesWhatIsBroken) {
    test::TempDir dir;
    const std::string one = Xhtml("<p>Words.</p>");
    const std::string manifest = Item("one", "one.xhtml");
    struct Case {
        std::string name;
        std::function<std::string()> make;
        // A reason ending in "..." is matched by its start only; the loop strips the dots.
        std::string reason;  // ends with "..." when only its start is known
    };
    const std::vector<Case> cases = {
        {"not a zip", [&] { return dir.write("text.epub", "Just some words.\n"); },
         "the EPUB is not a ZIP archive"},
        {"no file", [&] { return dir.file("missing.epub"); },
         "the EPUB cannot be opened: No such file or directory"},
        {"no container",
         [&] {
             const std::string path = dir.file("bare.epub");
             test::WriteZip(path, {{"mimetype", "application/epub+zip"}, {"OPS/one.xhtml", one}});
             return path;
         },
         "the EPUB has no package (META-INF/container.xml)"},
        {"no rootfile",
         [&] {
             const std::string path = dir.file("rootless.epub");
             test::WriteZip(path,
                            {{"mimetype", "application/epub+zip"},
                             {"META-INF/container.xml", "<container><rootfiles/></container>"}});
             return path;
         },
         "the EPUB's META-INF/container.xml names no package"},
        {"no package",
         [&] {
             const std::string path = dir.file("packageless.epub");
             test::WriteZip(path, {{"mimetype", "application/epub+zip"},
                                   {"META-INF/container.xml", test::Container("OPS/package.opf")}});
             return path;
         },
         "the EPUB's package \"OPS/package.opf\" cannot be read: the book does not hold it"},
        {"unknown idref",
         [&] {
             return MakeEpub(dir, "idref.epub",
                             Package(manifest, Itemref("one") + Itemref("chapter2")),
                             {{"OPS/one.xhtml", one}});
         },
         "the EPUB's spine names \"chapter2\", which its package does not hold"},
        {"missing part",
         [&] {
             return MakeEpub(
                 dir, "part.epub",
                 Package(manifest + Item("two", "Text/ch2.xhtml"), Itemref("one") + Itemref("two")),
                 {{"OPS/one.xhtml", one}});
         },
         "the EPUB's part \"OPS/Text/ch2.xhtml\" cannot be read: the book does not hold it"},
        {"broken part",
         [&] {
             // The rest of the reason is the XML parser's own message, so only its start is fixed.
             return MakeEpub(dir, "broken.epub", Package(manifest, Itemref("one")),
                             {{"OPS/one.xhtml", Xhtml("<p>Unclosed</div>")}});
         },
         "the EPUB's part \"OPS/one.xhtml\" cannot be read: ..."},
        {"part outside",
         [&] {
             // The href climbs two folders above OPS and so leaves the archive's root. It is
             // refused by its name even though secret.xhtml is stored there.
             return MakeEpub(dir, "outside.epub",
                             Package(Item("one", "../../secret.xhtml"), Itemref("one")),
                             {{"secret.xhtml", one}});
         },
         "the EPUB's part \"../../secret.xhtml\" cannot be read: its name leads out of the book"},
        {"bomb",
         [&] {
             // kMaxZipEntryBytes spaces plus the surrounding markup unpack to more than that
             // limit.
             const std::string big = Xhtml("<p>" + std::string(kMaxZipEntryBytes, ' ') + "</p>");
             return MakeEpub(dir, "bomb.epub", Package(manifest, Itemref("one")),
                             {{"OPS/one.xhtml", big}});
         },
         "the EPUB's part \"OPS/one.xhtml\" cannot be read: it unpacks to more than 64 MB"},
        {"encrypted",
         [&] {
             // The part's bytes are not XML, yet the reason is DRM: encryption.xml lists this part
             // as encrypted, and that is reported before any attempt to parse it.
             return MakeEpub(
                 dir, "drm.epub", Package(manifest, Itemref("one")),
                 {{"OPS/one.xhtml", "\x93\x11 not XML"},
                  {"META-INF/encryption.xml",
                   "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                   "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:EncryptedData>"
                   "<enc:CipherData><enc:CipherReference URI=\"OPS/one.xhtml\"/></enc:CipherData>"
                   "</enc:EncryptedData></encryption>"}});
         },
         "the EPUB is protected by DRM (its text is encrypted)"},
    };
    for (const Case& c : cases) {
        const std::string reason = failureOf([&] { EpubText(c.make()); });
        // For a prefix case, the reason must begin with the given start and carry some text after
        // it.
        const bool prefix = c.reason.size() > 3 && c.reason.substr(c.reason.size() - 3) == "...";
        if (prefix) {
            const std::string start = c.reason.substr(0, c.reason.size() - 3);
            EXPECT_EQ(reason.substr(0, start.size()), start) << c.name;
            EXPECT_GT(reason.size(), start.size()) << c.name;
        } else {
            EXPECT_EQ(reason, c.reason) << c.name;
        }
        // Every reason stays on one line, as the reader program's last line of standard error
        // depends on.
        EXPECT_EQ(reason.find('\n'), std::string::npos) << c.name;
    }
}

TEST(PdfText, ReadsTheWordProcessorsPdfInParagraphsWithItsOutlineAsHeadings) {
    const BookText book = PdfText(BookFixture("book.pdf"));
    EXPECT_EQ(book.text, test::JoinedLines(test::BookLines()));
    expectChapterHeadings(book);
}

TEST(PdfText, ReadsTwoColumnsOneAfterTheOtherAParagraphALine) {
    // Two columns on a page are read whole, left column first, one paragraph per line; a file with
    // no outline gets no headings.
    const BookText book = PdfText(BookFixture("columns.pdf"));
    EXPECT_EQ(book.text, test::JoinedLines(test::ColumnParagraphs()));
    EXPECT_TRUE(book.headings.empty());
}

TEST(PdfText, DropsTheRunningHeaderAndPageNumbersAndJoinsAParagraphAcrossPages) {
    const std::string pdf = BookFixture("running.pdf");
    // The header and the numbers are there: on every page, at least three.
    QProcess pdftotext;
    // The pdftotext program shows the raw page text. It ends each page with a form feed, so
    // counting '\f' counts pages.
    pdftotext.start("pdftotext", {QString::fromStdString(pdf), "-"});
    pdftotext.waitForFinished(-1);
    const std::string raw = pdftotext.readAllStandardOutput().toStdString();
    const auto pages = std::count(raw.begin(), raw.end(), '\f');
    ASSERT_GE(pages, 3);
    size_t headers = 0;
    // Searching again from at + 1 counts every occurrence of "My Book", one per page.
    for (auto at = raw.find("My Book"); at != std::string::npos; at = raw.find("My Book", at + 1))
        ++headers;
    EXPECT_EQ(headers, static_cast<size_t>(pages));
    // Once the reader strips those lines, a paragraph broken across pages reads as one line.
    EXPECT_EQ(PdfText(pdf).text, test::JoinedLines(test::RunningParagraphs()));
}

TEST(PdfText, AnOutlineTooDeepMakesChaptersOfItsTopLevelsAndSaysSo) {
    test::TempDir dir;
    // Short lines that end sentences, under a wide one: a paragraph each.
    const std::vector<std::string> lines = {
        "Preface.",
        "Part One.",
        "The first words.",
        "Part Two.",
        "The second words.",
        "Part Three.",
        "The last words of the book, set right across the width of its page."};
    const std::vector<std::string> titles = {"Part One.", "Part Two.", "Part Three."};
    struct Case {
        int depth;
        std::vector<std::string> notes;
    };
    // The entries "Deeper 4" and on name no heading.
    const std::string unmatched =
        "61 of its 64 outline entries found no heading in its text and made no chapter";
    const std::string tooDeep =
        "its outline is more than 64 levels deep; the entries below that made no chapters";
    // Depth 3 gives 3 outline entries, all matched. Depth 64 gives 64 entries of which 61 match
    // nothing. Depths 65 and 5000 are cut to the top 64 levels, adding the too-deep note, while
    // the unmatched count stays 61 of 64.
    const Case cases[] = {
        {3, {}},
        {64, {unmatched}},
        {65, {tooDeep, unmatched}},
        {5000, {tooDeep, unmatched}},
    };
    for (const Case& c : cases) {
        const std::string pdf = dir.write("deep" + std::to_string(c.depth) + ".pdf",
                                          test::OutlinedPdf(lines, titles, c.depth));
        const BookText book = PdfText(pdf);
        EXPECT_EQ(book.text,
                  "Preface.\nPart One.\nThe first words.\nPart Two.\nThe second words.\n"
                  "Part Three.\nThe last words of the book, set right across the width of its "
                  "page.\n")
            << c.depth;
        EXPECT_EQ(placed(book.headings),
                  (Placed{{1, "Part One."}, {3, "Part Two."}, {5, "Part Three."}}))
            << c.depth;
        EXPECT_EQ(book.notes, c.notes) << c.depth;
    }
}

TEST(PdfText, ReadsRightToLeftLinesInTheOrderTheyAreWritten) {
    const BookText book = PdfText(BookFixture("rtl.pdf"));
    EXPECT_EQ(book.text, test::JoinedLines(test::RightToLeftParagraphs()));
}

TEST(PdfText, KeepsTheWordsOfSeparateCellsApart) {
    test::TempDir dir;
    // A row of cells, a text object each and of two sizes, as forms have
    // them: Poppler gives each word without a space after it.
    std::string content;
    const std::vector<std::tuple<int, int, std::string>> cells = {
        {72, 12, "Colours:"}, {140, 9, "background"}, {300, 12, "foreground"}, {500, 9, "border."}};
    // Each cell is its own BT/ET text object, for example "BT /F1 9 Tf 140 700 Td (background) Tj
    // ET", at x 72, 140, 300 and 500.
    for (const auto& [x, size, word] : cells)
        content += "BT /F1 " + std::to_string(size) + " Tf " + std::to_string(x) + " 700 Td (" +
                   word + ") Tj ET ";
    // The references assume the objects are numbered from 1 in list order: catalog 1, pages 2,
    // page 3, content 4, font 5. /Length is the content's byte count.
    const std::string pdf = dir.write(
        "cells.pdf",
        test::PdfOfObjects({"<< /Type /Catalog /Pages 2 0 R >>",
                            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                            "/Resources << /Font << /F1 5 0 R >> >> >>",
                            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                                content + "\nendstream",
                            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"}));
    // The words of separate cells are joined with a space, not run together.
    EXPECT_EQ(PdfText(pdf).text, "Colours: background foreground border.\n");
}

TEST(PdfText, MatchesOutlineTitlesAsAPersonWouldAndSaysHowManyFoundNoHeading) {
    test::TempDir dir;
    // An empty line is a gap: a paragraph each, the last of two lines.
    const std::vector<std::string> lines = {"Before the first chapter.",
                                            "",
                                            "CHAPTER ONE: Creators",
                                            "",
                                            "The first words.",
                                            "",
                                            "330 NOTES",
                                            "",
                                            "The notes themselves, set right across the page",
                                            "and over a second line."};
    const std::string pdf = dir.write(
        "outlined.pdf", test::OutlinedPdf(lines, {"Chapter 1: Creators", "Notes", "Index"}, 3));
    const BookText book = PdfText(pdf);
    // "Chapter 1" matches "CHAPTER ONE" despite the case and the number word. "Notes" matches past
    // the leading page number, yet keeps the outline's own title. "Index" finds nothing, which the
    // note counts.
    EXPECT_EQ(placed(book.headings), (Placed{{1, "CHAPTER ONE: Creators"}, {3, "Notes"}}));
    EXPECT_EQ(book.notes, (std::vector<std::string>{
                              "1 of its 3 outline entries found no heading in its text and made "
                              "no chapter"}));
}

TEST(PdfText, FailsAPdfOfPageImagesOrWithAPasswordOrThatIsNoPdf) {
    test::TempDir dir;
    // Each pair is a path and the exact reason PdfText must fail with.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {BookFixture("images.pdf"), "no speakable text (the PDF holds only page images)"},
        {[&] {
             // Four pages that say nothing but their running head and number.
             std::vector<std::string> objects = {
                 "<< /Type /Catalog /Pages 2 0 R >>",
                 "<< /Type /Pages /Kids [5 0 R 6 0 R 7 0 R 8 0 R] /Count 4 >>",
                 "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
                 "<< /Length 45 >>\nstream\nBT /F1 10 Tf 72 760 Td (A Running Head) Tj "
                 "ET\nendstream"};
             // All four pages share content stream 4, whose 45 bytes draw only "A Running Head",
             // so every word repeats on every page and none counts as speakable.
             for (int page = 0; page < 4; ++page)
                 objects.push_back(
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                     "/Resources << /Font << /F1 3 0 R >> >> >>");
             return dir.write("heads.pdf", test::PdfOfObjects(objects));
         }(),
         "no speakable text (the PDF's only words repeat on its pages, as running heads and page "
         "numbers do)"},
        {BookFixture("secret.pdf"), "the PDF is protected by a password"},
        {dir.write("words.pdf", "Only words, no PDF at all.\n"), "the PDF cannot be read"},
        {dir.write("cut.pdf", "%PDF-1.7\n1 0 obj\n<<"), "the PDF cannot be read"},
        {dir.file("missing.pdf"), "the PDF cannot be opened: No such file or directory"},
        {dir.str(), "the PDF cannot be opened: it is not a file"},
    };
    for (const auto& [pdf, reason] : cases)
        EXPECT_EQ(failureOf([&] { PdfText(pdf); }), reason) << pdf;
}

TEST(BookMetadata, APdfsInfoAndAMarkdownFilesFirstHeadingNameTheBook) {
    test::TempDir dir;
    const std::string content = "BT /F1 12 Tf 72 700 Td (Words of the only page.) Tj ET";
    // The sixth object is an info dictionary. Its Title holds a double space, and its Author uses
    // backslash-escaped parentheses, which are PDF literal-string escapes.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
        "/Resources << /Font << /F1 3 0 R >> >> >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Title (A Field Guide to  Rivers) /Author (C. D. Map\\(p\\)er) >>"};
    const BookText pdf = PdfText(dir.write("guide.pdf", test::PdfOfObjects(objects, 6)));
    // The double space in the title collapses to one.
    EXPECT_EQ(pdf.metadata.title, "A Field Guide to Rivers");
    // The escaped parentheses come out as plain parentheses.
    EXPECT_EQ(pdf.metadata.author, "C. D. Map(p)er");

    // A Markdown file's title is its first heading even when text comes before it; it has no
    // author, so the author stays empty.
    const BookText md = MarkdownFileText(
        dir.write("notes.md", "Some words first.\n\n# The First Heading\n\nText.\n"));
    EXPECT_EQ(md.metadata.title, "The First Heading");
    EXPECT_EQ(md.metadata.author, "");
}

TEST(PdfLines, JoinAHyphenatedWordAndKeepAHyphenThatBelongsToIt) {
    struct Case {
        const char* line;
        const char* next;
        const char* joined;
    };
    // Each case gives a line, the next line, and how they join. A hyphen before a lowercase letter
    // is a break and goes. Before a capital, as in Anglo-Saxon, or a digit, as in COVID-19, it
    // stays with no space. A spaced hyphen, or one after digits, keeps a space. A soft hyphen
    // vanishes and an em dash joins closely. An empty first line yields the next line alone.
    const std::vector<Case> cases = {
        {"an exam-", "ple of it", "an example of it"},
        {"the \u00e9l\u00e9-", "ment", "the \u00e9l\u00e9ment"},
        {"the Anglo-", "Saxon kings", "the Anglo-Saxon kings"},
        {"COVID-", "19 cases", "COVID-19 cases"},
        {"wait -", "what", "wait - what"},
        {"page 12-", "14", "page 12- 14"},
        {"soft\u00ad", "ly", "softly"},
        {"a break\u2014", "and on", "a break\u2014and on"},
        {"plain end", "next line", "plain end next line"},
        {"", "first", "first"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinWrappedLines(c.line, c.next), c.joined) << c.line;
}

// A line of made-up page, 12 points high from `top`.
PdfLine at(double top, const std::string& text, double left = 72, double right = 520,
           double height = 12) {
    // A PdfLine is {left, top, right, bottom, text}. The defaults span the text width, 72 to 520,
    // with a height of 12.
    return {left, top, right, top + height, text};
}

// Flattens the pages into their line texts in page order, to compare what was kept.
std::vector<std::string> textsOf(const std::vector<PdfPage>& pages) {
    std::vector<std::string> texts;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page) texts.push_back(line.text);
    }
    return texts;
}

TEST(PdfLines, DropRunningHeadersFootersAndPageNumbersButNoLineOfTheBody) {
    struct Case {
        const char* name;
        std::vector<PdfPage> pages;
        std::vector<std::string> kept;
    };
    // Each page's own first and last lines, which differ in more than digits.
    const std::vector<std::string> names = {"",      "Alder", "Birch", "Cedar",
                                            "Hazel", "Maple", "Rowan", "Spruce"};
    // Three body lines per page, 14 points apart. The first and last differ by tree name, and the
    // middle one repeats on every page but sits amid the body. names[0] is unused because pages
    // count from 1.
    auto body = [&](int page) {
        return std::vector<PdfLine>{at(100, names[page] + " begins"),
                                    at(114, "Same words on every page"),
                                    at(128, names[page] + " ends")};
    };
    // Each page is its body followed by its edge lines, so the lines' positions on the page, not
    // their order in the list, mark them as heads or feet.
    auto pages = [&](int count, const std::function<std::vector<PdfLine>(int)>& edges) {
        std::vector<PdfPage> made;
        for (int k = 1; k <= count; ++k) {
            PdfPage page = body(k);
            for (const PdfLine& line : edges(k)) page.push_back(line);
            made.push_back(page);
        }
        return made;
    };
    // What must survive: every page's three body lines, in page order.
    auto bodies = [&](int count) {
        std::vector<std::string> kept;
        for (int k = 1; k <= count; ++k)
            kept.insert(kept.end(),
                        {names[k] + " begins", "Same words on every page", names[k] + " ends"});
        return kept;
    };
    const char* roman[] = {"i", "ii", "iii", "iv"};
    const std::vector<Case> cases = {
        {"a header and numbers",
         pages(4,
               [](int k) {
                   return std::vector<PdfLine>{at(40, "My Book"),
                                               at(800, std::to_string(k), 290, 300)};
               }),
         bodies(4)},
        {"roman and decorated numbers",
         pages(4,
               [&](int k) {
                   return std::vector<PdfLine>{at(40, roman[k - 1]),
                                               at(800, "- " + std::to_string(k) + " -", 280, 310)};
               }),
         bodies(4)},
        {"a header with the number in it",
         pages(4,
               [](int k) {
                   return std::vector<PdfLine>{
                       at(40, "Chapter " + std::to_string(k) + " \u00b7 The Sea")};
               }),
         bodies(4)},
        {"a title and a number side by side",
         pages(3,
               [](int k) {
                   return std::vector<PdfLine>{at(40, "My Book", 72, 140),
                                               at(41, std::to_string(k), 500, 520)};
               }),
         bodies(3)},
        {"on two pages of six",
         pages(6,
               [](int k) {
                   // "Preface" at the top of pages 1 and 2 only, too few pages to run, so it is
                   // kept.
                   return k <= 2 ? std::vector<PdfLine>{at(40, "Preface")} : std::vector<PdfLine>{};
               }),
         [&] {
             std::vector<std::string> kept = bodies(6);
             // Inserting at 6 first, after page 2's body, and then at 3, after page 1's, keeps the
             // first index valid; the other order would push page 2's end to 7.
             kept.insert(kept.begin() + 6, "Preface");
             kept.insert(kept.begin() + 3, "Preface");
             return kept;
         }()},
        // A book's left pages carry its title and number, its right pages the
        // chapter's: each on one side only, fewer than half of all pages.
        {"left and right heads, an odd count of pages",
         pages(7,
               [](int k) {
                   // Even pages carry "k FREE CULTURE" and odd pages "PIRACY k", each differing
                   // only by its number, and both kinds are dropped.
                   return std::vector<PdfLine>{at(40, k % 2 == 0
                                                          ? std::to_string(k) + " FREE CULTURE"
                                                          : "PIRACY " + std::to_string(k))};
               }),
         bodies(7)},
        // Two-line feet: the number over the book's address on left pages,
        // the number alone on right ones.
        {"a number over an address",
         pages(6,
               [](int k) {
                   // Every page has its number at the foot, and even pages add an address line
                   // below it; both kinds of foot are dropped.
                   std::vector<PdfLine> foot = {at(800, std::to_string(k), 290, 300)};
                   if (k % 2 == 0) foot.push_back(at(814, "www.example.org/book", 240, 350));
                   return foot;
               }),
         bodies(6)},
        {"a header over the chapter's name",
         pages(4,
               [](int k) {
                   return std::vector<PdfLine>{
                       at(30, "My Book", 72, 140),
                       at(44, "Part " + std::to_string(k) + ": Trees", 72, 160)};
               }),
         bodies(4)},
        {"a chapter's right heads, within the chapter",
         pages(7,
               [](int k) {
                   // "THE SEA" heads pages 3, 5 and 7 only, and is still dropped.
                   return k == 1 || k % 2 == 0 ? std::vector<PdfLine>{}
                                               : std::vector<PdfLine>{at(40, "THE SEA")};
               }),
         bodies(7)},
    };
    for (const Case& c : cases) EXPECT_EQ(textsOf(WithoutRunningLines(c.pages)), c.kept) << c.name;

    // Too few pages to tell a running header from the book's own first lines.
    const std::vector<PdfPage> two = {{at(40, "My Book"), at(100, "One")},
                                      {at(40, "My Book"), at(100, "Two")}};
    EXPECT_EQ(textsOf(WithoutRunningLines(two)),
              (std::vector<std::string>{"My Book", "One", "My Book", "Two"}));
    // A page's first and last body lines, their words repeated on every page
    // with only digits changed: the first runs the width of the text, the last
    // (short) ends a sentence, and both follow their neighbours at the pitch.
    std::vector<PdfPage> full;
    std::vector<std::string> everyLine;
    for (int k = 1; k <= 4; ++k) {
        // The first and last lines repeat on every page apart from their digits. They sit at the
        // body's 14-point pitch, and the first runs the full width, so they stay as body text.
        full.push_back({at(100, "Paragraph " + std::to_string(k) + " runs along the"),
                        at(114, "coast and ends here."),
                        at(128, "Paragraph " + std::to_string(k + 10) + " runs along the"),
                        at(142, "coast and ends here.", 72, 300)});
        for (const PdfLine& line : full.back()) everyLine.push_back(line.text);
    }
    EXPECT_EQ(textsOf(WithoutRunningLines(full)), everyLine);
    // The same words at the top of a page but not in the same place are no header.
    const std::vector<PdfPage> moved = {{at(40, "Notes"), at(100, "One")},
                                        {at(300, "Notes"), at(400, "Two")},
                                        {at(500, "Notes"), at(600, "Three")}};
    EXPECT_EQ(textsOf(WithoutRunningLines(moved)).size(), 6u);
}

TEST(PdfLines, EndAParagraphAtASpaceAnotherSizeOfTypeOrAShortLineThatEndsASentence) {
    const std::vector<PdfPage> pages = {
        {
            at(40, "A Heading", 72, 200, 24),
            at(68, "The first paragraph runs over"),
            at(82, "two lines, and ends here."),
            // Space before the next paragraph.
            at(104, "The second one follows after a space and its", 72, 520),
            at(118, "line ends a sentence. It goes on all the same.", 72, 519),
            at(132, "Short, and a sentence end.", 72, 300),
            at(146, "A third paragraph, without space before it, that breaks an exam-"),
        },
        {
            at(40, "ple across the page.", 72, 200),
            at(54, "A fourth paragraph starts on the page and is short: yes.", 72, 520),
            at(68, "Then a line that is not short but is the last of its page."),
        },
        {
            at(40, "So a new page starts a new paragraph."),
        },
    };
    EXPECT_EQ(
        PdfParagraphs(pages),
        (std::vector<std::string>{
            "A Heading",
            "The first paragraph runs over two lines, and ends here.",
            "The second one follows after a space and its line ends a sentence. It goes on "
            "all the same. Short, and a sentence end.",
            "A third paragraph, without space before it, that breaks an example across the "
            "page.",
            "A fourth paragraph starts on the page and is short: yes. Then a line that is not "
            "short but is the last of its page.",
            "So a new page starts a new paragraph.",
        }));
}

TEST(BookHeadings, MatchEachTitleToTheNextLineThatReadsTheSameInAnyCase) {
    // Each title is sought forward from the line after the previous match, ignoring case and extra
    // spaces.
    const std::vector<std::string> lines = {"Contents",     "Introduction", "Words",   "Part  One",
                                            "Introduction", "More words",   "PART TWO"};
    const std::vector<TextHeading> headings = MatchHeadings(
        lines,
        {"Introduction", "Not in the text", "part one", "Introduction", " Part Two ", "Contents"});
    ASSERT_EQ(headings.size(), 4u);
    EXPECT_EQ(headings[0].line, 1);
    EXPECT_EQ(headings[1].line, 3);
    EXPECT_EQ(headings[2].line, 4);
    EXPECT_EQ(headings[3].line, 6);
    // A heading's title is its line as the text has it.
    EXPECT_EQ(headings[1].title, "Part  One");
    EXPECT_EQ(headings[3].title, "PART TWO");
}

TEST(BookHeadings, MatchATitleAfterALabelOrRunOnIntoItsParagraphButNotAContentsEntry) {
    const std::vector<std::string> lines = {
        "Contents",
        "1 Introduction 3",
        "2 Methods 7",
        "A preface of a few words.",
        "1 Introduction",
        "The introduction's words.",
        "Chapter 2: Methods We measured everything twice and wrote it down.",
        "IV. Results",
        "Results were good."};
    const std::vector<TextHeading> headings =
        MatchHeadings(lines, {"Introduction", "Methods", "Results"});
    std::vector<std::pair<int, std::string>> found;
    for (const TextHeading& h : headings) found.emplace_back(h.line, h.title);
    EXPECT_EQ(found, (std::vector<std::pair<int, std::string>>{
                         {4, "1 Introduction"}, {6, "Methods"}, {7, "IV. Results"}}));
}

TEST(OdtText, NumbersListItemsAsThePlainTextDoes) {
    test::TempDir dir;
    // List style L1 numbers level 1 as "1." and level 2 as "a)". Level 3 is "i" with
    // display-levels 3, so it shows its parents' numbers, 2 and b, joined by dots with no suffix:
    // "2.b.i". L2 is a bullet list.
    const std::string content =
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:automatic-styles>"
        "<text:list-style style:name=\"L1\">"
        "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
        "style:num-suffix=\".\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-format=\"a\" "
        "style:num-suffix=\")\"/>"
        "<text:list-level-style-number text:level=\"3\" style:num-format=\"i\" "
        "text:display-levels=\"3\"/></text:list-style>"
        "<text:list-style style:name=\"L2\"><text:list-level-style-bullet text:level=\"1\" "
        "text:bullet-char=\"\u2022\"/></text:list-style>"
        "</office:automatic-styles><office:body><office:text>"
        "<text:list text:style-name=\"L1\"><text:list-item><text:p>First</text:p></text:list-item>"
        "<text:list-item><text:p>Second</text:p><text:list><text:list-item><text:p>Inner one"
        "</text:p></text:list-item><text:list-item><text:p>Inner two</text:p><text:list>"
        "<text:list-item><text:p>Deepest</text:p></text:list-item></text:list></text:list-item>"
        "</text:list></text:list-item></text:list>"
        "<text:p>Between the lists.</text:p>"
        "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\"><text:list-item>"
        "<text:p>Third</text:p></text:list-item></text:list>"
        "<text:list text:style-name=\"L1\"><text:list-item text:start-value=\"7\"><text:p>Seventh"
        "</text:p></text:list-item></text:list>"
        "<text:list text:style-name=\"L2\"><text:list-item><text:p>A bullet</text:p>"
        "</text:list-item></text:list></office:text></office:body></office:document-content>";
    const std::string odt = dir.file("lists.odt");
    test::WriteZip(
        odt, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
    // continue-numbering carries L1 on to 3, start-value restarts at 7, and a bullet item is read
    // without its bullet.
    EXPECT_EQ(OdtText(odt).text,
              "1. First\n2. Second\na) Inner one\nb) Inner two\n2.b.i Deepest\n"
              "Between the lists.\n3. Third\n7. Seventh\nA bullet\n");
}

TEST(OdtText, ReadsSymbolAndWingdingsCharactersAsTheSignsTheyShow) {
    test::TempDir dir;
    // Two fonts are declared, Symbol (as Symbol1) and Wingdings. T1 and T2 apply them, T3 only
    // makes text bold, and T4 sets another family; P1 gives a whole paragraph the Symbol font.
    const std::string content =
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">"
        "<office:font-face-decls><style:font-face style:name=\"Symbol1\" "
        "svg:font-family=\"Symbol\"/><style:font-face style:name=\"Wingdings\" "
        "svg:font-family=\"Wingdings\"/></office:font-face-decls><office:automatic-styles>"
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
        "style:font-name=\"Symbol1\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties "
        "style:font-name=\"Wingdings\"/></style:style>"
        "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties "
        "fo:font-weight=\"bold\"/></style:style>"
        "<style:style style:name=\"T4\" style:family=\"text\"><style:text-properties "
        "fo:font-family=\"Times New Roman\"/></style:style>"
        "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:text-properties "
        "style:font-name=\"Symbol1\"/></style:style>"
        "</office:automatic-styles><office:body><office:text>"
        // \u00DA is Symbol's \u2228 (or); a bold span inside keeps the font.
        "<text:p>p <text:span text:style-name=\"T1\">\u00DA</text:span> q, "
        "<text:span text:style-name=\"T1\">a<text:span text:style-name=\"T3\">b</text:span>"
        "\uF067</text:span> are angles.</text:p>"
        "<text:p><text:span text:style-name=\"T2\">l</text:span> Milk <text:span "
        "text:style-name=\"T2\">\uF0FC</text:span> bought <text:span "
        "text:style-name=\"T2\">\u00FF</text:span></text:p>"
        "<text:p text:style-name=\"P1\">p<text:span text:style-name=\"T4\"> is pi</text:span>"
        "</text:p>"
        "<text:p>A diagram<draw:frame><draw:image/><svg:desc>image1.png</svg:desc></draw:frame>"
        " and a map<draw:frame><draw:image/><svg:desc>A map of the coast</svg:desc></draw:frame>"
        "</text:p></office:text></office:body></office:document-content>";
    const std::string odt = dir.file("symbols.odt");
    test::WriteZip(
        odt, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
    // A bold span inside T1 keeps the Symbol mapping. Wingdings U+00FF gives nothing, and P1's "p"
    // maps while T4's span stays plain. A frame's description becomes its own "Picture:" line
    // after the paragraph, except one that only names the image file.
    EXPECT_EQ(OdtText(odt).text,
              "p \u2228 q, \u03B1\u03B2\u03B3 are angles.\n\u25CF Milk \u2714 bought\n"
              "\u03C0 is pi\nA diagram and a map\nPicture: A map of the coast\n");
}

TEST(OdtText, NumbersHeadingsByTheOutlineAsThePlainTextDoes) {
    test::TempDir dir;
    const std::string ns =
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"";
    // The outline style in styles.xml numbers level 1 as "1.". Level 2 shows two levels, "1.1",
    // with no suffix, and level 3 has an empty format, so no number.
    const std::string styles =
        "<office:document-styles " + ns +
        "><office:styles><text:outline-style style:name=\"O\">"
        "<text:outline-level-style text:level=\"1\" style:num-format=\"1\" "
        "style:num-suffix=\".\"/><text:outline-level-style text:level=\"2\" "
        "style:num-format=\"1\" text:display-levels=\"2\"/><text:outline-level-style "
        "text:level=\"3\" style:num-format=\"\"/></text:outline-style></office:styles>"
        "</office:document-styles>";
    const std::string content =
        "<office:document-content " + ns +
        "><office:body><office:text>"
        "<text:p>Before any heading.</text:p>"
        "<text:h text:outline-level=\"1\">Introduction</text:h><text:p>Body.</text:p>"
        "<text:h text:outline-level=\"2\">Scope</text:h>"
        "<text:h text:outline-level=\"3\">Unnumbered</text:h>"
        "<text:h text:outline-level=\"1\"><text:number>II.</text:number>Own number</text:h>"
        "<text:h text:outline-level=\"1\">Methods</text:h>"
        "</office:text></office:body></office:document-content>";
    const std::string odt = dir.file("outline.odt");
    test::WriteZip(odt, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                         {"styles.xml", styles},
                         {"content.xml", content}});
    const BookText book = OdtText(odt);
    // The heading with its own text:number keeps "II." and still counts as the second level-1
    // heading, so the next one is "3."; the untitled paragraph before any heading gets no number.
    EXPECT_EQ(book.text,
              "Before any heading.\n1. Introduction\nBody.\n1.1 Scope\nUnnumbered\n"
              "II. Own number\n3. Methods\n");
    // Every heading, numbered or not, is a heading on the line of its numbered text.
    EXPECT_EQ(placed(book.headings), (Placed{{1, "1. Introduction"},
                                             {3, "1.1 Scope"},
                                             {4, "Unnumbered"},
                                             {5, "II. Own number"},
                                             {6, "3. Methods"}}));
}

TEST(OdtText, ReadsHeadingsWithTheirLabelsOnTheirOwnLinesAndTheirNotesAfterThem) {
    test::TempDir dir;
    // text:number supplies the first heading's label, text:s and text:tab become spaces, the note
    // sits inside the second heading, and the last heading holds only a space.
    const std::string content =
        "<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<text:p>Before any heading.</text:p>"
        "<text:h text:outline-level=\"1\"><text:number>1.</text:number>Plain</text:h>"
        "<text:p>Body text</text:p>"
        "<text:h text:outline-level=\"2\">With<text:s/>a<text:tab/>span <text:span>inside"
        "</text:span><text:note><text:note-citation>1</text:note-citation><text:note-body><text:p>"
        "A note</text:p></text:note-body></text:note></text:h>"
        "<text:h> </text:h></office:text></office:body></office:document-content>";
    const std::string odt = dir.file("headings.odt");
    test::WriteZip(
        odt, {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", content}});
    const BookText book = OdtText(odt);
    // The note is read on its own line after its heading, as "Footnote" with its citation, and the
    // blank heading makes no line at all.
    EXPECT_EQ(book.text,
              "Before any heading.\n1. Plain\nBody text\nWith a span inside\nFootnote 1. A note\n");
    std::vector<std::tuple<int, std::string, int>> headings;
    // The note stays out of the heading's title, and each heading keeps its outline level.
    for (const TextHeading& h : book.headings) headings.emplace_back(h.line, h.title, h.level);
    EXPECT_EQ(headings, (std::vector<std::tuple<int, std::string, int>>{
                            {1, "1. Plain", 1}, {3, "With a span inside", 2}}));
    // The kind is told from the content, here a ZIP with an OpenDocument text mimetype.
    EXPECT_EQ(BookKindOf(odt), BookKind::kOdt);

    const std::string other = dir.file("other.odt");
    // A ZIP archive without content.xml fails on that missing entry.
    test::WriteZip(other, {{"readme.txt", "Words"}});
    EXPECT_EQ(failureOf([&] { OdtText(other); }),
              "the document's content.xml cannot be read: the book does not hold it");
    // Bytes that are not a ZIP archive fail before any entry is sought.
    EXPECT_EQ(failureOf([&] { OdtText(dir.write("old.odt", "\xd0\xcf\x11\xe0 binary")); }),
              "the document is not a ZIP archive");
}

}  // namespace
}  // namespace quillon
