/*
 * Keeps the registered hotkeys in one shared table and grabs each key combination through a
 * backend, X11 by default and made on first use. The X11 backend watches key events: a press of a
 * registered combination goes through hotkeyPressed, which posts WM_HOTKEY to the registering
 * window or thread, and a release clears the pressed mark used by MOD_NOREPEAT. The table's mutex
 * is not recursive, so backend calls and the press and release handling run only after it is
 * released. A separate table keeps global atoms with reference counts.
 */
#include "platform/ui/services/hotkeys.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "platform/ui/core/application.h"
#include "platform/ui/services/x11_connection.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"
#include "platform/win32/thread.h"

// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/Xlib.h>

namespace kv::ui {
namespace {

// MOD_NOREPEAT lies outside this mask, so it never takes part in matching or grabbing and only
// changes how repeats are handled.
constexpr UINT kModifierMask = MOD_ALT | MOD_CONTROL | MOD_SHIFT | MOD_WIN;

struct Registration {
  HWND hwnd;
  int id;
  UINT modifiers;
  UINT vk;
  DWORD threadId;
  bool down = false;  // for MOD_NOREPEAT
};

struct Hotkeys {
  std::mutex lock;
  std::vector<Registration> registrations;
  std::shared_ptr<HotkeyBackend> backend;
};

Hotkeys& hotkeys() {
  static Hotkeys* h = new Hotkeys;
  return *h;
}

// X11: a grab on the root window for each Lock / NumLock state.
class X11Hotkeys final : public HotkeyBackend {
 public:
  X11Hotkeys() {
    // With no display the backend hears no keys, and grab fails.
    if (x11::display()) x11::onEvent([this](const XEvent& e) { event(e); });
  }

  bool grab(UINT modifiers, UINT vk) override {
    Display* d = x11::display();
    if (!d) return false;
    KeyCode code = keycode(d, vk);
    if (!code) return false;
    const unsigned mask = xmask(modifiers);
    auto errors = x11::trap([&] {
      // One grab is made per Caps Lock and Num Lock state, since X matches the modifier state
      // exactly; without them the hotkey would not fire while either lock is on.
      for (unsigned lock : lockVariants(d))
        XGrabKey(d, code, mask | lock, DefaultRootWindow(d), False, GrabModeAsync, GrabModeAsync);
    });
    // An access error means another client holds one of the grabs; every variant is ungrabbed,
    // including those that succeeded, before failing.
    if (errors.access || errors.other) {
      // Give back the states we did get.
      x11::trap([&] {
        for (unsigned lock : lockVariants(d)) XUngrabKey(d, code, mask | lock, DefaultRootWindow(d));
      });
      return false;
    }
    return true;
  }

  void release(UINT modifiers, UINT vk) override {
    Display* d = x11::display();
    if (!d) return;
    KeyCode code = keycode(d, vk);
    if (!code) return;
    x11::trap([&] {
      for (unsigned lock : lockVariants(d)) XUngrabKey(d, code, xmask(modifiers) | lock, DefaultRootWindow(d));
    });
  }

 private:
  static KeyCode keycode(Display* d, UINT vk) {
    unsigned long sym = x11::keysymOf(vk);
    // A key with no keysym, or no keycode on this display, gives 0, which grab treats as failure.
    return sym ? XKeysymToKeycode(d, sym) : 0;
  }

  static unsigned xmask(UINT modifiers) {
    unsigned mask = 0;
    if (modifiers & MOD_ALT) mask |= Mod1Mask;
    if (modifiers & MOD_CONTROL) mask |= ControlMask;
    if (modifiers & MOD_SHIFT) mask |= ShiftMask;
    if (modifiers & MOD_WIN) mask |= Mod4Mask;
    return mask;
  }

  // The modifier bit Num Lock sets (usually Mod2).
  static unsigned numLockMask(Display* d) {
    unsigned mask = Mod2Mask;
    KeyCode numLock = XKeysymToKeycode(d, 0xff7f /* XK_Num_Lock */);
    if (XModifierKeymap* map = XGetModifierMapping(d)) {
      // Row m of the modifier map stands for bit 1 << m, so Num Lock found in row 4 gives
      // Mod2Mask; if it is absent, Mod2Mask is assumed.
      for (int m = 0; m < 8; ++m)
        for (int k = 0; k < map->max_keypermod; ++k)
          if (numLock && map->modifiermap[m * map->max_keypermod + k] == numLock) mask = 1u << m;
      XFreeModifiermap(map);
    }
    return mask;
  }

