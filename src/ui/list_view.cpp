/*
 * Implements the document list on a QTreeWidget with 1-based row positions. Each row shows a file
 * name and its folder, and keeps the full path's bytes as item data. Keys, mouse actions, the
 * context menu and external drops are passed to callbacks the window sets, such as onMoveRow,
 * onKeyDown and onDrop. While another control has focus, the current row is cleared and held in
 * awayCurrent_; it is put back when focus or a key returns. KeyCodeOf turns Qt keys into the
 * numeric codes given to onKeyDown.
 */
#include "ui/list_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include "app/conversion_host.h"
#include "core/path_names.h"

namespace quillon {

namespace {
constexpr int kDeleteKeyCode = 46;
}  // namespace

// Examples: keypad 5 gives 96 + 5 = 101, the top-row 5 gives 53, F3 gives 112 + 2 = 114, and "."
// gives 110 on the keypad or 190 elsewhere.
int KeyCodeOf(int qtKey, Qt::KeyboardModifiers modifiers) {
    // The key handler compares key codes, not characters: "." is the character
    // 46 but the key 190 (110 on the keypad), and only the Delete key is 46.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 96 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return 48 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 65 + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Backspace:
            return 8;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return 9;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return 13;
        case Qt::Key_Shift:
            return 16;
        case Qt::Key_Control:
            return 17;
        case Qt::Key_Alt:
            return 18;
        case Qt::Key_Pause:
            return 19;
        case Qt::Key_CapsLock:
            return 20;
        case Qt::Key_Escape:
            return 27;
        case Qt::Key_Space:
            return 32;
        case Qt::Key_PageUp:
            return 33;
        case Qt::Key_PageDown:
            return 34;
        case Qt::Key_End:
            return 35;
        case Qt::Key_Home:
            return 36;
        case Qt::Key_Left:
            return 37;
        case Qt::Key_Up:
            return 38;
        case Qt::Key_Right:
            return 39;
        case Qt::Key_Down:
            return 40;
        case Qt::Key_Insert:
            return 45;
        case Qt::Key_Delete:
            return kDeleteKeyCode;
        case Qt::Key_Asterisk:
            // Off the keypad, * returns 56, the same code as the 8 key (48 + 8); + returns 187,
            // the same as =.
            return keypad ? 106 : 56;
        case Qt::Key_Plus:
            return keypad ? 107 : 187;
        case Qt::Key_Minus:
            return keypad ? 109 : 189;
        case Qt::Key_Period:
            return keypad ? 110 : 190;
        case Qt::Key_Slash:
            return keypad ? 111 : 191;
        case Qt::Key_Comma:
            return 188;
        case Qt::Key_Semicolon:
            return 186;
        case Qt::Key_Equal:
            return 187;
        // Unlisted keys give 0, and onKeyDown is still called with that 0.
        default:
            return 0;
    }
}

