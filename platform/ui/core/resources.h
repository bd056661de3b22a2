// A program's resources. The Windows design kept bitmaps, icons, strings,
// menus and dialog templates in the executable; here a program registers
// them by id at start (pictures drawn by our own generator or read from its
// folder, texts and templates as C++ data), and the Load functions find them
// there. Icons and cursors are handles of the layer.
#pragma once

#include <QIcon>
#include <QImage>
#include <string>

#include "platform/ui/core/ui_types.h"

// The program's instance (all resources are the process's).
HINSTANCE GetModuleHandleW(LPCWSTR name);

// A new bitmap (counted like any GDI object) of the picture registered
// under the id; null when none is.
HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name);
// Standard icons (IDI_*) with a null instance, else a registered one. The
// same handle comes back for the same id.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
BOOL DestroyIcon(HICON icon);
// The registered text, cut to fit and terminated; its length, 0 when none.
// With size 0 nothing is copied and the length is returned.
int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);

inline LPCWSTR const IDI_APPLICATION = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDI_ERROR = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDI_QUESTION = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDI_WARNING = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDI_INFORMATION = MAKEINTRESOURCEW(32516);

// Cursors: the system's shapes by id (IDC_*).
inline LPCWSTR const IDC_ARROW = MAKEINTRESOURCEW(32512);
inline LPCWSTR const IDC_IBEAM = MAKEINTRESOURCEW(32513);
inline LPCWSTR const IDC_WAIT = MAKEINTRESOURCEW(32514);
inline LPCWSTR const IDC_CROSS = MAKEINTRESOURCEW(32515);
inline LPCWSTR const IDC_SIZEALL = MAKEINTRESOURCEW(32646);
inline LPCWSTR const IDC_NO = MAKEINTRESOURCEW(32648);
inline LPCWSTR const IDC_HAND = MAKEINTRESOURCEW(32649);
inline LPCWSTR const IDC_APPSTARTING = MAKEINTRESOURCEW(32650);
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
// Shows the cursor over the window under the mouse (or the active one)
// until the next change; returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);

namespace kv::ui {

void registerBitmap(UINT id, const QImage& image);
void registerIcon(UINT id, const QImage& image);
void registerString(UINT id, std::u16string text);
std::u16string loadString(UINT id);

// An icon handle for an image (kept until DestroyIcon).
HICON iconFromImage(const QImage& image);
QIcon iconOf(HICON icon);
QImage iconImage(HICON icon);
Qt::CursorShape cursorShape(HCURSOR cursor);

}  // namespace kv::ui