  static std::vector<unsigned> lockVariants(Display* d) {
    const unsigned num = numLockMask(d);
    return {0u, static_cast<unsigned>(LockMask), num, static_cast<unsigned>(LockMask) | num};
  }

  void event(const XEvent& e) {
    if (e.type != KeyPress && e.type != KeyRelease) return;
    Display* d = x11::display();
    // Lock bits are stripped before matching so Caps Lock and Num Lock don't hide a hotkey.
    const unsigned state = e.xkey.state & ~(LockMask | numLockMask(d));
    UINT modifiers = 0;
    if (state & Mod1Mask) modifiers |= MOD_ALT;
    if (state & ControlMask) modifiers |= MOD_CONTROL;
    if (state & ShiftMask) modifiers |= MOD_SHIFT;
    if (state & Mod4Mask) modifiers |= MOD_WIN;
    // Find the registered key with this key code.
    std::vector<std::pair<UINT, UINT>> candidates;
    {
      auto& h = hotkeys();
      std::lock_guard g(h.lock);
      for (auto& r : h.registrations)
        if ((r.modifiers & kModifierMask) == modifiers && keycode(d, r.vk) == e.xkey.keycode)
          candidates.push_back({r.modifiers, r.vk});
    }
    // Matches are collected under the lock and handled after it is released, because hotkeyPressed
    // and keyReleased lock the same mutex, which is not recursive.
    for (auto [mods, vk] : candidates) {
      if (e.type == KeyPress)
        hotkeyPressed(mods, vk);
      else
        keyReleased(mods, vk);
    }
  }

  static void keyReleased(UINT modifiers, UINT vk) {
    auto& h = hotkeys();
    std::lock_guard g(h.lock);
    for (auto& r : h.registrations)
      if ((r.modifiers & kModifierMask) == (modifiers & kModifierMask) && r.vk == vk) r.down = false;
  }
};

std::shared_ptr<HotkeyBackend> backend() {
  auto& h = hotkeys();
  std::lock_guard g(h.lock);
  if (!h.backend) h.backend = std::make_shared<X11Hotkeys>();
  return h.backend;
}

// --- Global atoms ---

struct AtomEntry {
  std::u16string name;
  int count = 0;
};

struct Atoms {
  std::mutex lock;
  std::map<ATOM, AtomEntry> atoms;
  // Named atoms are numbered from 0xC000 upward.
  ATOM next = 0xC000;
};

Atoms& atoms() {
  static Atoms* a = new Atoms;
  return *a;
}

}  // namespace

std::shared_ptr<HotkeyBackend> setHotkeyBackend(std::shared_ptr<HotkeyBackend> next) {
  auto& h = hotkeys();
  std::lock_guard g(h.lock);
  auto previous = h.backend;
  h.backend = std::move(next);
  return previous;
}

bool hotkeyPressed(UINT modifiers, UINT vk) {
  Registration hit{};
  {
    auto& h = hotkeys();
    std::lock_guard g(h.lock);
    auto it = std::find_if(h.registrations.begin(), h.registrations.end(), [&](const Registration& r) {
      // Matching uses the masked modifiers and the virtual key, so a registration with
      // MOD_NOREPEAT matches a press reported without it.
      return (r.modifiers & kModifierMask) == (modifiers & kModifierMask) && r.vk == vk;
    });
    if (it == h.registrations.end()) return false;
    // A repeat of a held MOD_NOREPEAT key counts as handled but posts nothing; the key stays down
    // until keyReleased clears it.
    if ((it->modifiers & MOD_NOREPEAT) && it->down) return true;
    it->down = true;
    hit = *it;
  }
  // WM_HOTKEY carries the id in wParam and, in lParam, the modifiers without MOD_NOREPEAT in the
  // low word and the virtual key in the high word.
  const LPARAM lParam = MAKELPARAM(static_cast<WORD>(hit.modifiers & kModifierMask), static_cast<WORD>(hit.vk));
  // A registration without a window posts to the thread that registered it.
  if (hit.hwnd)
    PostMessageW(hit.hwnd, WM_HOTKEY, static_cast<WPARAM>(hit.id), lParam);
  else
    PostThreadMessageW(hit.threadId, WM_HOTKEY, static_cast<WPARAM>(hit.id), lParam);
  return true;
}

bool ScriptedHotkeys::grab(UINT modifiers, UINT vk) {
  Key key{modifiers & kModifierMask, vk};
  // A key listed in taken_ behaves as if grabbed elsewhere and fails; any other key is recorded in
  // held_.
  if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) return false;
  held_.push_back(key);
  return true;
}

