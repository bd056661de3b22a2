/*
 * Keeps menus in a global table keyed by counter handles. Each menu is a shared list of items, and
 * a popup item holds its child's handle. The Win32-style calls find items by position in one menu,
 * or by command id searched depth-first through popups, and then edit that item or the vector
 * holding it. TrackPopupMenu asks the installed MenuChooser, by default a Qt menu built from the
 * items and created on first use, then returns or posts the chosen id. Templates registered by id
 * feed LoadMenuW, and per-window tables hold each window's system menu and menu bar.
 */
#include "platform/ui/core/menu.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <map>
#include <mutex>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/win32/error.h"

namespace kv::ui {
namespace {

// sub is set for a popup item and id for a command; the flags never keep MF_BYPOSITION.
struct Item {
  std::u16string text;
  UINT id = 0;
  UINT flags = 0;
  HMENU sub = nullptr;
};

// system makes TrackPopupMenu post WM_SYSCOMMAND instead of WM_COMMAND.
struct Menu {
  bool popup = true;
  bool system = false;
  HWND systemOwner = nullptr;
  std::vector<Item> items;
};

// Menus are held by shared_ptr, so a menu returned by find stays alive after the lock is released,
// even if DestroyMenu erases its entry meanwhile.
struct Menus {
  std::recursive_mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<Menu>> menus;
  std::map<HWND, HMENU> systemMenus;
  std::map<HWND, HMENU> bars;
  std::map<UINT, std::vector<MenuItem>> templates;
  std::uintptr_t next = 0x30000;
  std::shared_ptr<MenuChooser> chooser;
};

Menus& menus() {
  // Never deleted, so it stays usable during static destruction.
  static Menus* m = new Menus;
  return *m;
}

std::shared_ptr<Menu> find(HMENU h) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  auto it = m.menus.find(reinterpret_cast<std::uintptr_t>(h));
  // A handle that is unknown or already destroyed gives null.
  return it == m.menus.end() ? nullptr : it->second;
}

HMENU make(bool popup) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  auto menu = std::make_shared<Menu>();
  menu->popup = popup;
  std::uintptr_t id = m.next++;
  m.menus[id] = menu;
  return reinterpret_cast<HMENU>(id);
}

// The item an id or position names; with MF_BYCOMMAND the search goes into
// popups, as on Windows.
Item* locate(HMENU h, UINT item, UINT flags, std::shared_ptr<Menu>* owner = nullptr, size_t* index = nullptr) {
  auto menu = find(h);
  if (!menu) return nullptr;
  // By position, only this menu's own items count; an index past the end gives null.
  if (flags & MF_BYPOSITION) {
    if (item >= menu->items.size()) return nullptr;
    if (owner) *owner = menu;
    if (index) *index = item;
    return &menu->items[item];
  }
  // Each item is checked before its submenu and that submenu before the next item, so the first
  // match in that order wins. owner receives the menu that actually holds the item, which can be a
  // submenu. The returned pointer is invalid once that vector changes.
  for (size_t i = 0; i < menu->items.size(); ++i) {
    Item& it = menu->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == item) {
      if (owner) *owner = menu;
      if (index) *index = i;
      return &it;
    }
    if (it.sub)
      if (Item* inner = locate(it.sub, item, flags, owner, index)) return inner;
  }
  return nullptr;
}

Item makeItem(UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  Item it;
  // MF_BYPOSITION only addresses an item, so it is not kept as item state.
  it.flags = flags & ~MF_BYPOSITION;
  if (flags & MF_POPUP)
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
  else
    it.id = static_cast<UINT>(idOrPopup);
  // Separators keep empty text even when text is passed.
  if (text && !(flags & MF_SEPARATOR)) it.text = text;
  return it;
}

// Recursive: each template popup becomes its own popup menu, appended under the item's text and
// flags.
HMENU build(const std::vector<MenuItem>& items) {
  HMENU h = CreatePopupMenu();
  for (const MenuItem& item : items) {
    if (item.flags & MF_SEPARATOR)
      AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
    else if (!item.popup.empty())
      AppendMenuW(h, MF_POPUP | item.flags, reinterpret_cast<UINT_PTR>(build(item.popup)), item.text.c_str());
    else
      AppendMenuW(h, item.flags, item.id, item.text.c_str());
  }
  return h;
}

