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
#include "books/visual_order.h"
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
// does not make it taller. Words of separate runs (table cells, form fields)
// that Poppler gives without a space stay apart when there is room between
// them. Right-to-left lines come as seen and are put in written order.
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
            const double gap = box.x() - previous.right();
            if (spaceAfter || gap > 0.25 * std::min(box.height(), previous.height()))
                line.text += ' ';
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
    for (PdfLine& line : lines) line.text = WrittenOrder(line.text);
    return lines;
}

size_t wordCount(const std::string& text) {
    size_t words = 0;
    bool inWord = false;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

// Poppler's own text of a page, a line a line in its order, when its word
// list gives few words and misses most of what the page holds (as it may for words in odd fonts
// or turned on the page); laid out as lines of one column.
std::optional<PdfPage> linesPopplerMissed(const poppler::page& page, const PdfPage& lines) {
    size_t listed = 0;
    for (const PdfLine& line : lines) listed += wordCount(line.text);
    // A page of many words lost none that matter; only few words are worth the
    // second reading of the page.
    if (listed >= 100) return std::nullopt;
    const std::string text = utf8Of(page.text(poppler::rectf(), poppler::page::raw_order_layout));
    if (wordCount(text) <= 2 * listed + 20) return std::nullopt;
    PdfPage own;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (wordCount(line) > 0) {
            const double top = 14.0 * static_cast<double>(own.size());
            own.push_back({0, top, 500, top + 10, line});
        }
        at = end + 1;
    }
    return own;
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
    std::vector<int> ownOrder;
    for (int k = 0; k < count; ++k) {
        std::unique_ptr<poppler::page> page(document->create_page(k));
        pages.push_back(page ? pageLines(*page) : PdfPage{});
        if (!page) continue;
        if (auto own = linesPopplerMissed(*page, pages.back())) {
            pages.back() = std::move(*own);
            ownOrder.push_back(k + 1);
        }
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
    size_t named = 0;
    for (const TextHeading& entry : outline.entries)
        named += !Collapsed(Qstr(entry.title)).isEmpty();
    if (book.headings.size() < named) {
        const size_t unmatched = named - book.headings.size();
        book.notes.push_back(std::to_string(unmatched) + " of its " + std::to_string(named) +
                             " outline entries found no heading in its text and made no chapter");
    }
    if (!ownOrder.empty()) {
        std::string list;
        for (size_t k = 0; k < ownOrder.size() && k < 10; ++k)
            list += (k > 0 ? ", " : "") + std::to_string(ownOrder[k]);
        if (ownOrder.size() > 10) list += " and " + std::to_string(ownOrder.size() - 10) + " more";
        book.notes.push_back("the words of " +
                             std::string(ownOrder.size() == 1 ? "page " : "pages ") + list +
                             " could not be placed on the page; they were read in the order "
                             "the PDF stores them");
    }
    // The title and author its Info dictionary gives.
    book.metadata.title = Utf8(Collapsed(Qstr(utf8Of(document->info_key("Title")))));
    book.metadata.author = Utf8(Collapsed(Qstr(utf8Of(document->info_key("Author")))));
    return book;
}

}  // namespace quillon