void ScriptedHotkeys::release(UINT modifiers, UINT vk) { std::erase(held_, Key{modifiers & kModifierMask, vk}); }

}  // namespace kv::ui

using namespace kv::ui;

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk) {
  // A null hwnd is allowed and sends the hotkey to the registering thread's queue.
  if (hwnd && !IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  {
    auto& h = hotkeys();
    std::lock_guard g(h.lock);
    for (const auto& r : h.registrations) {
      // The same window and id, or the same combination under any window, is refused; MOD_NOREPEAT
      // does not make a combination different.
      if ((r.hwnd == hwnd && r.id == id) ||
          ((r.modifiers & kModifierMask) == (modifiers & kModifierMask) && r.vk == vk)) {
        SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
        return FALSE;
      }
    }
  }
  // The grab runs after the lock is released because backend() takes the same non-recursive mutex.
  if (!backend()->grab(modifiers & kModifierMask, vk)) {
    SetLastError(ERROR_HOTKEY_ALREADY_REGISTERED);
    return FALSE;
  }
  auto& h = hotkeys();
  std::lock_guard g(h.lock);
  h.registrations.push_back({hwnd, id, modifiers, vk, GetCurrentThreadId()});
  return TRUE;
}

BOOL UnregisterHotKey(HWND hwnd, int id) {
  Registration removed{};
  {
    auto& h = hotkeys();
    std::lock_guard g(h.lock);
    auto it = std::find_if(h.registrations.begin(), h.registrations.end(),
                           [&](const Registration& r) { return r.hwnd == hwnd && r.id == id; });
    if (it == h.registrations.end()) {
      SetLastError(ERROR_HOTKEY_NOT_REGISTERED);
      return FALSE;
    }
    removed = *it;
    h.registrations.erase(it);
  }
  // Released outside the lock for the same reason, with the masked modifiers the key was grabbed
  // with.
  backend()->release(removed.modifiers & kModifierMask, removed.vk);
  return TRUE;
}

ATOM GlobalAddAtomW(LPCWSTR name) {
  if (!name) return 0;
  // Integer atoms are returned as their own value and are never stored or counted.
  if (IS_INTRESOURCE(name)) return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
  auto& a = atoms();
  std::lock_guard g(a.lock);
  // Names compare without case, so adding "Foo" after "FOO" returns the same atom and raises its
  // count.
  for (auto& [atom, entry] : a.atoms)
    if (kv::text::equalsNoCase(entry.name, name)) {
      ++entry.count;
      return atom;
    }
  // Once next has wrapped past the top of the ATOM range to 0, no new atoms are made.
  if (a.next == 0) return 0;
  const ATOM atom = a.next++;
  a.atoms[atom] = AtomEntry{name, 1};
  return atom;
}

ATOM GlobalAddAtomA(LPCSTR name) {
  if (!name) return 0;
  std::u16string wide = kv::win32::toWide(name);
  return GlobalAddAtomW(wide.c_str());
}

ATOM GlobalFindAtomW(LPCWSTR name) {
  if (!name) return 0;
  auto& a = atoms();
  std::lock_guard g(a.lock);
  for (auto& [atom, entry] : a.atoms)
    if (kv::text::equalsNoCase(entry.name, name)) return atom;
  return 0;
}

ATOM GlobalDeleteAtom(ATOM atom) {
  auto& a = atoms();
  std::lock_guard g(a.lock);
  auto it = a.atoms.find(atom);
  // An unknown atom below 0xC000 returns 0, as success; an unknown atom from 0xC000 up is returned
  // unchanged, as failure.
  if (it == a.atoms.end()) return atom < 0xC000 ? 0 : atom;
  // Each add needs its own delete; the entry goes when the count reaches zero.
  if (--it->second.count <= 0) a.atoms.erase(it);
  return 0;
}

UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size) {
  auto& a = atoms();
  std::lock_guard g(a.lock);
  auto it = a.atoms.find(atom);
  if (it == a.atoms.end() || !buffer || size <= 0) return 0;
  // At most size - 1 characters are copied and then terminated: with size 4, "Hello" comes back as
  // "Hel" and the call returns 3.
  size_t n = std::min<size_t>(it->second.name.size(), static_cast<size_t>(size - 1));
  std::copy_n(it->second.name.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}
