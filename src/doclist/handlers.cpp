/*
 * Implements the document list's handlers: the button commands that add files, folder trees or
 * samples, the Delete key, drops, row moves and drag reordering. Commands run their steps through
 * a Trap built with the command's report location. While AddFolderTree appends rows it sets the
 * hourglass pointer. busy reads that pointer, and the Delete key and Clear List then leave the
 * list alone. DragReorder keeps the button state and the dragged row from MouseDown through
 * ItemClick and MouseMove to MouseUp.
 */
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/document_kinds.h"
#include "core/error_report.h"
#include "core/identity.h"
#include "core/report_locations.h"
#include "core/text.h"
#include "core/translation.h"
#include "core/window_pointer.h"
#include "doclist/doclist.h"
#include "doclist/document_list.h"
#include "doclist/samples.h"
#include "doclist/walk.h"
#include "settings/settings.h"
#include "system/file_helpers.h"
#include "system/places.h"

namespace quillon {

namespace {

constexpr int kDeleteKey = 46;

bool busy(WindowPointer& window) {
    return window.MousePointer() == pointer::kHourglass;
}

}  // namespace

void ListKeyPressed(DocumentList& list, WindowPointer& window, int keyCode) {
    if (keyCode != kDeleteKey) return;
    if (busy(window)) return;
    if (list.Count() == 0) return;
    const int selected = list.Selected();
    // With rows but none selected, nothing is removed.
    if (selected < 1 || selected > list.Count()) return;
    list.Remove(selected);
}

void ClearList(DocumentList& list, WindowPointer& window, Dialogs& dialogs) {
    Trap trap(dialogs, ReportLocation(where::kClearList));
    trap.step(1, [&] {
        if (!busy(window)) list.Clear();
    });
}

void AddFiles(DocumentList& list, Dialogs& dialogs) {
    Trap trap(dialogs, ReportLocation(where::kAddFiles));
    // Set up before the dialog step so the dialog's buffer-too-small error has this message as its
    // handler.
    trap.expect(errors::kDialogBufferTooSmall, [&] {
        ShowInfo(dialogs, Tr("DocumentList", "You've selected too many files to add.") + "\r\r" +
                              Tr("DocumentList", "Please try adding via the \"Add All\" button."));
    });
    OpenFileRequest request;
    request.title = Tr("DocumentList", "Add File(s) - Use Ctrl & Shift to select multiple files");
    // The names are translated where the dialog shows them.
    request.filter = DocumentsFilter() + "|Word Documents (*.do*)|*.do*|All Files (*.*)|*.*";
    request.multiSelect = true;
    std::string result;
    trap.step(1, [&] { result = dialogs.openFileDialog(request); });
    // An empty result adds nothing.
    if (trap.left() || result.empty()) return;

    // A single part is one full path. Several parts are the folder followed by the chosen names,
    // so "/d\0a.doc\0b.doc" appends /d/a.doc and /d/b.doc through CleanPath.
    const std::vector<std::string> parts = SplitAt(result, '\0');
    if (parts.size() == 1) {
        trap.step(2, [&] { list.Append(parts[0]); });
        return;
    }
    for (size_t i = 1; i < parts.size(); ++i) {
        trap.step(3, [&] { list.Append(CleanPath(parts[0] + "/" + parts[i])); });
    }
}

void AddFolderTree(DocumentList& list, WindowPointer& window, Dialogs& dialogs,
                   SettingsStore& settings) {
    Trap trap(dialogs, ReportLocation(where::kAddFolderTree));

    std::string extension;
    trap.step(1, [&] {
        extension = dialogs.inputBox(
            Tr("DocumentList", "Enter file extension to load:") + "\r\r" +
                Tr("DocumentList",
                   "(* for all files, txt for all txt files, doc for all doc files, etc.)"),
            ApplicationTitle(), settings.read(keys::kExtension, defaults::kExtension));
    });
    // An empty answer ends the command before anything is saved; a given answer becomes the next
    // default.
    if (extension.empty()) return;
    trap.step(2, [&] { settings.write(keys::kExtension, extension); });

    std::string startFolder;
    trap.step(3, [&] { startFolder = settings.read(keys::kLastFolder, ""); });
    // BrowseForFolder never throws, so it runs outside a step; an empty folder ends the command
    // before the last folder is saved.
    const std::string folder =
        BrowseForFolder(dialogs, Tr("DocumentList", "Please select folder:"), startFolder);
    if (folder.empty()) return;
    trap.step(4, [&] { settings.write(keys::kLastFolder, folder); });

    // The hourglass is set only around the search, so the Delete key and Clear List leave the list
    // alone while rows are being appended.
    trap.step(5, [&] { window.SetMousePointer(pointer::kHourglass); });
    trap.step(6, [&] { AddDocumentsUnder(list, folder, ExtensionPattern(extension), &dialogs); });
    trap.step(7, [&] { window.SetMousePointer(pointer::kDefault); });
}

void LoadSamples(DocumentList& list, Dialogs& dialogs, SettingsStore& settings) {
    Trap trap(dialogs, ReportLocation(where::kLoadSamples));
    trap.step(1, [&] { LoadSampleFiles(list, dialogs, settings); });
}

bool AcceptsDrop(bool offersFileList) {
    return offersFileList;
}

void DropOnList(DocumentList& list, const std::vector<std::string>& paths, Dialogs* report) {
    for (const auto& path : paths) {
        if (IsFolderPath(path)) {
            // Every file of a dropped folder tree, whatever the extension setting says.
            AddDocumentsUnder(list, path, "*.*", report);
        } else {
            // A file path is appended as given, with no CleanPath and no duplicate check.
            list.Append(path);
        }
    }
}

std::string DragPointerPath() {
    return AppFolder() + "/drag.ico";
}

void DragReorder::MouseDown() {
    buttonDown_ = true;
}

void DragReorder::ItemClick(DocumentList& list) {
    // The source row is the selection at click time; MouseMove then follows the row as it moves.
    dragPointer_ = true;
    sourceRow_ = list.Selected();
}

// Swaps the two rows' texts instead of removing and inserting, so Count never changes. With rows
// a,b,c, row 3 selected and step -1, the rows become a,c,b and 2 is selected and returned.
int MoveSelectedRow(DocumentList& list, int step) {
    const int from = list.Selected();
    const int to = from + step;
    // to equals from only when step is 0.
    if (from < 1 || from > list.Count() || to < 1 || to > list.Count() || to == from) return 0;
    const std::string moved = list.Text(from);
    list.SetText(from, list.Text(to));
    list.SetText(to, moved);
    list.Select(to);
    list.ScrollTo(to);
    return to;
}

// The band is a fifth of the height, rounded down. With height 100, y from 0 to 19 is Top, 80 to
// 99 is Bottom and the rest None. Below height 5 the band is empty: only y below 0 is Top, and
// only y at or past height is Bottom.
ListEdge ListEdgeAt(int y, int height) {
    const int band = height / 5;
    if (y < band) return ListEdge::Top;
    if (y >= height - band) return ListEdge::Bottom;
    return ListEdge::None;
}

void DragReorder::MouseMove(DocumentList& list, WindowPointer& window, int rowUnderPointer,
                            ListEdge edge) {
    // The pointer is reset on every move, even with no button held, but an hourglass is left alone
    // so the busy guard holds.
    if (!busy(window)) window.SetMousePointer(pointer::kDefault);
    if (!buttonDown_) return;
    const int count = list.Count();
    if (rowUnderPointer < 1 || rowUnderPointer > count) return;
    // The dragged row may have gone since the click (removed or cleared).
    if (sourceRow_ < 1 || sourceRow_ > count) return;
    const std::string dragged = list.Text(sourceRow_);
    const std::string target = list.Text(rowUnderPointer);
    // Equal texts mean the pointer is still over the dragged row (or over a row with the same
    // path), so nothing is swapped.
    if (dragged == target) return;

    list.SetText(sourceRow_, target);
    list.SetText(rowUnderPointer, dragged);
    list.Select(rowUnderPointer);
    // The dragged position follows each swap: dragging from row 2 over rows 3 and then 4 walks its
    // path down one place at a time.
    sourceRow_ = rowUnderPointer;

    // Near an edge the neighbour beyond the target is scrolled into view, so the drag can go on
    // past the visible rows.
    if (edge == ListEdge::Top && rowUnderPointer > 1) {
        list.ScrollTo(rowUnderPointer - 1);
    } else if (edge == ListEdge::Bottom && count > rowUnderPointer) {
        list.ScrollTo(rowUnderPointer + 1);
    }
}

// sourceRow_ is left as it was; only the next ItemClick replaces it.
void DragReorder::MouseUp() {
    buttonDown_ = false;
    dragPointer_ = false;
}

}  // namespace quillon
