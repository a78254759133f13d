#pragma once

// doclist/: the document list and what fills it: files, folder trees,
// drops, drag reordering, the samples. Uses core, system and settings.

#include <string>
#include <vector>

namespace quillon {

class WindowPointer;
class DocumentList;
class Dialogs;
class SettingsStore;

// The document list's handlers. `window` gives the window's pointer (the busy guard).

// Delete key (code 46) or a double-click (pass 46): removes the selected row
// unless the pointer is the hourglass.
void ListKeyPressed(DocumentList& list, WindowPointer& window, int keyCode);
// "Clear List".
void ClearList(DocumentList& list, WindowPointer& window, Dialogs& dialogs);
// "Add Word Files".
void AddFiles(DocumentList& list, Dialogs& dialogs);
// "Add All Word Files In Folder".
void AddFolderTree(DocumentList& list, WindowPointer& window, Dialogs& dialogs,
                   SettingsStore& settings);
// "Load Sample/Example Files".
void LoadSamples(DocumentList& list, Dialogs& dialogs, SettingsStore& settings);

// Drag-over: true when the dragged data carries a file list.
bool AcceptsDrop(bool offersFileList);
// Drop of files and folders, in the order delivered. Unexpected failures of a
// dropped folder's search are reported on `report`, as the folder button's are.
void DropOnList(DocumentList& list, const std::vector<std::string>& paths, Dialogs* report);

// Records the sample files under "Snapshot" (first start).
void TakeSamplesSnapshot(SettingsStore& settings);

// The drag pointer's picture beside the program; a missing file means the
// standard pointer.
std::string DragPointerPath();

// Alt+Up or Alt+Down (Ctrl too) and the list's menu: moves the selected row one
// place up (step -1) or down (+1); the selection follows it. Returns its new
// place, 0 when nothing moved (no row selected, or already at that end).
int MoveSelectedRow(DocumentList& list, int step);

// Where the pointer is in the list while a row is dragged, by the list's own
// edges: within the fifth of its height at the top or at the bottom.
enum class ListEdge { None, Top, Bottom };
ListEdge ListEdgeAt(int y, int height);

// Drag reordering state and handlers; positions are 1-based, 0 is "no row".
class DragReorder {
  public:
    void MouseDown();
    // Item click on a row: the drag pointer and the row being dragged.
    void ItemClick(DocumentList& list);
    // One move: rowUnderPointer from hit-testing (0 over no row), `edge` where
    // the pointer is in the list. Sets the window's pointer to the default
    // unless it is the hourglass; while the button is held, exchanges the
    // dragged row's text with the row under the pointer and, near an edge,
    // scrolls the next row that way into view.
    void MouseMove(DocumentList& list, WindowPointer& window, int rowUnderPointer, ListEdge edge);
    // Release: the list's pointer goes back to the arrow; sourceRow() survives.
    void MouseUp();

    bool buttonDown() const { return buttonDown_; }
    int sourceRow() const { return sourceRow_; }
    bool showsDragPointer() const { return dragPointer_; }

  private:
    bool buttonDown_ = false;
    int sourceRow_ = 0;
    bool dragPointer_ = false;
};

}  // namespace quillon