// A disabled popup is still filled. Each action's data holds its command id, which QtMenuChooser
// returns.
void fillQMenu(QMenu& qmenu, HMENU h) {
  auto menu = find(h);
  if (!menu) return;
  for (const Item& it : menu->items) {
    if (it.flags & MF_SEPARATOR) {
      qmenu.addSeparator();
      continue;
    }
    QString text = QString::fromUtf16(it.text.data(), static_cast<qsizetype>(it.text.size()));
    if (it.sub) {
      QMenu* sub = qmenu.addMenu(text);
      sub->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
      fillQMenu(*sub, it.sub);
      continue;
    }
    QAction* action = qmenu.addAction(text);
    action->setData(it.id);
    action->setEnabled(!(it.flags & (MF_GRAYED | MF_DISABLED)));
    if (it.flags & MF_CHECKED) {
      action->setCheckable(true);
      action->setChecked(true);
    }
  }
}

// Qt's menu when someone can answer; nothing headless.
class QtMenuChooser final : public MenuChooser {
 public:
  UINT choose(HMENU menu, HWND owner, POINT at) override {
    // Headless, nothing is shown and 0 means no choice.
    if (headless()) return 0;
    QMenu qmenu(widgetOf(owner));
    fillQMenu(qmenu, menu);
    // exec blocks until the menu closes; dismissing it gives null, and so 0.
    QAction* chosen = qmenu.exec(QPoint(at.x, at.y));
    return chosen ? chosen->data().toUInt() : 0;
  }
};

std::shared_ptr<MenuChooser> chooser() {
  auto& m = menus();
  std::lock_guard g(m.lock);
  // Created on first use, so setMenuChooser(nullptr) brings back a fresh Qt chooser on the next
  // track.
  if (!m.chooser) m.chooser = std::make_shared<QtMenuChooser>();
  return m.chooser;
}

void collectTexts(HMENU h, std::vector<std::u16string>& out) {
  auto menu = find(h);
  if (!menu) return;
  for (const Item& it : menu->items) {
    // Separators are recorded as "-" and submenu texts follow their popup item, depth-first.
    // "Open", then popup "Recent" holding "a.txt", gives {"Open", "Recent", "a.txt"}.
    out.push_back(it.flags & MF_SEPARATOR ? u"-" : it.text);
    if (it.sub) collectTexts(it.sub, out);
  }
}

}  // namespace

void registerMenu(UINT id, std::vector<MenuItem> items) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  // Registering an id again replaces its template.
  m.templates[id] = std::move(items);
}

MenuItem Separator() { return MenuItem{u"", 0, MF_SEPARATOR, {}}; }

std::shared_ptr<MenuChooser> setMenuChooser(std::shared_ptr<MenuChooser> next) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  auto previous = m.chooser;
  m.chooser = std::move(next);
  return previous;
}

UINT ScriptedMenus::choose(HMENU menu, HWND owner, POINT at) {
  // Every shown menu is recorded, even after the answers run out.
  Shown s{owner, at, {}};
  collectTexts(menu, s.items);
  shown_.push_back(std::move(s));
  if (answers_.empty()) return 0;
  UINT id = answers_.front();
  answers_.erase(answers_.begin());
  return id;
}

}  // namespace kv::ui

using namespace kv::ui;

HMENU CreateMenu() { return make(false); }
HMENU CreatePopupMenu() { return make(true); }

