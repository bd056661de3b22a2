// GetKeyState answers as of the key message being handled: a program that
// looks at Ctrl or Shift inside WM_KEYDOWN sees the modifiers of that key
// press, whatever the keyboard holds now.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/services/input.h"
#include "platform/ui/tests/ui_test_support.h"

namespace {

WNDPROC previous = nullptr;
std::vector<std::pair<bool, bool>> seen;  // (ctrl, shift) at each WM_KEYDOWN

LRESULT recordKeys(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) seen.emplace_back(GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

TEST(KeyState, FollowsTheKeyMessageBeingHandled) {
  kvtest::ui::startApp();
  HWND parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 0, 0, 100, 50, parent, nullptr,
                              nullptr, nullptr);
  previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&recordKeys)));
  struct Case {
    Qt::KeyboardModifiers modifiers;
    bool ctrl, shift;
  };
  const Case cases[] = {{Qt::NoModifier, false, false},
                        {Qt::ControlModifier, true, false},
                        {Qt::ShiftModifier, false, true},
                        {Qt::ControlModifier | Qt::ShiftModifier, true, true}};
  for (const Case& c : cases) {
    seen.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Left, c.modifiers);
    QApplication::sendEvent(kv::ui::widgetOf(edit), &press);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.ctrl);
    EXPECT_EQ(seen[0].second, c.shift);
  }
  DestroyWindow(parent);
}

}  // namespace
