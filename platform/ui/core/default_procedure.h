// The layer's default window procedure, asked first by DefWindowProcW: the
// class behaviour of the window (a control's messages), then painting and
// erasing, colours of child controls, system commands, fonts and icons, the
// dialog keys (Enter presses the default button, Esc cancels) and, last,
// the widget's own reaction to input the program passed on.
#pragma once

#include "platform/ui/core/ui_types.h"

namespace kv::ui {

LRESULT defaultProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);

// The id of a dialog's default push button (DM_GETDEFID's answer, else IDOK).
int defaultButtonId(HWND dialog);

}  // namespace kv::ui
