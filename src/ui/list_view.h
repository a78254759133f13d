#pragma once

#include <QPersistentModelIndex>
#include <QTreeWidget>
#include <functional>
#include <string>

#include "doclist/document_list.h"

class QMimeData;

namespace quillon {

// The key code the list's key handler sees for a Qt key: Delete is 46, letters
// and digits their capital letter and digit codes, the keypad's keys their own
// codes, punctuation its keyboard codes (never its character); 0 for keys the
// program has no use for.
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers);

// The document list control: a row per document, 1-based as the list handlers
// count them, its file name first and its folder beside it (a long folder
// shortened in the middle); the row's text is the full path, which its tooltip
// shows. Its key, mouse, menu and drop events go to the window's handlers.
class ListView : public QTreeWidget, public DocumentList {
  public:
    explicit ListView(QWidget* parent = nullptr);

    int Count() const override;
    std::string Text(int position) const override;
    void SetText(int position, const std::string& text) override;
    void Append(const std::string& text) override;
    void Remove(int position) override;
    void Clear() override;
    int Selected() const override;
    void Select(int position) override;
    void ScrollTo(int position) override;

    std::function<void(int keyCode)> onKeyDown;
    // Alt+Up/Down, Ctrl+Up/Down and the menu's "Move Up"/"Move Down": -1 or +1.
    std::function<void(int step)> onMoveRow;
    std::function<void()> onRemoveRow;  // the menu's "Remove"
    std::function<void()> onDoubleClick;
    std::function<bool(const QMimeData*)> onDragOver;  // true: the drop is accepted
    std::function<void(const QMimeData*)> onDrop;
    std::function<void(QPoint position)> onMouseDown;
    std::function<void(QPoint position)> onMouseMove;
    std::function<void()> onMouseUp;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    static void show(QTreeWidgetItem* item, const std::string& path);
    bool holdsFocus() const;
    void takeBackCurrentRow();
    // The current row while the focus is on another control: screen readers
    // take a current row for the focused object, so the list has none then.
    QPersistentModelIndex awayCurrent_;
    int firstAdded_ = 0;  // the first row of an addition not yet selected
};

}  // namespace quillon
