/*
 * Keeps the files and point of each drop in a mutex-guarded table and answers the Win32 drag
 * queries from it. Each HDROP is a number from an ever-increasing counter, so a released handle is
 * not reused and later lookups on it just fail. DragFinish leaves the entry in place; only
 * releaseDrop removes it.
 */
#include "platform/ui/core/drop_files.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "platform/ui/core/ui_messages.h"
#include "platform/ui/core/window_registry.h"

namespace kv::ui {
namespace {

struct Drop {
  std::vector<std::u16string> files;
  POINT point;
};

struct DropTable {
  std::mutex lock;
  std::unordered_map<std::uintptr_t, Drop> drops;
  std::uintptr_t next = 0x4000;
};

DropTable& drops() {
  static DropTable t;
  return t;
}

bool find(HDROP drop, Drop& out) {
  auto& t = drops();
  std::lock_guard g(t.lock);
  auto it = t.drops.find(reinterpret_cast<std::uintptr_t>(drop));
  if (it == t.drops.end()) return false;
  // Copies the entry out so callers can read it after the lock is released.
  out = it->second;
  return true;
}

}  // namespace

HDROP makeDrop(std::vector<std::u16string> files, POINT point) {
  auto& t = drops();
  std::lock_guard g(t.lock);
  std::uintptr_t id = t.next++;
  t.drops[id] = Drop{std::move(files), point};
  return reinterpret_cast<HDROP>(id);
}

void releaseDrop(HDROP drop) {
  auto& t = drops();
  std::lock_guard g(t.lock);
  t.drops.erase(reinterpret_cast<std::uintptr_t>(drop));
}

std::vector<std::u16string> dropFiles(HDROP drop) {
  Drop d;
  return find(drop, d) ? d.files : std::vector<std::u16string>{};
}

}  // namespace kv::ui

using namespace kv::ui;

UINT DragQueryFileW(HDROP drop, UINT index, LPWSTR buffer, UINT size) {
  Drop d;
  if (!find(drop, d)) return 0;
  if (index == 0xFFFFFFFFu) return static_cast<UINT>(d.files.size());
  if (index >= d.files.size()) return 0;
  const std::u16string& name = d.files[index];
  if (!buffer) return static_cast<UINT>(name.size());
  if (size == 0) return 0;
  // There is room for size - 1 characters plus the terminator: a 10-character name in a 5-unit
  // buffer copies 4 and returns 4.
  size_t n = std::min<size_t>(name.size(), size - 1);
  std::copy_n(name.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<UINT>(n);
}

BOOL DragQueryPoint(HDROP drop, POINT* point) {
  Drop d;
  if (!find(drop, d) || !point) return FALSE;
  *point = d.point;
  return TRUE;
}

void DragFinish(HDROP) {}

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  SetWindowLongPtrW(hwnd, GWL_EXSTYLE,
                    accept ? (ex | WS_EX_ACCEPTFILES) : (ex & ~static_cast<LONG_PTR>(WS_EX_ACCEPTFILES)));
  // The extended style records the choice even for a window without a widget.
  if (QWidget* w = widgetOf(hwnd)) {
    w->setAcceptDrops(accept != FALSE);
    // A scroll area takes drops in its viewport.
    for (QWidget* child : w->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
      if (child->objectName() == "qt_scrollarea_viewport") child->setAcceptDrops(accept != FALSE);
  }
}
