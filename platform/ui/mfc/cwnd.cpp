/*
 * Maps window handles to the objects bound to them and sends every message of a bound window
 * through cwndProcedure to that object's WindowProc. A window is bound either by replacing its
 * procedure (SubclassWindow) or, during CreateEx, by a creation hook that binds the new window
 * from its first message. OnWndMsg offers control notifications to the control's own object first,
 * then walks the message-map chain; whatever stays unhandled goes to the previous procedure. A
 * per-thread stack of the messages being handled lets Default re-pass the current one. On
 * WM_NCDESTROY the object is unbound and PostNcDestroy runs.
 */
#include "platform/ui/mfc/cwnd.h"

#include <unordered_map>
#include <vector>

#include "platform/ui/core/application.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_registry.h"

namespace {

// One message being handled, recorded so that Default can pass it on.
struct Message {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};
// A stack, because a handler that sends a message re-enters cwndProcedure; back() is always the
// innermost message of this thread.
thread_local std::vector<Message> currentMessages;

// Handle to program-owned object; the map does not own the objects. A function-local static is
// built on first use.
std::unordered_map<HWND, CWnd*>& permanent() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

// Owns the temporary objects that FromHandle creates for unbound handles.
std::unordered_map<HWND, std::unique_ptr<CWnd>>& temporaries() {
  static std::unordered_map<HWND, std::unique_ptr<CWnd>> map;
  return map;
}

// This range covers every WM_CTLCOLOR* message.
bool isCtlColor(UINT msg) { return msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC; }

// Walks the derived map first, then each base map, and stops at the first matching entry whose
// call returns true; an entry that returns false lets the search go on, into base maps as well.
bool callMap(CWnd& wnd, const kv::ui::MessageMap* map, UINT msg, WPARAM wp, LPARAM lp, LRESULT& result,
             const std::function<bool(const kv::ui::MessageEntry&)>& matches) {
  for (; map; map = map->base)
    for (const auto& entry : map->entries)
      if (matches(entry) && entry.call(wnd, msg, wp, lp, result)) return true;
  return false;
}

}  // namespace

// A handle with no bound object falls back to DefWindowProcW.
LRESULT cwndProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
  if (!wnd) return DefWindowProcW(hwnd, msg, wParam, lParam);
  currentMessages.push_back({hwnd, msg, wParam, lParam});
  LRESULT result = wnd->WindowProc(msg, wParam, lParam);
  currentMessages.pop_back();
  // The handler may have unbound or rebound the window; only an object that is still bound is
  // unbound here, and PostNcDestroy then sees a null m_hWnd.
  if (msg == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd) {
    wnd->unbind();
    wnd->PostNcDestroy();
  }
  return result;
}

CWnd::CWnd() = default;

// Temporaries never destroy their window. A program object first restores the previous procedure,
// so the destroy messages no longer reach this dying object.
CWnd::~CWnd() {
  if (!m_hWnd || temporary_) return;
  HWND hwnd = UnsubclassWindow();
  if (hwnd && IsWindow(hwnd)) ::DestroyWindow(hwnd);
}

const kv::ui::MessageMap* CWnd::messageMap() {
  static const kv::ui::MessageMap map{nullptr, {}};
  return &map;
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  auto& map = permanent();
  auto it = map.find(hwnd);
  return it == map.end() ? nullptr : it->second;
}

// Once more than 64 temporaries exist, entries whose window has ended are purged on each call. A
// returned temporary stays valid until that purge or until bind gives the handle a permanent
// object.
CWnd* CWnd::FromHandle(HWND hwnd) {
  if (!hwnd) return nullptr;
  if (CWnd* w = FromHandlePermanent(hwnd)) return w;
  auto& temps = temporaries();
  if (temps.size() > 64) std::erase_if(temps, [](auto& entry) { return !IsWindow(entry.first); });
  auto& slot = temps[hwnd];
  if (!slot) {
    slot = std::make_unique<CWnd>();
    slot->m_hWnd = hwnd;
    slot->temporary_ = true;
  }
  return slot.get();
}

// Erasing the temporary makes FromHandle return this object from now on; that temporary's
// destructor does nothing, since it is marked temporary.
void CWnd::bind(HWND hwnd, WNDPROC previous) {
  m_hWnd = hwnd;
  m_pfnSuper = previous;
  permanent()[hwnd] = this;
  temporaries().erase(hwnd);
  if (auto host = kv::ui::hostOf(hwnd)) host->object = this;
}

