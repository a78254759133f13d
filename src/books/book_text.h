#pragma once

// books/: the book reader program (reader_main.cpp) and its parsers: ZIP,
// XML, EPUB, PDF text, layout and outline, Markdown, OpenDocument text.
// Uses core.

#include <cstdint>
#include <string>
#include <vector>

#include "core/text_side_files.h"

// The words of EPUB and PDF books and of the OpenDocument texts the word
// processor saves. These parsers run on untrusted files, so only quillon-read links them
// (library quillon_books): the converter asks that program, in a sandbox.
namespace quillon {

// UTF-8, one paragraph, heading or list item a line, every line ending in "\n";
// no byte-order mark, no empty line.
struct BookText {
    std::string text;
    std::vector<TextHeading> headings;  // lines of `text`
    std::vector<std::string> notes;     // what could not be read as it stands
    std::string language;               // as the document declares it ("en-US"); may be empty
    BookMetadata metadata;              // its own title and author, where it gives them
    std::string cover;                  // its cover picture's bytes (JPEG or PNG); may be empty
};

// A cover picture's bytes kept when they are a JPEG or a PNG of at most
// kMostCoverBytes; otherwise left out with a note on `book`.
void KeepCover(BookText& book, std::string bytes);

// Each throws Failure with a one-line reason when the file cannot be read.
BookText EpubText(const std::string& path);
BookText PdfText(const std::string& path);
// An OpenDocument text (as the word processor saves any document) as a reader
// reads it aloud: tracked changes accepted, hidden text left out, each note
// after its paragraph (endnotes at the end), pictures by their descriptions,
// text boxes and shapes after their paragraph, formulas in words; its headings
// at their lines, whatever their words.
BookText OdtText(const std::string& path);

// What a file holds, told by its first bytes: a ZIP whose first entry is a
// "mimetype" of application/epub+zip (or an OpenDocument text's), or "%PDF-"; else by its extension
// (Markdown by its extension alone).
enum class BookKind { kEpub, kPdf, kMarkdown, kOdt, kOther };
BookKind BookKindOf(const std::string& path);

// The largest PDF read.
inline constexpr std::uintmax_t kMaxPdfBytes = 2ULL << 30;

// What is read of an archive at most, against ZIP bombs.
inline constexpr long long kMaxZipEntryBytes = 64LL << 20;
inline constexpr long long kMaxZipTotalBytes = 512LL << 20;

// The steps from a PDF's positioned lines to paragraphs, apart so they can be
// tried on made-up pages.

// A line of words on a PDF page, in points from the page's top left corner.
struct PdfLine {
    double left = 0, top = 0, right = 0, bottom = 0;
    std::string text;
};
using PdfPage = std::vector<PdfLine>;  // in reading order

// The pages without their running headers and footers and page numbers.
std::vector<PdfPage> WithoutRunningLines(std::vector<PdfPage> pages);

// The lines joined into paragraphs, one string each.
std::vector<std::string> PdfParagraphs(const std::vector<PdfPage>& pages);

// A line and the next one of its paragraph, made one: "exam-" "ple" ->
// "example", "Anglo-" "Saxon" -> "Anglo-Saxon", else joined with a space.
std::string JoinWrappedLines(const std::string& line, const std::string& next);

// Headings for titles (of an outline or a table of contents), each at the first
// line after the previous match whose text is the title, ignoring case and runs
// of spaces; a title no line matches has no heading.
std::vector<TextHeading> MatchHeadings(const std::vector<std::string>& lines,
                                       const std::vector<std::string>& titles);
// The same for titles with their levels, which the headings keep.
std::vector<TextHeading> MatchHeadings(const std::vector<std::string>& lines,
                                       const std::vector<TextHeading>& titles);

}  // namespace quillon
