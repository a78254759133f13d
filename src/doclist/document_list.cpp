#include "doclist/document_list.h"

#include "app/failure.h"

namespace quillon {

namespace {
void check(const std::vector<std::string>& rows, int position) {
    if (position < 1 || position > static_cast<int>(rows.size())) {
        throw Failure(35600, "Index out of bounds");
    }
}
}  // namespace

std::string VectorDocumentList::Text(int position) const {
    check(rows, position);
    return rows[static_cast<size_t>(position - 1)];
}

void VectorDocumentList::SetText(int position, const std::string& text) {
    check(rows, position);
    rows[static_cast<size_t>(position - 1)] = text;
}

void VectorDocumentList::Remove(int position) {
    check(rows, position);
    rows.erase(rows.begin() + (position - 1));
    if (selected > Count()) selected = Count();
}

bool PathInList(const DocumentList& list, const std::string& path) {
    for (int i = 1; i <= list.Count(); ++i) {
        if (list.Text(i) == path) return true;
    }
    return false;
}

}  // namespace quillon
