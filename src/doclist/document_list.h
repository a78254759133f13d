#pragma once

#include <string>
#include <vector>

namespace quillon {

// The document list: one full path per row, rows numbered from 1 in display order.
// The main window implements it on its list control.
class DocumentList {
  public:
    virtual ~DocumentList() = default;
    virtual int Count() const = 0;
    virtual std::string Text(int position) const = 0;  // throws Failure when no such row
    virtual void SetText(int position, const std::string& text) = 0;
    virtual void Append(const std::string& text) = 0;
    virtual void Remove(int position) = 0;
    virtual void Clear() = 0;
    virtual int Selected() const = 0;  // 0 when no row is selected
    virtual void Select(int position) = 0;
    virtual void ScrollTo(int position) = 0;
};

// A list held in memory, for the command-line front end and the tests.
class VectorDocumentList : public DocumentList {
  public:
    int Count() const override { return static_cast<int>(rows.size()); }
    std::string Text(int position) const override;
    void SetText(int position, const std::string& text) override;
    void Append(const std::string& text) override { rows.push_back(text); }
    void Remove(int position) override;
    void Clear() override {
        rows.clear();
        selected = 0;
    }
    int Selected() const override { return selected; }
    void Select(int position) override { selected = position; }
    void ScrollTo(int position) override { scrolledTo.push_back(position); }

    std::vector<std::string> rows;
    int selected = 0;
    std::vector<int> scrolledTo;
};

// True when some row's text equals the path exactly.
bool PathInList(const DocumentList& list, const std::string& path);

}  // namespace quillon
