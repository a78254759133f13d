/*
 * Tells EPUB and PDF books from their first bytes, and Markdown files from their names.
 */
#include "documents/headings.h"

#include "core/failure.h"
#include "core/input_file.h"
#include "core/text.h"

namespace quillon {

bool IsBookHead(std::string head) {
    // Only the first kBookHeadBytes count, so a longer head passed in gives the same answer as a
    // file read here.
    if (head.size() > kBookHeadBytes) head.resize(kBookHeadBytes);
    if (head.rfind("%PDF-", 0) == 0) return true;
    // An EPUB is a ZIP whose first entry name, right after the 30-byte local header, is
    // "mimetype", with the EPUB media type in the head; 38 bytes is the least that holds that
    // name.
    return head.size() >= 38 && head.rfind("PK\x03\x04", 0) == 0 &&
           head.compare(30, 8, "mimetype") == 0 &&
           head.find("application/epub+zip") != std::string::npos;
}

bool IsBookFile(const std::string& path) {
    try {
        const InputFile file(path, "the document", kAnySize);
        return IsBookHead(file.Read(0, kBookHeadBytes));
    } catch (const Failure&) {
        // A file that cannot be opened or read is just not a book.
        return false;
    }
}

bool IsMarkdownName(const std::string& path) {
    const auto slash = path.find_last_of('/');
    const std::string name = LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    auto endsWith = [&](const std::string& end) {
        // The name must be longer than the ending, so a file named only ".md" does not count.
        return name.size() > end.size() &&
               name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    return endsWith(".md") || endsWith(".markdown");
}

}  // namespace quillon
