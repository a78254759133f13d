#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <QString>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "books/book_text.h"
#include "books/pdf_outline.h"
#include "books/text_helpers.h"
#include "core/input_file.h"

namespace quillon {

namespace {

std::string utf8Of(const poppler::ustring& text) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()),
                              static_cast<qsizetype>(text.size()))
        .toStdString();
}

// A page's words made lines. The words come in poppler's reading order (the
// order of its text flows, so one column's lines before the next column's); a
// word starts a new line when it is not level with the word before it or lies
// to its left. A line's height is its tallest word's, so a raised footnote mark
// does not make it taller.
PdfPage pageLines(const poppler::page& page) {
    PdfPage lines;
    bool spaceAfter = false;
    poppler::rectf previous;
    double tallest = 0;
    for (const poppler::text_box& word : page.text_list()) {
        const std::string text = utf8Of(word.text());
        if (text.empty()) continue;
        const poppler::rectf box = word.bbox();
        const double middle = box.y() + box.height() / 2;
        const double previousMiddle = previous.y() + previous.height() / 2;
        const bool level = (middle >= previous.y() && middle <= previous.bottom()) ||
                           (previousMiddle >= box.y() && previousMiddle <= box.bottom());
        if (!lines.empty() && level && box.x() >= previous.x()) {
            PdfLine& line = lines.back();
            if (spaceAfter) line.text += ' ';
            line.text += text;
            line.left = std::min(line.left, box.x());
            line.right = std::max(line.right, box.right());
            if (box.height() > tallest) {
                tallest = box.height();
                line.top = box.y();
                line.bottom = box.bottom();
            }
        } else {
            lines.push_back({box.x(), box.y(), box.right(), box.bottom(), text});
            tallest = box.height();
        }
        spaceAfter = word.has_space_after();
        previous = box;
    }
    return lines;
}

void quiet(const std::string&, void*) {}

}  // namespace

BookText PdfText(const std::string& path) {
    const InputFile file(path, "the PDF", kMaxPdfBytes);
    poppler::set_debug_error_function(quiet, nullptr);
    // Poppler opens the file already open here, whatever is at the path meanwhile.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(file.Path()));
    if (!document) throw Unreadable("the PDF cannot be read");
    if (document->is_locked()) throw Unreadable("the PDF is protected by a password");
    const int count = document->pages();
    if (count <= 0) throw Unreadable("the PDF cannot be read");
    std::vector<PdfPage> pages;
    pages.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<poppler::page> page(document->create_page(k));
        pages.push_back(page ? pageLines(*page) : PdfPage{});
    }
    size_t lines = 0;
    for (const PdfPage& page : pages) lines += page.size();
    const std::vector<std::string> paragraphs =
        PdfParagraphs(WithoutRunningLines(std::move(pages)));
    if (paragraphs.empty() && lines > 0)
        throw Unreadable(
            "no speakable text (the PDF's only words repeat on its pages, as running heads and "
            "page numbers do)");
    if (paragraphs.empty()) throw Unreadable("no speakable text (the PDF holds only page images)");
    BookText book;
    for (const std::string& paragraph : paragraphs) book.text += paragraph + "\n";
    PdfOutline outline = ReadPdfOutline(file.fd());
    book.headings = MatchHeadings(paragraphs, outline.entries);
    book.notes = std::move(outline.notes);
    // The title and author its Info dictionary gives.
    book.metadata.title = Utf8(Collapsed(Qstr(utf8Of(document->info_key("Title")))));
    book.metadata.author = Utf8(Collapsed(Qstr(utf8Of(document->info_key("Author")))));
    return book;
}

}  // namespace quillon
