#pragma once

#include <string>
#include <string_view>
#include <vector>

// The kinds of documents the program reads: one record per kind in one table,
// read by the input check, the file dialog and folder search, the word
// processor (which hands books to the book reader) and the book reader itself.
namespace quillon {

// What a document's first bytes must be for its name's promise to hold.
enum class ContentRule {
    kOfficePackage,  // a ZIP package (OOXML or OpenDocument)
    kWordBinary,     // an OLE file, or RTF or text under an old name
    kRtf,
    kText,  // text in any encoding, or HTML
    kEpub,  // a ZIP whose first entry, "mimetype", says EPUB
    kPdf,
};

struct DocumentKind {
    const char* name;                     // "EPUB book": what messages call it
    std::vector<std::string> extensions;  // lower case, with the dot: ".epub"
    ContentRule rule;
    bool bookReader;             // read by the book reader; otherwise by the word processor
    const char* dialogPatterns;  // what the file dialog's first choice offers of it
    // About how many characters of text a byte of the file holds, for the
    // progress bar's weight of a document not yet read.
    double charactersPerByte;
};

// Every kind, the word processor's first.
const std::vector<DocumentKind>& DocumentKinds();

// The kind a path's extension names (any case); none for another extension.
const DocumentKind* KindByName(const std::string& path);

// The first bytes that tell a book by its content.
inline constexpr size_t kBookHeadBytes = 128;
// True for an EPUB or a PDF by its first bytes, whatever its name.
bool IsBookHead(std::string_view head);
// True for a document the book reader reads: an EPUB or PDF by its content, or
// a kind read by the book reader by its name (Markdown).
bool ReadByBookReader(const std::string& path, std::string_view head);

// The file dialog's first choice, every kind's patterns in the table's order:
// "Documents and Books (*.do*;*.odt;...)|*.do*;*.odt;...".
std::string DocumentsFilter();

}  // namespace quillon
