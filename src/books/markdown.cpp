#include "books/markdown.h"

#include <cmark.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "core/book_reader_protocol.h"
#include "core/codepage.h"
#include "core/input_file.h"
#include "core/text_encoding.h"

namespace quillon {

namespace {

// A line ends: the next words belong to another paragraph.
void endLine(std::string& out) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    if (!out.empty() && out.back() != '\n') out += '\n';
}

// cmark aborts the process when an allocation fails; the reader says why
// instead, on the last line of its error output, and ends as it does for any
// document it cannot read.
[[noreturn]] void outOfMemory() {
    static const char said[] = "not enough memory to read the document\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, said, sizeof said - 1);
    ::_exit(kReaderFailed);
}

void* allocate(size_t count, size_t size) {
    void* block = std::calloc(count, size);
    if (block == nullptr && count != 0 && size != 0) outOfMemory();
    return block;
}

void* reallocate(void* block, size_t size) {
    void* moved = std::realloc(block, size);
    if (moved == nullptr && size != 0) outOfMemory();
    return moved;
}

cmark_mem gMemory{allocate, reallocate, std::free};

bool endsBlock(cmark_node_type type) {
    switch (type) {
        case CMARK_NODE_PARAGRAPH:
        case CMARK_NODE_HEADING:
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_THEMATIC_BREAK:
        case CMARK_NODE_ITEM:
            return true;
        default:
            return false;
    }
}

}  // namespace

std::string MarkdownToText(std::string_view markdown) {
    return MarkdownToBook(markdown).text;
}

MarkdownBook MarkdownToBook(std::string_view markdown) {
    MarkdownBook book;
    std::string& out = book.text;
    std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(
        cmark_parser_new_with_mem(CMARK_OPT_DEFAULT, &gMemory), cmark_parser_free);
    cmark_parser_feed(parser.get(), markdown.data(), markdown.size());
    std::unique_ptr<cmark_node, void (*)(cmark_node*)> document(cmark_parser_finish(parser.get()),
                                                                cmark_node_free);
    if (!document) return book;
    std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> walk(cmark_iter_new(document.get()),
                                                            cmark_iter_free);
    size_t headingAt = std::string::npos;  // where the heading being read begins in `out`
    size_t counted = 0;                    // `out` up to here holds `lines` line ends
    std::ptrdiff_t lines = 0;
    for (cmark_event_type event; (event = cmark_iter_next(walk.get())) != CMARK_EVENT_DONE;) {
        cmark_node* node = cmark_iter_get_node(walk.get());
        const cmark_node_type type = cmark_node_get_type(node);
        if (event == CMARK_EVENT_EXIT) {
            if (type == CMARK_NODE_HEADING && headingAt != std::string::npos) {
                std::string title = out.substr(headingAt);
                while (!title.empty() && title.back() == ' ') title.pop_back();
                if (!title.empty()) {
                    // Lines counted on from the last heading only: a text of many
                    // headings is not counted again for each.
                    lines += std::count(out.begin() + static_cast<long>(counted),
                                        out.begin() + static_cast<long>(headingAt), '\n');
                    counted = headingAt;
                    book.headings.push_back(
                        {static_cast<int>(lines), title, cmark_node_get_heading_level(node)});
                }
                headingAt = std::string::npos;
            }
            if (endsBlock(type)) endLine(out);
            continue;
        }
        switch (type) {
            case CMARK_NODE_TEXT:
            case CMARK_NODE_CODE:
                out += cmark_node_get_literal(node);
                break;
            case CMARK_NODE_CODE_BLOCK: {
                // Each line of the code is a line of its own.
                std::string code = cmark_node_get_literal(node);
                while (!code.empty() && code.back() == '\n') code.pop_back();
                out += code;
                break;
            }
            case CMARK_NODE_SOFTBREAK:
                out += ' ';
                break;
            case CMARK_NODE_LINEBREAK:
                endLine(out);
                break;
            case CMARK_NODE_HEADING:
                endLine(out);
                headingAt = out.size();
                break;
            case CMARK_NODE_ITEM:
            case CMARK_NODE_PARAGRAPH:
                endLine(out);  // an item's own paragraph follows its marker's line
                break;
            default:
                break;  // emphasis, links, images: their words come as text; HTML says nothing
        }
    }
    endLine(out);
    return book;
}

BookText MarkdownFileText(const std::string& path) {
    const std::string bytes = InputFile(path, "the Markdown document", kMaxMarkdownBytes).ReadAll();
    std::string markdown;
    std::istringstream head(bytes);
    switch (DetectTextEncoding(head)) {
        case TextEncoding::Utf16LittleEndian:
        case TextEncoding::Utf16BigEndian: {
            const bool little = static_cast<unsigned char>(bytes[0]) == 0xFF;
            std::u16string units;
            for (size_t k = 2; k + 1 < bytes.size(); k += 2) {
                const auto a = static_cast<unsigned char>(bytes[k]);
                const auto b = static_cast<unsigned char>(bytes[k + 1]);
                units += static_cast<char16_t>(little ? a | b << 8 : b | a << 8);
            }
            markdown = QString::fromStdU16String(units).toStdString();
            break;
        }
        case TextEncoding::Windows1252:
            markdown = FromAnsi(bytes);
            break;
        case TextEncoding::Utf8:
            markdown = bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? bytes.substr(3) : bytes;
            break;
    }
    MarkdownBook book = MarkdownToBook(markdown);
    BookText text;
    text.text = std::move(book.text);
    text.headings = std::move(book.headings);
    // Markdown names no title but by its first heading.
    if (!text.headings.empty()) text.metadata.title = text.headings.front().title;
    return text;
}

}  // namespace quillon