ListView::ListView(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setItemsExpandable(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are reordered by the window's own drag handling; the list only accepts
    // files dropped from outside.
    setDragEnabled(false);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    // The last column, the folder, stretches to fill the rest of the width.
    header()->setStretchLastSection(true);
    // A long folder loses its middle, never the name beside it.
    setTextElideMode(Qt::ElideMiddle);
}

// This compares against the window's focus widget rather than asking whether the list has focus
// itself.
bool ListView::holdsFocus() const {
    return window()->focusWidget() == this;
}

// The saved row comes back only when nothing is current now. NoUpdate leaves the selection alone.
// The saved index is dropped in every case.
void ListView::takeBackCurrentRow() {
    if (!currentIndex().isValid() && awayCurrent_.isValid())
        selectionModel()->setCurrentIndex(awayCurrent_, QItemSelectionModel::NoUpdate);
    awayCurrent_ = QPersistentModelIndex();
}

void ListView::focusInEvent(QFocusEvent* event) {
    takeBackCurrentRow();
    QTreeWidget::focusInEvent(event);
}

void ListView::focusOutEvent(QFocusEvent* event) {
    // Leaving the window or opening the list's own menu keeps the row current;
    // the focus going to another control of the window does not.
    const Qt::FocusReason reason = event->reason();
    // The current row is saved and then cleared, so the list shows no current row while another
    // control has focus. A later focus-in or key press restores it.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
        currentIndex().isValid()) {
        awayCurrent_ = currentIndex();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    QTreeWidget::focusOutEvent(event);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    // The row is restored before the key is handled, so arrow keys move on from the remembered
    // row.
    takeBackCurrentRow();
    // Shift+F10 opens the list's menu, as the menu key does.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QCursor::pos());
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    const bool moveKey = event->key() == Qt::Key_Up || event->key() == Qt::Key_Down;
    // Alt or Ctrl with Up or Down asks the window to move the row by -1 or +1. The tree never sees
    // these keys, so the current row does not move.
    if (moveKey && (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) != 0) {
        if (onMoveRow) onMoveRow(event->key() == Qt::Key_Up ? -1 : 1);
        event->accept();
        return;
    }
    const int code = KeyCodeOf(event->key(), event->modifiers());
    if (onKeyDown) onKeyDown(code);
    // Delete stops here once it has been reported; other keys go on to the tree as well.
    if (code == kDeleteKeyCode) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ListView::contextMenuEvent(QContextMenuEvent* event) {
    const int row = Selected();
    QMenu menu(this);
    QAction* up = menu.addAction(QCoreApplication::translate("DocumentList", "Move &Up"));
    up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    // Selected() is 1-based, with 0 meaning no row. With 3 rows and row 3 selected, Up is enabled,
    // Down is disabled and Remove is enabled.
    up->setEnabled(row > 1);
    QAction* down = menu.addAction(QCoreApplication::translate("DocumentList", "Move &Down"));
    down->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    down->setEnabled(row >= 1 && row < Count());
    QAction* remove = menu.addAction(QCoreApplication::translate("DocumentList", "&Remove"));
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setEnabled(row >= 1);
    // From the keyboard (the menu key) the menu opens at the selected row.
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard && row >= 1)
        at = viewport()->mapToGlobal(visualItemRect(topLevelItem(row - 1)).center());
    QAction* chosen = menu.exec(at);
    // A dismissed menu returns null, so no callback runs.
    if (chosen == up && onMoveRow) onMoveRow(-1);
    if (chosen == down && onMoveRow) onMoveRow(1);
    if (chosen == remove && onRemoveRow) onRemoveRow();
    event->accept();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    // The base class goes first, so the selection is already updated when onMouseDown gets the
    // point.
    QTreeWidget::mousePressEvent(event);
    if (onMouseDown) onMouseDown(event->position().toPoint());
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    // With a button held the rows are exchanged by the window, not selected by
    // the list's own rubber band.
    if (event->buttons() == Qt::NoButton) QTreeWidget::mouseMoveEvent(event);
    if (onMouseMove) onMouseMove(event->position().toPoint());
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (onMouseUp) onMouseUp();
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    if (onDoubleClick) onDoubleClick();
}

void ListView::dragEnterEvent(QDragEnterEvent* event) {
    // With no onDragOver set, every drag is refused. Drops ask again, so a drop is accepted on the
    // same terms as the drag over it.
    if (onDragOver && onDragOver(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ListView::dragMoveEvent(QDragMoveEvent* event) {
    if (onDragOver && onDragOver(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void ListView::dropEvent(QDropEvent* event) {
    if (!(onDragOver && onDragOver(event->mimeData()))) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (onDrop) onDrop(event->mimeData());
}

// ---- DocumentList ----

int ListView::Count() const {
    return topLevelItemCount();
}

void ListView::show(QTreeWidgetItem* item, const std::string& path) {
    const QString full = QString::fromStdString(path);
    std::string name = FileNameOf(path);
    std::string folder = FolderOf(path);
    // A trailing separator is trimmed only when the folder is longer than one character: "/docs/"
    // becomes "/docs", and "/" stays.
    if (name.empty()) name = path;  // a path that ends in its separator shows whole
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // The exact bytes, which a name that is not UTF-8 would lose in a QString.
    item->setData(0, Qt::UserRole, QByteArray::fromStdString(path));
    item->setText(0, QString::fromStdString(name));
    item->setText(1, QString::fromStdString(folder));
    item->setToolTip(0, full);
    item->setToolTip(1, full);
}

std::string ListView::Text(int position) const {
    CheckRowPosition(position, Count());
    // The stored bytes are returned, not the shown name, so the path round-trips exactly.
    return topLevelItem(position - 1)->data(0, Qt::UserRole).toByteArray().toStdString();
}

void ListView::SetText(int position, const std::string& text) {
    CheckRowPosition(position, Count());
    show(topLevelItem(position - 1), text);
}

void ListView::Append(const std::string& text) {
    show(new QTreeWidgetItem(this), text);
    // Once the rows of one addition are in, the first of them is selected and
    // current, so the keyboard acts on it at once.
    if (firstAdded_ == 0) {
        firstAdded_ = Count();
        QTimer::singleShot(0, this, [this] {
            // The range check covers rows removed before the timer fired.
            if (firstAdded_ >= 1 && firstAdded_ <= Count()) {
                clearSelection();
                Select(firstAdded_);
            }
            firstAdded_ = 0;
        });
    }
}

void ListView::Remove(int position) {
    CheckRowPosition(position, Count());
    // takeTopLevelItem detaches the item from the tree, and delete then frees it.
    delete takeTopLevelItem(position - 1);
}

void ListView::Clear() {
    clear();
}

int ListView::Selected() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) return 0;
    // Single selection means the first selected item is the only one.
    return indexOfTopLevelItem(selected.front()) + 1;
}

void ListView::Select(int position) {
    CheckRowPosition(position, Count());
    QTreeWidgetItem* item = topLevelItem(position - 1);
    // Without focus, the row is stored as awayCurrent_ rather than made current, which matches
    // what focusOutEvent leaves. Focus-in then makes it current.
    if (holdsFocus()) {
        setCurrentItem(item);
    } else {
        clearSelection();
        awayCurrent_ = indexFromItem(item);
    }
    item->setSelected(true);
}

void ListView::ScrollTo(int position) {
    CheckRowPosition(position, Count());
    scrollToItem(topLevelItem(position - 1));
}

}  // namespace quillon
