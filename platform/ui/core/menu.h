// Menus: popup menus the programs build or load from templates registered
// as C++ data, tracked as Qt menus; the window's system menu, whose items
// send WM_SYSCOMMAND and which Alt+Space opens (the window manager's own
// menu cannot take items of ours). Which item a tracked menu returns comes
// from the menu chooser: Qt's menu when a user can answer, a scripted
// chooser in tests, nothing headless.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/ui_messages.h"

constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NONOTIFY = 0x0080;

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text);
// RemoveMenu keeps a removed popup alive; DeleteMenu destroys it.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// The previous state (MF_CHECKED / MF_GRAYED...), or -1 (0xFFFFFFFF) when
// there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags);
// Shows the menu at a screen point for `owner`; sends WM_INITMENUPOPUP
// first. With TPM_RETURNCMD returns the chosen id (0: none); otherwise posts
// WM_COMMAND (WM_SYSCOMMAND for the system menu) to the owner and returns
// whether an item was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rc);
// The window's system menu (made on first use with Restore, Minimize and
// Close); revert TRUE puts the standard one back and returns null.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// A menu made from the template registered under the id.
HMENU LoadMenuW(HINSTANCE instance, LPCWSTR name);
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
BOOL DrawMenuBar(HWND hwnd);

namespace kv::ui {

// A menu template: items in order; a popup item has children.
struct MenuItem {
  std::u16string text;  // empty with MF_SEPARATOR
  UINT id = 0;
  UINT flags = MF_STRING;
  std::vector<MenuItem> popup = {};
};
void registerMenu(UINT id, std::vector<MenuItem> items);
MenuItem Separator();

// Chooses an item of a tracked menu: returns its id, or 0.
class MenuChooser {
 public:
  virtual ~MenuChooser() = default;
  virtual UINT choose(HMENU menu, HWND owner, POINT at) = 0;
};
// Installs a chooser (null: the standard one); returns the previous one.
std::shared_ptr<MenuChooser> setMenuChooser(std::shared_ptr<MenuChooser> chooser);

// Test double: answers tracked menus from a queue of ids (0 once empty) and
// records the menus it was shown (their item texts).
class ScriptedMenus : public MenuChooser {
 public:
  void answer(UINT id) { answers_.push_back(id); }
  UINT choose(HMENU menu, HWND owner, POINT at) override;
  struct Shown {
    HWND owner;
    POINT at;
    std::vector<std::u16string> items;
  };
  const std::vector<Shown>& shown() const { return shown_; }

 private:
  std::vector<UINT> answers_;
  std::vector<Shown> shown_;
};

}  // namespace kv::ui
