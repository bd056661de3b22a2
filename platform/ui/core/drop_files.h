// Dropped files: the HDROP of WM_DROPFILES. A drop lives in a table of the
// layer until the message that carries it has been handled (DragFinish only
// marks it finished), so a handle kept longer reads as empty, never as freed
// memory.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/core/ui_types.h"

// index 0xFFFFFFFF: the number of files. Otherwise copies file `index` (cut
// to fit `size`, terminated) and returns its length; with a null buffer,
// the length alone. 0 for an unknown drop or index.
UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size);
// Where the drop happened, in the window's client coordinates.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);
// Windows that accept files get WM_DROPFILES with the local files of a drop.
void DragAcceptFiles(HWND hwnd, BOOL accept);

namespace kv::ui {

HDROP makeDrop(std::vector<std::u16string> files, POINT point);
void releaseDrop(HDROP drop);
// The files of a live drop (empty for an unknown one).
std::vector<std::u16string> dropFiles(HDROP drop);

}  // namespace kv::ui
