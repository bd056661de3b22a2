/*
 * Subclasses the text box's edit window and turns its input into the owner's events. One window
 * procedure, textBoxEditProc, finds the CKVTextBoxEdit for a handle in a shared map and calls its
 * handle, which passes each message to the edit's previous procedure first and reports afterwards.
 * The counters input_ and quiet_ with pendingChange_ shape Change: an EN_CHANGE met inside a
 * key-down or drop is held until that message's own event has fired, and one caused by
 * setTextQuietly fires nothing. A map entry lives from SubclassWindow until UnsubclassWindow or
 * WM_NCDESTROY.
 */
#include "controls/textbox/text_box_edit.h"

#include <unordered_map>

#include "controls/control_ids.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/services/input.h"

namespace kvctrl {

namespace {

// A function-local static, so the map exists on first use whatever the order of static
// initialisation.
std::unordered_map<HWND, CKVTextBoxEdit*>& edits() {
  static std::unordered_map<HWND, CKVTextBoxEdit*> map;
  return map;
}

constexpr UINT kMaxDropPath = 260;  // characters with the terminator

// The cast to SHORT keeps the sign: a LOWORD of 0xFFFB gives -5, a point left of the edit, not
// 65531.
LONG xOf(LPARAM lParam) { return static_cast<SHORT>(LOWORD(lParam)); }
LONG yOf(LPARAM lParam) { return static_cast<SHORT>(HIWORD(lParam)); }

}  // namespace

// A handle with no entry, such as one already erased at WM_NCDESTROY, goes to DefWindowProcW
// because its previous procedure is no longer known.
LRESULT textBoxEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = edits().find(hwnd);
  if (it == edits().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  return it->second->handle(msg, wParam, lParam);
}

CKVTextBoxEdit::~CKVTextBoxEdit() {
  UnsubclassWindow();
  if (brush_) DeleteObject(brush_);
}

// Any edit already held is released first, so one object subclasses one window; a null handle
// leaves it unattached.
void CKVTextBoxEdit::SubclassWindow(HWND edit) {
  UnsubclassWindow();
  if (!edit) return;
  hwnd_ = edit;
  edits()[edit] = this;
  previous_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&textBoxEditProc)));
  if (!brush_) brush_ = CreateSolidBrush(backColor_);
}

void CKVTextBoxEdit::UnsubclassWindow() {
  if (!hwnd_) return;
  if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  edits().erase(hwnd_);
  hwnd_ = nullptr;
  previous_ = nullptr;
}

void CKVTextBoxEdit::setBackColor(COLORREF color) {
  backColor_ = color;
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(color);
}

void CKVTextBoxEdit::textChanged() {
  // quiet_ is raised only by setTextQuietly, input_ by a key-down, character or drop in progress;
  // so the Delete key gives KeyDown, then Change.
  if (quiet_ > 0 || !owner_) return;
  if (input_ > 0) {
    pendingChange_ = true;  // fired after the key's own events
    return;
  }
  owner_->fireChange();
}

void CKVTextBoxEdit::setTextQuietly(const std::u16string& text) {
  if (!hwnd_) return;
  // SetWindowTextW makes the edit send EN_CHANGE before it returns, so textChanged runs while
  // quiet_ is raised.
  ++quiet_;
  SetWindowTextW(hwnd_, text.c_str());
  --quiet_;
}

LRESULT CKVTextBoxEdit::callEdit(UINT msg, WPARAM wParam, LPARAM lParam) {
  return CallWindowProcW(previous_, hwnd_, msg, wParam, lParam);
}

LRESULT CKVTextBoxEdit::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  const HWND self = hwnd_;
  switch (msg) {
    case WM_KEYDOWN: {
      const bool ctrl = GetKeyState(VK_CONTROL) < 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      ++input_;
      // Only the outermost handler clears and fires the pending Change, so nested key or drop
      // messages give one Change at the end.
      const bool outer = input_ == 1;
      if (outer) pendingChange_ = false;
      LRESULT r = callEdit(msg, wParam, lParam);
      if (ctrl) {
        if (wParam == 'A') SendMessageW(self, EM_SETSEL, 0, -1);
      } else if (owner_) {
        owner_->fireKeyDown(static_cast<SHORT>(wParam), shift ? 1 : 0);
      }
      --input_;
      if (outer && pendingChange_ && owner_) {
        pendingChange_ = false;
        owner_->fireChange();
      }
      return r;
    }
    case WM_CHAR: {
      ++input_;
      LRESULT r = callEdit(msg, wParam, lParam);
      --input_;
      if (input_ == 0) pendingChange_ = false;  // the character's Change covers it
      if (owner_) {
        owner_->fireKeyPress(static_cast<SHORT>(wParam));
        owner_->fireChange();
      }
      return r;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
      LRESULT r = callEdit(msg, wParam, lParam);
      if (owner_) {
        const DISPID event = msg == WM_MOUSEMOVE                                ? DISPID_MOUSEMOVE
                             : (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) ? DISPID_MOUSEDOWN
                                                                                : DISPID_MOUSEUP;
        const SHORT button = (msg == WM_RBUTTONDOWN || msg == WM_RBUTTONUP) ? 1 : 0;
        owner_->fireMouse(event, button, xOf(lParam), yOf(lParam));
      }
      return r;
    }
    case WM_LBUTTONDBLCLK: {
      LRESULT r = callEdit(msg, wParam, lParam);
      if (owner_) owner_->fireDblClick();
      return r;
    }
    case WM_DROPFILES: {
      HDROP drop = reinterpret_cast<HDROP>(wParam);
      // Zero-filled, so when the first name cannot be read the path fired is empty.
      char16_t name[kMaxDropPath] = {};
      DragQueryFileW(drop, 0, name, kMaxDropPath);
      ++input_;
      const bool outer = input_ == 1;
      if (outer) pendingChange_ = false;
      LRESULT r = callEdit(msg, wParam, lParam);
      --input_;
      DragFinish(drop);
      if (owner_) owner_->fireDropFile(name);
      if (outer && pendingChange_ && owner_) {
        pendingChange_ = false;
        owner_->fireChange();
      }
      return r;
    }
    // The last message the window gets: the entry is erased so later messages fall back to
    // DefWindowProcW, and hwnd_ is cleared only if the object still holds this window.
    case WM_NCDESTROY: {
      LRESULT r = callEdit(msg, wParam, lParam);
      edits().erase(self);
      if (hwnd_ == self) {
        hwnd_ = nullptr;
        previous_ = nullptr;
      }
      return r;
    }
    default:
      return callEdit(msg, wParam, lParam);
  }
}

}  // namespace kvctrl