// Submenus are destroyed first, recursively. A popup taken out with RemoveMenu is no longer among
// the items, so it survives.
BOOL DestroyMenu(HMENU h) {
  auto menu = find(h);
  if (!menu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  for (const Item& it : menu->items)
    if (it.sub) DestroyMenu(it.sub);
  auto& m = menus();
  std::lock_guard g(m.lock);
  m.menus.erase(reinterpret_cast<std::uintptr_t>(h));
  return TRUE;
}

BOOL AppendMenuW(HMENU h, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  auto menu = find(h);
  // An unknown menu fails without setting an error code.
  if (!menu) return FALSE;
  menu->items.push_back(makeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL InsertMenuW(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  auto menu = find(h);
  if (!menu) return FALSE;
  size_t at = menu->items.size();
  if (flags & MF_BYPOSITION) {
    // A position past the end is clamped, so position 99 in a three-item menu appends.
    at = std::min<size_t>(position, menu->items.size());
  } else {
    std::shared_ptr<Menu> owner;
    size_t index = 0;
    // By command, the new item goes before the found item, in whichever submenu holds it. If the
    // id is not found, the item is appended to h itself.
    if (locate(h, position, flags, &owner, &index)) {
      owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(index), makeItem(flags, idOrPopup, text));
      return TRUE;
    }
  }
  menu->items.insert(menu->items.begin() + static_cast<std::ptrdiff_t>(at), makeItem(flags, idOrPopup, text));
  return TRUE;
}

BOOL ModifyMenuW(HMENU h, UINT position, UINT flags, UINT_PTR idOrPopup, LPCWSTR text) {
  // The whole item is replaced, text and flags included; a submenu the item held is not destroyed.
  Item* it = locate(h, position, flags);
  if (!it) return FALSE;
  *it = makeItem(flags, idOrPopup, text);
  return TRUE;
}

BOOL RemoveMenu(HMENU h, UINT position, UINT flags) {
  std::shared_ptr<Menu> owner;
  size_t index = 0;
  if (!locate(h, position, flags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU h, UINT position, UINT flags) {
  std::shared_ptr<Menu> owner;
  size_t index = 0;
  Item* it = locate(h, position, flags, &owner, &index);
  if (!it) return FALSE;
  // sub is copied first because it points into the vector the erase changes.
  HMENU sub = it->sub;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) DestroyMenu(sub);
  return TRUE;
}

DWORD CheckMenuItem(HMENU h, UINT item, UINT flags) {
  Item* it = locate(h, item, flags);
  // Returns the old MF_CHECKED bit or 0. Only MF_CHECKED is taken from flags, so MF_UNCHECKED (0)
  // clears the check.
  if (!it) return 0xFFFFFFFF;
  DWORD previous = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU h, UINT item, UINT flags) {
  Item* it = locate(h, item, flags);
  // Returns the old gray/disabled bits: an item that had MF_GRAYED returns 1.
  if (!it) return -1;
  BOOL previous = static_cast<BOOL>(it->flags & (MF_GRAYED | MF_DISABLED));
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return previous;
}

UINT GetMenuState(HMENU h, UINT item, UINT flags) {
  Item* it = locate(h, item, flags);
  if (!it) return 0xFFFFFFFF;
  UINT state = it->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_POPUP);
  // A popup's item count goes above the low byte: a popup with 3 items gives (3 << 8) | MF_POPUP =
  // 0x310.
  if (it->sub) state |= static_cast<UINT>(GetMenuItemCount(it->sub)) << 8;
  return state;
}

HMENU GetSubMenu(HMENU h, int position) {
  auto menu = find(h);
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return nullptr;
  // A command item gives null.
  return menu->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU h) {
  auto menu = find(h);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU h, int position) {
  auto menu = find(h);
  if (!menu || position < 0 || position >= static_cast<int>(menu->items.size())) return 0xFFFFFFFF;
  const Item& it = menu->items[static_cast<size_t>(position)];
  // A popup item has no command id, so it gives 0xFFFFFFFF.
  return it.sub ? 0xFFFFFFFF : it.id;
}

int GetMenuStringW(HMENU h, UINT item, LPWSTR buffer, int size, UINT flags) {
  Item* it = locate(h, item, flags);
  if (!it) return 0;
  // With no buffer the full length is returned.
  if (!buffer || size <= 0) return static_cast<int>(it->text.size());
  // Text is cut to leave room for the terminator: size 4 with "Close" copies "Clo" and returns 3.
  size_t n = std::min<size_t>(it->text.size(), static_cast<size_t>(size - 1));
  std::copy_n(it->text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL TrackPopupMenu(HMENU h, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  auto menu = find(h);
  if (!menu) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The owner is notified synchronously before choosing, so its check and gray changes show in the
  // menu it is given.
  if (!(flags & TPM_NONOTIFY) && owner) SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), 0);
  const UINT id = chooser()->choose(h, owner, POINT{x, y});
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  // Posted, not sent, so the command arrives after TrackPopupMenu has returned.
  if (id && owner) PostMessageW(owner, menu->system ? WM_SYSCOMMAND : WM_COMMAND, id, 0);
  return id ? TRUE : FALSE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  auto& m = menus();
  HMENU existing = nullptr;
  {
    std::lock_guard g(m.lock);
    auto it = m.systemMenus.find(hwnd);
    if (it != m.systemMenus.end()) existing = it->second;
  }
  // Revert destroys our menu and drops its entry; the next call without revert builds a fresh one.
  if (revert) {
    if (existing) {
      DestroyMenu(existing);
      std::lock_guard g(m.lock);
      m.systemMenus.erase(hwnd);
    }
    return nullptr;
  }
  if (existing) return existing;
  // Only a live window gets a system menu.
  if (!IsWindow(hwnd)) return nullptr;
  HMENU h = CreatePopupMenu();
  AppendMenuW(h, MF_STRING, SC_RESTORE, u"&Restore");
  AppendMenuW(h, MF_STRING, SC_MINIMIZE, u"Mi&nimize");
  AppendMenuW(h, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(h, MF_STRING, SC_CLOSE, u"&Close\tAlt+F4");
  find(h)->system = true;
  {
    std::lock_guard g(m.lock);
    m.systemMenus[hwnd] = h;
  }
  // Alt+Space is bound only when the window's widget is a top-level widget.
  if (QWidget* w = widgetOf(hwnd); w && w->isWindow()) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), w);
    // GetSystemMenu is called on each activation, so the shortcut finds a menu rebuilt after a
    // revert. The menu opens at the window's top-left corner in screen coordinates.
    QObject::connect(shortcut, &QShortcut::activated, w, [hwnd] {
      if (HMENU sys = GetSystemMenu(hwnd, FALSE)) {
        QWidget* widget = widgetOf(hwnd);
        QPoint at = widget ? widget->mapToGlobal(QPoint(0, 0)) : QPoint();
        TrackPopupMenu(sys, TPM_LEFTALIGN, at.x(), at.y(), 0, hwnd, nullptr);
      }
    });
    // When the widget goes away its system menu is destroyed and its table entry removed.
    QObject::connect(w, &QObject::destroyed, [hwnd] { GetSystemMenu(hwnd, TRUE); });
  }
  return h;
}