// The window procedure is left in place; UnsubclassWindow is the call that restores it.
void CWnd::unbind() {
  if (!m_hWnd) return;
  permanent().erase(m_hWnd);
  if (auto host = kv::ui::hostOf(m_hWnd)) host->object = nullptr;
  m_hWnd = nullptr;
}

// Only the next window this thread creates is hooked: its class procedure becomes m_pfnSuper and
// cwndProcedure takes over before the creation messages arrive.
void CWnd::observeCreation() {
  kv::ui::observeNextWindow([this](HWND hwnd) {
    auto previous =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(cwndProcedure)));
    bind(hwnd, previous);
  });
}

void CWnd::stopObserving() { kv::ui::observeNextWindow(nullptr); }

// The hook is set before the call so WM_NCCREATE and WM_CREATE reach this object. It is cleared
// afterwards so a later window is never bound if creation failed early. On failure, unbind drops
// any binding to the dead handle. id is passed in the menu slot as the child id.
BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rc, CWnd* parent,
                    UINT id) {
  observeCreation();
  HWND hwnd =
      CreateWindowExW(exStyle, className, windowName, style, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top,
                      parent ? parent->m_hWnd : nullptr, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                      GetModuleHandleW(nullptr), nullptr);
  stopObserving();
  if (!hwnd) unbind();
  return hwnd ? TRUE : FALSE;
}

// WS_CHILD is always added, so top-level windows need CreateEx.
BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rc, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style | WS_CHILD, rc, parent, id);
}

// Fails for a null or dead handle, for a window already bound to any object, and when this object
// is already bound.
BOOL CWnd::SubclassWindow(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd) || m_hWnd) return FALSE;
  auto previous =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(cwndProcedure)));
  bind(hwnd, previous);
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
  return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

// The procedure is restored only if the window still exists and a previous one is known. The
// handle is returned so the caller can destroy it; the result is null when nothing was bound.
HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  if (!hwnd) return nullptr;
  if (IsWindow(hwnd) && m_pfnSuper) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  unbind();
  m_pfnSuper = nullptr;
  return hwnd;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

BOOL CWnd::SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags) {
  // A null after places the window at the top; pass SWP_NOZORDER to keep its place.
  HWND insert = after == nullptr ? HWND_TOP : after->m_hWnd;
  return ::SetWindowPos(m_hWnd, insert, x, y, cx, cy, flags);
}

void CWnd::ScreenToClient(LPRECT rc) const {
  POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
  ::ScreenToClient(m_hWnd, &a);
  ::ScreenToClient(m_hWnd, &b);
  *rc = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ClientToScreen(LPRECT rc) const {
  POINT a{rc->left, rc->top}, b{rc->right, rc->bottom};
  ::ClientToScreen(m_hWnd, &a);
  ::ClientToScreen(m_hWnd, &b);
  *rc = RECT{a.x, a.y, b.x, b.y};
}

// Centers on the owner's window rectangle when the owner is visible, otherwise on the work area.
// For example, a 400-wide window over an area from 0 to 1920 gets x = 760. Child windows have
// their point converted to the parent's client coordinates, which SetWindowPos expects.
void CWnd::CenterWindow(CWnd* alternateOwner) {
  RECT self, area;
  ::GetWindowRect(m_hWnd, &self);
  HWND owner = alternateOwner ? alternateOwner->m_hWnd : ::GetParent(m_hWnd);
  if (owner && ::IsWindowVisible(owner))
    ::GetWindowRect(owner, &area);
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  const int w = self.right - self.left, h = self.bottom - self.top;
  int x = area.left + (area.right - area.left - w) / 2;
  int y = area.top + (area.bottom - area.top - h) / 2;
  if (GetStyle() & WS_CHILD) {
    POINT p{x, y};
    ::ScreenToClient(::GetParent(m_hWnd), &p);
    x = p.x;
    y = p.y;
  }
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Returns FALSE with no change when the new style equals the old one. Nonzero flags, such as
// SWP_FRAMECHANGED, are applied through a SetWindowPos that keeps size, place, order and
// activation.
BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(next));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
  DWORD style = GetExStyle();
  DWORD next = (style & ~remove) | add;
  if (next == style) return FALSE;
  SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(next));
  if (flags)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
  return TRUE;
}

