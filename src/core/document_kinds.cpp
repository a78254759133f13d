/*
 * Holds the table of readable document kinds and answers three questions from it: which kind a
 * file name names, whether a file's first bytes show a book, and what the open dialog's filter
 * offers. The table is built once on first use and lives to the program's end, so the pointers
 * that KindByName returns stay valid.
 */
#include "core/document_kinds.h"

#include "core/path_names.h"
#include "core/text.h"

namespace quillon {

const std::vector<DocumentKind>& DocumentKinds() {
    // Order matters here. KindByName returns the first row that lists an extension, and
    // DocumentsFilter joins the patterns in row order.
    static const std::vector<DocumentKind> kinds = {
        {"document",
         {".docx", ".docm", ".dotx", ".odt", ".ott"},
         ContentRule::kOfficePackage,
         false,
         "*.do*;*.odt",
         1.5},
        {"document", {".doc", ".dot"}, ContentRule::kWordBinary, false, "", 0.5},
        {"document", {".rtf"}, ContentRule::kRtf, false, "*.rtf", 0.5},
        {"text",
         {".txt", ".text", ".htm", ".html", ".xhtml"},
         ContentRule::kText,
         false,
         "*.txt",
         1.0},
        {"book", {".epub"}, ContentRule::kEpub, true, "*.epub", 1.5},
        {"document", {".pdf"}, ContentRule::kPdf, true, "*.pdf", 0.3},
        {"text", {".md", ".markdown"}, ContentRule::kText, true, "*.md;*.markdown", 1.0},
    };
    return kinds;
}

const DocumentKind* KindByName(const std::string& path) {
    const std::string name = FileNameOf(path);
    // The extension is the part of the name that RemoveExtension leaves off, lower-cased, so
    // "Book.EPUB" is matched as ".epub".
    const std::string extension = LowerAscii(name.substr(RemoveExtension(name).size()));
    if (extension.empty()) return nullptr;
    for (const DocumentKind& kind : DocumentKinds()) {
        for (const std::string& own : kind.extensions) {
            if (extension == own) return &kind;
        }
    }
    return nullptr;
}

bool IsBookHead(std::string_view head) {
    // Only the first kBookHeadBytes bytes are looked at, however many are passed.
    if (head.size() > kBookHeadBytes) head = head.substr(0, kBookHeadBytes);
    if (head.substr(0, 5) == "%PDF-") return true;
    // A ZIP local header's fixed part is 30 bytes and the first entry's name follows it, so 38
    // bytes are needed to see "mimetype". The media type may then appear anywhere in the head.
    return head.size() >= 38 && head.substr(0, 4) == "PK\x03\x04" &&
           head.substr(30, 8) == "mimetype" &&
           head.find("application/epub+zip") != std::string_view::npos;
}

bool ReadByBookReader(const std::string& path, std::string_view head) {
    if (IsBookHead(head)) return true;
    const DocumentKind* kind = KindByName(path);
    // By name alone, only book-reader kinds with the text rule count, which in the table are the
    // Markdown kinds. EPUB and PDF must prove themselves by content.
    return kind != nullptr && kind->bookReader && kind->rule == ContentRule::kText;
}

std::string DocumentsFilter() {
    std::string patterns;
    for (const DocumentKind& kind : DocumentKinds()) {
        // Rows with empty patterns are left out of the filter, which here means the old binary
        // document row.
        if (*kind.dialogPatterns == '\0') continue;
        patterns += (patterns.empty() ? "" : ";") + std::string(kind.dialogPatterns);
    }
    return "Documents and Books (" + patterns + ")|" + patterns;
}

}  // namespace quillon
