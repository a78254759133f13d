/*
 * Reads the document's first bytes, treating an unreadable file as having none, then lets
 * ReadByBookReader decide from those bytes and the path.
 */
#include "documents/book_files.h"

#include "core/failure.h"
#include "core/input_file.h"

namespace quillon {

bool ForBookReader(const std::string& path) {
    std::string head;
    try {
        head = InputFile(path, "the document", kAnySize).Read(0, kBookHeadBytes);
    } catch (const Failure&) {
    }
    return ReadByBookReader(path, head);
}

}  // namespace quillon
