/*
 * Sorts a document into one of the book reader's kinds. Its first five bytes decide PDF. A ZIP
 * whose first entry is "mimetype" decides EPUB or OpenDocument text by that entry's words.
 * Anything else is judged by the kind the converter's table gives for its name, mapped onto a book
 * kind.
 */
#include <QString>
#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/text_helpers.h"
#include "books/zip_archive.h"
#include "core/document_kinds.h"
#include "core/input_file.h"

namespace quillon {

BookKind BookKindOf(const std::string& path) {
    std::string head;
    try {
        // A file that cannot be opened or read leaves head empty, so the content checks fall
        // through to the name.
        head = InputFile(path, "the document", kAnySize).Read(0, 5);
    } catch (const Failure&) {
    }
    if (head == "%PDF-") return BookKind::kPdf;
    // "PK\3\4" opens a ZIP local file header; rfind at position 0 tests it as a prefix.
    if (head.rfind("PK\3\4", 0) == 0) {
        try {
            Archive zip(path, "the file");
            std::string mimetype, why;
            // The mimetype entry counts only when it is the archive's first entry, as EPUB and
            // OpenDocument packages place it.
            if (zip.FirstName() == "mimetype" && zip.Read("mimetype", mimetype, why)) {
                // Collapsing drops surrounding white space, such as a trailing line break, in the
                // entry's bytes.
                const QString kind = Collapsed(Qstr(mimetype));
                if (kind == u"application/epub+zip") return BookKind::kEpub;
                if (kind == u"application/vnd.oasis.opendocument.text") return BookKind::kOdt;
            }
        } catch (const Failure&) {
        }
    }
    // Otherwise by what its name promises, as the converter tells them.
    const DocumentKind* kind = KindByName(path);
    // A kind the book reader does not take is kOther, whatever its rule.
    if (kind == nullptr || !kind->bookReader) return BookKind::kOther;
    switch (kind->rule) {
        case ContentRule::kEpub:
            return BookKind::kEpub;
        case ContentRule::kPdf:
            return BookKind::kPdf;
        case ContentRule::kText:
            return BookKind::kMarkdown;
        default:
            return BookKind::kOther;
    }
}

}  // namespace quillon