HMENU LoadMenuW(HINSTANCE, LPCWSTR name) {
  std::vector<MenuItem> items;
  {
    auto& m = menus();
    std::lock_guard g(m.lock);
    // The pointer's value is read as the template id given to registerMenu.
    auto it = m.templates.find(static_cast<UINT>(reinterpret_cast<std::uintptr_t>(name)));
    if (it == m.templates.end()) {
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return nullptr;
    }
    // The template is copied under the lock, and building then runs without holding it.
    items = it->second;
  }
  // The template's items move into a menu of the top level kind; the
  // popup that built them is dropped (its popups live on in the items).
  HMENU bar = CreateMenu();
  HMENU built = build(items);
  // The copied items keep their submenu handles, so the popups built for them now belong to the
  // bar. Erasing built's entry removes only that top popup.
  find(bar)->items = find(built)->items;
  auto& m = menus();
  std::lock_guard g(m.lock);
  m.menus.erase(reinterpret_cast<std::uintptr_t>(built));
  return bar;
}

// The handle is recorded without any check; a null menu is stored too and GetMenu returns it.
BOOL SetMenu(HWND hwnd, HMENU menu) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  m.bars[hwnd] = menu;
  return TRUE;
}

HMENU GetMenu(HWND hwnd) {
  auto& m = menus();
  std::lock_guard g(m.lock);
  auto it = m.bars.find(hwnd);
  return it == m.bars.end() ? nullptr : it->second;
}

// Nothing is drawn; it always returns TRUE.
BOOL DrawMenuBar(HWND) { return TRUE; }
