#include "ui/list_view.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace quillon {

namespace {
constexpr int kDeleteKeyCode = 46;

// The key codes the list's key handler compares with.
int keyCodeOf(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) return kDeleteKeyCode;
    const int key = event->key();
    return key >= 0x20 && key <= 0x7e ? key : 0;
}
}  // namespace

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
    header()->setStretchLastSection(false);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    const int code = keyCodeOf(event);
    if (onKeyDown) onKeyDown(code);
    if (code == kDeleteKeyCode) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ListView::mousePressEvent(QMouseEvent* event) {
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

}  // namespace quillon