void CWnd::DragAcceptFiles(BOOL accept) { ::DragAcceptFiles(m_hWnd, accept); }

int CWnd::MessageBox(const std::u16string& text, const char16_t* caption, UINT type) {
  std::u16string title = caption ? std::u16string(caption) : kv::ui::applicationTitle();
  return ::MessageBoxW(m_hWnd, text.c_str(), title.c_str(), type);
}

// Anything OnWndMsg leaves unhandled goes to the previous procedure.
LRESULT CWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(msg, wParam, lParam, &result)) result = DefWindowProc(msg, wParam, lParam);
  return result;
}

// OnCommand walks the map itself, so a FALSE result there skips the walk below. A WM_DRAWITEM that
// the control's object declines falls through to this window's map. Entries for kCtlColorAny catch
// every WM_CTLCOLOR* message, and r reaches *result only when an entry handled the message.
BOOL CWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT r = 0;
  switch (msg) {
    case WM_COMMAND:
      if (!OnCommand(wParam, lParam)) return FALSE;
      *result = 0;
      return TRUE;
    case WM_NOTIFY:
      return OnNotify(wParam, lParam, result);
    case WM_DRAWITEM: {
      const auto* dis = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (CWnd* child = dis ? FromHandlePermanent(dis->hwndItem) : nullptr;
          child && child->OnChildNotify(msg, wParam, lParam, result))
        return TRUE;
      break;
    }
    default:
      break;
  }
  const bool ctlColor = isCtlColor(msg);
  if (callMap(*this, GetMessageMap(), msg, wParam, lParam, r, [&](const kv::ui::MessageEntry& e) {
        return e.message == msg || (ctlColor && e.message == kv::ui::kCtlColorAny);
      })) {
    *result = r;
    return TRUE;
  }
  return FALSE;
}

// A nonzero lParam names the sending control, which gets the command first; child != this stops a
// window from reflecting a command that names itself. Entries match on the notification code and
// an id range. The handler's result is dropped, and OnWndMsg returns 0.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  LRESULT r = 0;
  if (CWnd* child = lParam ? FromHandlePermanent(reinterpret_cast<HWND>(lParam)) : nullptr;
      child && child != this && child->OnChildNotify(WM_COMMAND, wParam, lParam, &r))
    return TRUE;
  const UINT id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
  return callMap(*this, GetMessageMap(), WM_COMMAND, wParam, lParam, r, [&](const kv::ui::MessageEntry& e) {
    return e.message == WM_COMMAND && e.code == code && id >= e.firstId && id <= e.lastId;
  });
}

// A null header is never dispatched. Entries match on the header's code and on idFrom within their
// range, and write straight into *result.
BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return FALSE;
  if (CWnd* child = FromHandlePermanent(header->hwndFrom);
      child && child != this && child->OnChildNotify(WM_NOTIFY, wParam, lParam, result))
    return TRUE;
  const UINT id = static_cast<UINT>(header->idFrom);
  return callMap(*this, GetMessageMap(), WM_NOTIFY, wParam, lParam, *result, [&](const kv::ui::MessageEntry& e) {
    return e.message == WM_NOTIFY && e.code == header->code && id >= e.firstId && id <= e.lastId;
  });
}

// Only WM_DRAWITEM is reflected; the TRUE result tells the parent that the item was drawn.
BOOL CWnd::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg == WM_DRAWITEM) {
    // An owner-drawn control draws itself when its class says how.
    DRAWITEMSTRUCT* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    if (!drawsItself()) return FALSE;
    DrawItem(dis);
    *result = TRUE;
    return TRUE;
  }
  return FALSE;
}

// Subclassed windows get the previous procedure, others the system default.
LRESULT CWnd::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, msg, wParam, lParam);
  return DefWindowProcW(m_hWnd, msg, wParam, lParam);
}

// Returns 0 outside any message. It re-passes the innermost message to this object's window, not
// to the handle stored in the record.
LRESULT CWnd::Default() {
  if (currentMessages.empty()) return 0;
  const Message m = currentMessages.back();
  return DefWindowProc(m.msg, m.wParam, m.lParam);
}
