/*
 * Implements row access for the in-memory document list, with each position checked against
 * Count() by CheckRowPosition before the 1-based position becomes a vector index, and a linear
 * search for a path among any list's rows.
 */
#include "doclist/document_list.h"

#include "core/failure.h"

namespace quillon {

std::string VectorDocumentList::Text(int position) const {
    CheckRowPosition(position, Count());
    return rows[static_cast<size_t>(position - 1)];
}

void VectorDocumentList::SetText(int position, const std::string& text) {
    CheckRowPosition(position, Count());
    rows[static_cast<size_t>(position - 1)] = text;
}

void VectorDocumentList::Remove(int position) {
    CheckRowPosition(position, Count());
    rows.erase(rows.begin() + (position - 1));
    // When the selected row was the last one, the selection moves to the new last row, or to 0
    // once the list is empty.
    if (selected > Count()) selected = Count();
}

bool PathInList(const DocumentList& list, const std::string& path) {
    for (int i = 1; i <= list.Count(); ++i) {
        if (list.Text(i) == path) return true;
    }
    return false;
}

}  // namespace quillon
