// Placeholders so the window builds while the document list is being written.
#include "doclist/doclist.h"

namespace quillon {

// Each of these placeholders has an empty body, so the event changes neither the list nor any drag
// state.
void ListView1_KeyDown(DocumentList&, ConversionHost&, int) {}
void PushButton2_Click(DocumentList&, ConversionHost&, Services&) {}
void PushButton3_Click(DocumentList&, Services&) {}
void PushButton4_Click(DocumentList&, ConversionHost&, Services&) {}
void PushButton5_Click(DocumentList&, Services&) {}
// Answers as AcceptsDrop does: a drop is accepted exactly when a file list is offered.
bool ListView1_OLEDragOver(bool offersFileList) { return offersFileList; }
void ListView1_OLEDragDrop(DocumentList&, const std::vector<std::string>&) {}
void TakeSamplesSnapshot(SettingsStore&) {}
void DragReorder::MouseDown() {}
void DragReorder::ItemClick(DocumentList&) {}
void DragReorder::MouseMove(DocumentList&, ConversionHost&, int, int) {}
void DragReorder::MouseUp() {}

}  // namespace quillon
