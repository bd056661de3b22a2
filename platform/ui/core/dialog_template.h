// Dialog templates as C++ data: the dialog's caption, styles, font and size
// in dialog units, and its controls with their ids, classes, texts, styles
// and places. Dialog units follow the dialog's font, as on Windows: a
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height. A program registers its templates
// by id (registerDialog) or hands them over directly.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls/control_messages.h"

namespace kv::ui {

struct DialogItem {
  std::u16string className;  // "Button", "Edit", "Static", ... or a class of the program
  std::u16string text;
  int id = -1;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;                   // WS_CHILD and WS_VISIBLE are added unless WS_POPUP
  DWORD exStyle = 0;
};

struct DialogTemplate {
  std::u16string caption;
  DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  DWORD exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::u16string fontFace = u"MS Shell Dlg";
  int fontPoints = 8;
  std::u16string className;  // empty: the dialog class "#32770"
  std::vector<DialogItem> items;
};

// Item makers with the resource script's defaults.
DialogItem LText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem CText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem RText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem PushButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem DefPushButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem AutoCheckBox(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem AutoRadioButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem GroupBox(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style = 0);
DialogItem Control(std::u16string text, int id, std::u16string className, DWORD style, int x, int y, int cx, int cy,
                   DWORD exStyle = 0);

void registerDialog(UINT id, DialogTemplate dialog);
// A registered template, or null.
const DialogTemplate* findDialog(UINT id);

// The base units of a dialog font: the average character width and the
// character height in pixels.
SIZE dialogBaseUnits(const std::u16string& face, int points);

// Makes the dialog window (hidden) and its controls, each with the dialog's
// font. WM_INITDIALOG is the caller's to send. `child` makes it a child
// window of `parent` (a property page); otherwise `parent` owns it. Null
// when the window cannot be made.
HWND createDialogWindow(const DialogTemplate& dialog, HWND parent, bool child);

}  // namespace kv::ui

// Converts a rectangle of dialog units of `dialog` into pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rc);
