/*
 * Keeps program dialog templates in a mutex-guarded map by id and turns a template into live
 * windows. Positions and sizes are scaled from dialog units to pixels with base units measured
 * from the template's font. Those base units are stored per dialog window so MapDialogRect applies
 * the same scale later. Each dialog gets one font shared by its controls, and the window's end
 * hook deletes that font and the stored units.
 */
#include "platform/ui/core/dialog_template.h"

#include <QFontMetrics>
#include <map>
#include <mutex>

#include "platform/ui/core/fonts.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/win32/error.h"

namespace kv::ui {
namespace {

struct Dialogs {
  std::mutex lock;
  std::map<UINT, DialogTemplate> templates;
};

Dialogs& dialogs() {
  static Dialogs* d = new Dialogs;
  return *d;
}

// The base units each dialog was made with, for MapDialogRect.
std::map<HWND, SIZE>& dialogUnits() {
  static std::map<HWND, SIZE> units;
  return units;
}

// Shared by the makers below; exStyle is 0 here, and only Control takes one.
DialogItem item(std::u16string cls, std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return DialogItem{std::move(cls), std::move(text), id, x, y, cx, cy, style, 0};
}

}  // namespace

DialogItem LText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Static", std::move(text), id, x, y, cx, cy, SS_LEFT | WS_GROUP | style);
}
DialogItem CText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Static", std::move(text), id, x, y, cx, cy, SS_CENTER | WS_GROUP | style);
}
DialogItem RText(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Static", std::move(text), id, x, y, cx, cy, SS_RIGHT | WS_GROUP | style);
}
DialogItem PushButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Button", std::move(text), id, x, y, cx, cy, BS_PUSHBUTTON | WS_TABSTOP | style);
}
DialogItem DefPushButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Button", std::move(text), id, x, y, cx, cy, BS_DEFPUSHBUTTON | WS_TABSTOP | style);
}
DialogItem EditText(int id, int x, int y, int cx, int cy, DWORD style) {
  return DialogItem{u"Edit", u"", id, x, y, cx, cy, ES_LEFT | WS_BORDER | WS_TABSTOP | style, 0};
}
DialogItem AutoCheckBox(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Button", std::move(text), id, x, y, cx, cy, BS_AUTOCHECKBOX | WS_TABSTOP | style);
}
DialogItem AutoRadioButton(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  // Unlike the other buttons, radio buttons get no WS_TABSTOP.
  return item(u"Button", std::move(text), id, x, y, cx, cy, BS_AUTORADIOBUTTON | style);
}
DialogItem GroupBox(std::u16string text, int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"Button", std::move(text), id, x, y, cx, cy, BS_GROUPBOX | style);
}
DialogItem ComboBox(int id, int x, int y, int cx, int cy, DWORD style) {
  // A nonzero style replaces CBS_DROPDOWNLIST rather than adding to it; WS_TABSTOP is added either
  // way.
  return item(u"ComboBox", u"", id, x, y, cx, cy, (style ? style : CBS_DROPDOWNLIST) | WS_TABSTOP);
}
DialogItem ListBox(int id, int x, int y, int cx, int cy, DWORD style) {
  return item(u"ListBox", u"", id, x, y, cx, cy, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | style);
}
DialogItem Control(std::u16string text, int id, std::u16string className, DWORD style, int x, int y, int cx, int cy,
                   DWORD exStyle) {
  return DialogItem{std::move(className), std::move(text), id, x, y, cx, cy, style, exStyle};
}

void registerDialog(UINT id, DialogTemplate dialog) {
  auto& d = dialogs();
  std::lock_guard g(d.lock);
  d.templates[id] = std::move(dialog);
}

// The pointer leads into the map's node, which std::map does not move when other ids are added.
// Registering the same id again assigns a new template in place.
const DialogTemplate* findDialog(UINT id) {
  auto& d = dialogs();
  std::lock_guard g(d.lock);
  auto it = d.templates.find(id);
  return it == d.templates.end() ? nullptr : &it->second;
}

SIZE dialogBaseUnits(const std::u16string& face, int points) {
  const QFontMetrics m(makeFont(face, pointsToHeight(points)));
  // Windows: the average width of the 52 Latin letters, rounded.
  const int width = (m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
  // Clamped to 1 so dialog-unit scaling never collapses to zero.
  return SIZE{std::max(width, 1), std::max(m.height(), 1)};
}

HWND createDialogWindow(const DialogTemplate& dialog, HWND parent, bool child) {
  const SIZE base = dialogBaseUnits(dialog.fontFace, dialog.fontPoints);
  // Four horizontal units per average character width and eight vertical units per height. With
  // base units 6 by 13, x = 100 becomes 150 pixels and y = 50 becomes 81.
  auto px = [&](int dx) { return MulDiv(dx, base.cx, 4); };
  auto py = [&](int dy) { return MulDiv(dy, base.cy, 8); };
  // Made hidden so the caller can send WM_INITDIALOG before showing it.
  DWORD style = dialog.style & ~WS_VISIBLE;
  // A child page drops the popup, caption and system menu styles.
  if (child) style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
  const std::u16string cls = dialog.className.empty() ? std::u16string(u"#32770") : dialog.className;
  HWND hwnd = CreateWindowExW(dialog.exStyle, cls.c_str(), dialog.caption.c_str(), style, px(dialog.x), py(dialog.y),
                              px(dialog.cx), py(dialog.cy), parent, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!hwnd) return nullptr;
  dialogUnits()[hwnd] = base;
  // Uses the same negative height that was measured for the base units.
  HFONT font = CreateFontW(pointsToHeight(dialog.fontPoints), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                           dialog.fontFace.c_str());
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // The dialog owns its font; it goes with the window.
  if (auto host = hostOf(hwnd)) {
    host->atEnd.push_back([font, hwnd] {
      DeleteObject(font);
      dialogUnits().erase(hwnd);
    });
  }
  for (const DialogItem& it : dialog.items) {
    DWORD itemStyle = it.style;
    // Popup items keep their style as given and are neither made children nor shown.
    if (!(itemStyle & WS_POPUP)) itemStyle |= WS_CHILD | WS_VISIBLE;
    HWND control = CreateWindowExW(
        it.exStyle, it.className.c_str(), it.text.c_str(), itemStyle, px(it.x), py(it.y), px(it.cx), py(it.cy), hwnd,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(it.id)), GetModuleHandleW(nullptr), nullptr);
    // A control that cannot be made is skipped; the rest are still created.
    if (control) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  return hwnd;
}

}  // namespace kv::ui

BOOL MapDialogRect(HWND dialog, LPRECT rc) {
  auto& units = kv::ui::dialogUnits();
  auto it = units.find(dialog);
  // A window not made by createDialogWindow, or one whose end hook has run, has no units and
  // fails.
  if (!rc || it == units.end()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const SIZE base = it->second;
  // Uses the same formulas as createDialogWindow, so mapped rectangles line up with the controls'
  // pixels.
  rc->left = MulDiv(rc->left, base.cx, 4);
  rc->right = MulDiv(rc->right, base.cx, 4);
  rc->top = MulDiv(rc->top, base.cy, 8);
  rc->bottom = MulDiv(rc->bottom, base.cy, 8);
  return TRUE;
}
