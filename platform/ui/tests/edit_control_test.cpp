// The edit control as programs see it: a multi-line edit keeps CR LF line
// breaks, and positions, lengths and limits count UTF-16 units of that form;
// typed input goes through the window's procedure, so a subclass can
// swallow it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/tests/ui_test_support.h"

namespace {

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kvtest::ui::startApp();
    parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
    edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, 0, 0, 200, 100,
                           parent, reinterpret_cast<HMENU>(201), nullptr, nullptr);
  }
  void TearDown() override { DestroyWindow(parent); }

  // Sends a key press and release straight to the edit's widget; with no key given, the text's
  // first character is used as the key code.
  void type(const QString& text, int key = 0) {
    QWidget* w = kv::ui::widgetOf(edit);
    QKeyEvent press(QEvent::KeyPress, key ? key : text.at(0).unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key ? key : text.at(0).unicode(), Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }

  std::pair<DWORD, DWORD> selection() {
    DWORD start = 0, end = 0;
    // EM_GETSEL writes the start and end through the two pointers it is given.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  HWND parent = nullptr, edit = nullptr;
};

TEST_F(EditTest, KeepsCrLfAndCountsBreaksAsTwoUnits) {
  // Positions: a 0, b 1, CR 2, LF 3, c 4, d 5, two breaks 6 to 9, e 10, f 11, so the length is 12.
  SetWindowTextW(edit, u"ab\r\ncd\r\n\r\nef");
  EXPECT_EQ(kv::ui::windowText(edit), u"ab\r\ncd\r\n\r\nef");
  EXPECT_EQ(GetWindowTextLengthW(edit), 12);
  struct Case {
    int start, end;
    DWORD gotStart, gotEnd;
  };
  // A start of 3 falls between a CR and its LF, so it moves back to 2; an end of -1 or past 12
  // clamps to the end.
  const Case cases[] = {
      {0, 2, 0, 2},      // "ab"
      {4, 6, 4, 6},      // "cd" after one break
      {10, 12, 10, 12},  // "ef" after three breaks
      {3, 4, 2, 4},      // inside a break: the break's start
      {0, -1, 0, 12},    // to the end
      {5, 100, 5, 12},   // past the end
  };
  for (const auto& c : cases) {
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    auto [s, e] = selection();
    EXPECT_EQ(s, c.gotStart) << c.start << ".." << c.end;
    EXPECT_EQ(e, c.gotEnd) << c.start << ".." << c.end;
  }
}

TEST_F(EditTest, ReplaceSelectionAndLoneBreaks) {
  // Lone LF and lone CR both become CR LF, so "two" now sits at 5 to 8.
  SetWindowTextW(edit, u"one\ntwo\rthree");
  EXPECT_EQ(kv::ui::windowText(edit), u"one\r\ntwo\r\nthree");
  SendMessageW(edit, EM_SETSEL, 5, 8);  // "two"
  // The inserted break makes four lines: "one", "2", "2", "three".
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"2\r\n2"));
  EXPECT_EQ(kv::ui::windowText(edit), u"one\r\n2\r\n2\r\nthree");
  EXPECT_EQ(SendMessageW(edit, EM_GETLINECOUNT, 0, 0), 4);
}

TEST_F(EditTest, TypedCharactersStopAtTheLimitCountingBreaksAsTwo) {
  // The limit counts UTF-16 units of the CR LF form.
  SendMessageW(edit, EM_LIMITTEXT, 4, 0);
  EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 4);
  SetFocus(edit);
  type("a");
  type("\r", Qt::Key_Return);
  type("b");
  type("c");
  // "a", CR, LF and "b" fill the four units, so "c" is refused.
  EXPECT_EQ(kv::ui::windowText(edit), u"a\r\nb");
  // The program's own text is not cut.
  SetWindowTextW(edit, u"abcdefgh");
  // Setting the text from the program ignores the limit: all 8 units stay.
  EXPECT_EQ(GetWindowTextLengthW(edit), 8);
}

// Holds the edit's previous procedure, as SetWindowLongPtrW returns it, so swallowX can pass on
// what it keeps.
LRESULT (*editDefault)(HWND, UINT, WPARAM, LPARAM) = nullptr;
int keyDowns = 0;
LRESULT swallowX(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) ++keyDowns;
  // Dropping WM_CHAR keeps "x" out of the text, while its WM_KEYDOWN still passed through the
  // subclass, so all three keys are counted.
  if (msg == WM_CHAR && wParam == 'x') return 0;  // never reaches the edit
  return CallWindowProcW(editDefault, hwnd, msg, wParam, lParam);
}

TEST_F(EditTest, ASubclassSeesKeysFirstAndCanSwallowThem) {
  editDefault = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(swallowX)));
  keyDowns = 0;
  SetFocus(edit);
  type("a");
  type("x");
  type("b");
  EXPECT_EQ(kv::ui::windowText(edit), u"ab");
  EXPECT_EQ(keyDowns, 3);
}

int changes = 0;
// Counts EN_CHANGE commands sent to the parent and lets the default procedure handle every
// message.
LRESULT countChanges(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && HIWORD(static_cast<DWORD>(wParam)) == EN_CHANGE) ++changes;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(EditTest, ChangeNotificationsForTypingButNotForSetTextOfAMultiLineEdit) {
  SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countChanges));
  changes = 0;
  // Setting the text of the multi-line edit sends no EN_CHANGE.
  SetWindowTextW(edit, u"abc");
  EXPECT_EQ(changes, 0);
  SetFocus(edit);
  type("d");
  EXPECT_EQ(changes, 1);
  HWND single = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, parent,
                                reinterpret_cast<HMENU>(202), nullptr, nullptr);
  // The single-line edit does notify when its text is set, so this brings the count from 1 to 2.
  SetWindowTextW(single, u"x");
  EXPECT_EQ(changes, 2);
}

}  // namespace
