/*
 * Reads a PDF's bookmarks through poppler, walking the tree depth first from a copy of the
 * caller's descriptor. Each entry becomes a heading with its title and level, in reading order.
 * The walk stops at a depth and a count limit, and each limit reached adds a note.
 */
#include "books/pdf_outline.h"

#include <poppler.h>
#include <unistd.h>

#include <memory>

namespace quillon {

namespace {

struct Walk {
    PdfOutline outline;
    bool deeper = false;  // entries lie below kDeepestOutline
    bool more = false;    // entries lie past kMostOutlineEntries
};

std::string titleOf(PopplerIndexIter* iter) {
    PopplerAction* action = poppler_index_iter_get_action(iter);
    if (action == nullptr) return "";
    std::string title = action->any.title != nullptr ? action->any.title : "";
    poppler_action_free(action);
    return title;
}

// One level, its children opened only as they are reached.
void walk(PopplerIndexIter* iter, int level, Walk& w) {
    do {
        // The count is checked before each push, so entries never exceed the limit; once `more` is
        // set, every enclosing level's loop ends too.
        if (w.outline.entries.size() >= kMostOutlineEntries) {
            w.more = true;
            return;
        }
        w.outline.entries.push_back({0, titleOf(iter), level});
        PopplerIndexIter* child = poppler_index_iter_get_child(iter);
        // In a do-while, continue goes to the condition, so the next sibling is still read.
        if (child == nullptr) continue;
        if (level < kDeepestOutline) {
            walk(child, level + 1, w);
        } else {
            w.deeper = true;
        }
        poppler_index_iter_free(child);
    } while (!w.more && poppler_index_iter_next(iter));
}

}  // namespace

PdfOutline ReadPdfOutline(int fd) {
    Walk w;
    // Poppler is given a duplicate so the descriptor passed in stays the caller's.
    const int own = ::dup(fd);
    if (own < 0) return w.outline;
    GError* error = nullptr;
    PopplerDocument* document = poppler_document_new_from_fd(own, nullptr, &error);
    if (document == nullptr) {
        if (error != nullptr) g_error_free(error);
        return w.outline;
    }
    if (PopplerIndexIter* top = poppler_index_iter_new(document)) {
        // Top-level entries are level 1.
        walk(top, 1, w);
        poppler_index_iter_free(top);
    }
    g_object_unref(document);
    if (w.deeper) {
        w.outline.notes.push_back("its outline is more than " + std::to_string(kDeepestOutline) +
                                  " levels deep; the entries below that made no chapters");
    }
    if (w.more) {
        w.outline.notes.push_back("its outline has more than " +
                                  std::to_string(kMostOutlineEntries) +
                                  " entries; only the first were read for chapters");
    }
    return w.outline;
}

}  // namespace quillon
