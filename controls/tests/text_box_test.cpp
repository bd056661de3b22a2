// The text box control: properties before and after its window, the events
// that keys, mouse and drops fire (and that a program's Text never fires),
// the selection over CR LF and past 32,767 units, persistence, and the
// drawing without a window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <string>
#include <vector>

#include "controls/host/ole_control.h"
#include "controls/textbox/kv_text_box.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/task_mem.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"

namespace {

using kv::com::ComPtr;
using kv::com::Variant;

// One fired event: its dispatch id, its 16- and 32-bit integer arguments in order, and the last
// by-reference string argument.
struct Fired {
  DISPID id;
  std::vector<LONG> numbers;
  std::u16string text;
};

class TextBoxTest : public ::testing::Test {
 protected:
  // The control starts with no window; each test that needs the edit calls open. The sink is
  // advised first, so events from open onwards are recorded.
  void SetUp() override {
    kv::ui::initialize();
    KVTextBox* made = nullptr;
    ASSERT_EQ(KVTextBox::createObject(&made), S_OK);
    box = ComPtr<KVTextBox>::attach(made);
    ASSERT_EQ(kvctrl::EventSink::advise(
                  box->identity(), DIID__IKVTextBoxEvents,
                  [this](DISPID id, std::vector<VARIANT*>& args) { record(id, args); }, &cookie),
              S_OK);
    parent = CreateWindowExW(0, u"#32770", u"", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  }
  // The sink is removed before the window goes, and the last reference is dropped before the
  // parent is destroyed.
  void TearDown() override {
    if (box) {
      kvctrl::EventSink::unadvise(box->identity(), DIID__IKVTextBoxEvents, cookie);
      box->DestroyControlWindow();
    }
    box = nullptr;
    DestroyWindow(parent);
  }

  void record(DISPID id, std::vector<VARIANT*>& args) {
    Fired f{id, {}, {}};
    for (VARIANT* a : args) {
      // Both integer widths land in one list, because mouse events mix a 16-bit button and shift
      // with 32-bit coordinates.
      if (a->vt == VT_I2) f.numbers.push_back(a->iVal);
      if (a->vt == VT_I4) f.numbers.push_back(a->lVal);
      if (a->vt == (VT_BYREF | VT_BSTR)) f.text = std::u16string(kv::com::bstrView(*a->pbstrVal));
    }
    fired.push_back(std::move(f));
  }

  // Creates the control's window at 300 by 200 inside the parent and finds the edit by its dialog
  // id. Events fired while opening are dropped, so each test counts from nothing.
  void open() {
    const RECT rc{0, 0, 300, 200};
    HWND window = nullptr;
    ASSERT_EQ(box->CreateControlWindow(parent, &rc, &window), S_OK);
    edit = GetDlgItem(window, IDC_KVTEXTBOX_EDIT);
    ASSERT_NE(edit, nullptr);
    fired.clear();
  }

  // One key press and release on the edit, as the display would send it.
  void key(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    QWidget* w = kv::ui::widgetOf(edit);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(w, &release);
  }

  std::vector<DISPID> ids() const {
    std::vector<DISPID> out;
    for (const auto& f : fired) out.push_back(f.id);
    return out;
  }

  // Reads through get_Text, which takes the edit's current text while a window exists, and frees
  // the returned string.
  std::u16string text() {
    BSTR t = nullptr;
    box->get_Text(&t);
    std::u16string out(kv::com::bstrView(t));
    SysFreeString(t);
    return out;
  }

  ComPtr<KVTextBox> box;
  DWORD cookie = 0;
  HWND parent = nullptr;
  HWND edit = nullptr;
  std::vector<Fired> fired;
};

constexpr DISPID kChange = textbox_dispid::kChange;

TEST_F(TextBoxTest, KeysFireTheirEventsAndChangeForEveryEditOfTheText) {
  open();
  // The clipboard text that the Ctrl+V case inserts.
  QApplication::clipboard()->setText("pasted");
  struct Case {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::u16string before;
    std::u16string after;
    std::vector<DISPID> events;
  };
  // Backspace and Enter type control characters, so they fire KeyPress; Delete and the arrows type
  // none. Change follows only when the text really changes, so Delete at the end fires KeyDown
  // alone.
  const Case cases[] = {
      {"character", Qt::Key_A, Qt::NoModifier, "a", u"", u"a", {DISPID_KEYDOWN, DISPID_KEYPRESS, kChange}},
      {"backspace", Qt::Key_Backspace, Qt::NoModifier, "\b", u"ab", u"a", {DISPID_KEYDOWN, DISPID_KEYPRESS, kChange}},
      {"enter", Qt::Key_Return, Qt::NoModifier, "\r", u"a", u"a\r\n", {DISPID_KEYDOWN, DISPID_KEYPRESS, kChange}},
      // Delete types no character: its change still reaches the host.
      {"delete", Qt::Key_Delete, Qt::NoModifier, "", u"ab", u"a", {DISPID_KEYDOWN, kChange}},
      {"delete at the end", Qt::Key_Delete, Qt::NoModifier, "", u"ab", u"ab", {DISPID_KEYDOWN}},
      {"arrow", Qt::Key_Left, Qt::NoModifier, "", u"ab", u"ab", {DISPID_KEYDOWN}},
      // Ctrl keys fire no KeyDown; their control characters fire KeyPress and Change.
      {"ctrl+a", Qt::Key_A, Qt::ControlModifier, "", u"ab", u"ab", {DISPID_KEYPRESS, kChange}},
      {"ctrl+v", Qt::Key_V, Qt::ControlModifier, "", u"ab", u"abpasted", {DISPID_KEYPRESS, kChange}},
  };
  for (const Case& c : cases) {
    const Variant before{std::u16string_view(c.before)};
    // put_Text fires nothing, so setting the starting text does not disturb the expected list.
    box->put_Text(before.bstrVal);
    // Delete and Backspace work at the caret: put it before the last character
    // (or at the end for "delete at the end" and the others).
    const LONG at = std::string(c.what) == "delete" ? 1 : static_cast<LONG>(c.before.size());
    SendMessageW(edit, EM_SETSEL, at, at);
    fired.clear();
    key(c.qtKey, c.modifiers, c.text);
    EXPECT_EQ(ids(), c.events) << c.what;
    EXPECT_EQ(text(), c.after) << c.what;
  }
}

TEST_F(TextBoxTest, CtrlASelectsAllAndPassesItsControlCharacter) {
  open();
  const Variant t(u"one\r\ntwo");
  box->put_Text(t.bstrVal);
  key(Qt::Key_A, Qt::ControlModifier, "");
  LONG start = -1, length = -1;
  box->get_SelStartLong(&start);
  box->get_SelLengthLong(&length);
  // Ctrl+A selects the whole text, with each CR LF counted as two units: "one\r\ntwo" is 3 + 2 + 3
  // = 8 units from 0.
  EXPECT_EQ(start, 0);
  EXPECT_EQ(length, 8);
  ASSERT_FALSE(fired.empty());
  EXPECT_EQ(fired[0].numbers, std::vector<LONG>{1});  // KeyPress(1)
}

TEST_F(TextBoxTest, ProgramTextFiresNothingButEditCommandsFireChange) {
  const Variant early(u"before the window");
  box->put_Text(early.bstrVal);
  EXPECT_EQ(text(), u"before the window");  // stored while there is no window
  open();
  // open copies the text stored earlier into the new edit.
  EXPECT_EQ(kv::ui::windowText(edit), u"before the window");
  const Variant later(u"set by the program");
  box->put_Text(later.bstrVal);
  EXPECT_TRUE(fired.empty());

  QApplication::clipboard()->setText("X");
  struct Case {
    UINT msg;
    const char* what;
  };
  // Each command works on the first three units selected below, and each must fire exactly one
  // Change.
  const Case cases[] = {{WM_CUT, "cut"}, {WM_PASTE, "paste"}, {EM_UNDO, "undo"}, {WM_CLEAR, "clear"}};
  for (const Case& c : cases) {
    SendMessageW(edit, EM_SETSEL, 0, 3);
    fired.clear();
    SendMessageW(edit, c.msg, 0, 0);
    EXPECT_EQ(ids(), std::vector<DISPID>{kChange}) << c.what;
  }
}

TEST_F(TextBoxTest, SelectionCountsCrLfAsTwoAndReachesPastShortRange) {
  open();
  const Variant t(u"ab\r\ncd\r\nef");
  box->put_Text(t.bstrVal);
  struct Case {
    SHORT start, length;
    SHORT gotStart, gotLength;
  };
  // "ab\r\ncd\r\nef" is 10 units with breaks at 2 and 6. For {3, 1}, the request is 3..4, and the
  // edit reports 2..4 because 3 falls between CR and LF.
  const Case cases[] = {
      {4, 2, 4, 2},    // "cd", after one CR LF
      {8, 2, 8, 2},    // "ef", after two
      {2, 2, 2, 2},    // the break itself
      {3, 1, 2, 2},    // inside a break: from its start
      {0, 10, 0, 10},  // everything
  };
  for (const Case& c : cases) {
    // put_SelStart selects from the new start over the old stored length, then put_SelLength
    // selects again from that start; only the second selection is checked.
    box->put_SelStart(c.start);
    box->put_SelLength(c.length);
    SHORT start = -1, length = -1;
    box->get_SelStart(&start);
    box->get_SelLength(&length);
    EXPECT_EQ(start, c.gotStart) << c.start;
    EXPECT_EQ(length, c.gotLength) << c.start;
  }

  // A text of the reading application's largest size: the long properties
  // reach its end; the 16-bit ones keep their low 16 bits.
  const std::u16string big(1048500, u'x');
  const Variant bigText{std::u16string_view(big)};
  box->put_Text(bigText.bstrVal);
  // 1048000 + 400 = 1048400 stays inside the 1048500 units, so the selection is not cut short.
  box->put_SelStartLong(1048000);
  box->put_SelLengthLong(400);
  LONG start = 0, length = 0;
  box->get_SelStartLong(&start);
  box->get_SelLengthLong(&length);
  EXPECT_EQ(start, 1048000);
  EXPECT_EQ(length, 400);
  SHORT shortStart = 0;
  box->get_SelStart(&shortStart);
  // 1048000 is 15 * 65536 + 64960, and 64960 read as a signed 16-bit value is -576.
  EXPECT_EQ(shortStart, static_cast<SHORT>(1048000));
}

TEST_F(TextBoxTest, SelStartBeforeSelLengthSelectsBackwardsByOne) {
  open();
  const Variant t(u"abcdef");
  box->put_Text(t.bstrVal);
  box->put_SelStart(3);  // stored length is still -1
  LONG start = 0, length = 0;
  box->get_SelStartLong(&start);
  box->get_SelLengthLong(&length);
  // EM_SETSEL(3, 3 - 1) selects from 3 back to 2, which the edit reports as start 2 with length 1.
  EXPECT_EQ(start, 2);
  EXPECT_EQ(length, 1);
}

TEST_F(TextBoxTest, DropReportsTheFirstFileCutTo259Characters) {
  open();
  const std::u16string longPath = u"/" + std::u16string(300, u'p');
  struct Case {
    std::vector<std::u16string> files;
    std::u16string reported;
  };
  // Only the first dropped file is reported, and a 301-unit path comes back as its first 259
  // units.
  const Case cases[] = {
      {{u"/tmp/one.txt", u"/tmp/two.txt"}, u"/tmp/one.txt"},
      {{longPath}, longPath.substr(0, 259)},
  };
  for (const Case& c : cases) {
    fired.clear();
    // The drop is built at a point inside the edit and released only after SendMessageW returns,
    // because the handler reads it during the send.
    HDROP drop = kv::ui::makeDrop(c.files, POINT{5, 5});
    SendMessageW(edit, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    kv::ui::releaseDrop(drop);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].id, textbox_dispid::kDropFile);
    EXPECT_EQ(fired[0].text, c.reported);
  }
}

TEST_F(TextBoxTest, MouseEventsCarryButtonAndPoint) {
  open();
  struct Case {
    UINT msg;
    DISPID event;
    LONG button;
  };
  // Left buttons report 0, right buttons 1, and a plain move reports 0.
  const Case cases[] = {{WM_LBUTTONDOWN, DISPID_MOUSEDOWN, 0},
                        {WM_RBUTTONDOWN, DISPID_MOUSEDOWN, 1},
                        {WM_MOUSEMOVE, DISPID_MOUSEMOVE, 0},
                        {WM_LBUTTONUP, DISPID_MOUSEUP, 0},
                        {WM_RBUTTONUP, DISPID_MOUSEUP, 1}};
  for (const Case& c : cases) {
    fired.clear();
    SendMessageW(edit, c.msg, 0, MAKELPARAM(12, 34));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].id, c.event);
    // Each event carries the button, a shift of 0, then x and y from the low and high words of
    // lParam.
    EXPECT_EQ(fired[0].numbers, (std::vector<LONG>{c.button, 0, 12, 34}));
  }
  fired.clear();
  // A double click fires DblClick alone, with no MouseDown.
  SendMessageW(edit, WM_LBUTTONDBLCLK, 0, MAKELPARAM(1, 1));
  EXPECT_EQ(ids(), std::vector<DISPID>{DISPID_DBLCLICK});
}

TEST_F(TextBoxTest, PropertiesStoreAndIgnoreAsDescribed) {
  LONG v = 0;
  // A negative border is ignored, leaving the default BR_3D.
  box->put_Border(-1);
  box->get_Border(&v);
  EXPECT_EQ(v, BR_3D);
  // 3 is stored as SB_Both, and the later negative value is ignored, so it stays.
  box->put_ScrollBars(3);
  box->get_ScrollBars(&v);
  EXPECT_EQ(v, SB_Both);
  box->put_ScrollBars(-2);
  box->get_ScrollBars(&v);
  EXPECT_EQ(v, SB_Both);
  box->put_ForeColor(static_cast<LONG>(0x80000012));  // button text: translated when stored
  box->get_ForeColor(&v);
  EXPECT_EQ(static_cast<COLORREF>(v), GetSysColor(COLOR_BTNTEXT));
  box->put_BackColor(static_cast<LONG>(0x8F000000));  // not a colour: the stored one stays
  box->get_BackColor(&v);
  EXPECT_EQ(v, 0xFFFFFF);
  box->SetLimitText(3);  // before the window: forgotten
  open();
  // The edit keeps its own limit, since SetLimitText reached no window.
  EXPECT_NE(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 3);
  box->put_Visible(VARIANT_FALSE);
  EXPECT_FALSE(IsWindowVisible(edit));
  box->put_Visible(VARIANT_TRUE);
  EXPECT_TRUE(IsWindowVisible(edit));
  LONG hwnd = 0;
  box->get_hWnd(&hwnd);
  // hWnd is the edit's handle, not the dialog's, cut to 32 bits.
  EXPECT_EQ(hwnd, static_cast<LONG>(reinterpret_cast<intptr_t>(edit)));
  BSTR version = nullptr;
  box->GetVersion(&version);
  EXPECT_EQ(kv::com::bstrView(version), u"1.03");
  SysFreeString(version);
}

TEST_F(TextBoxTest, PropertiesSurviveSaveAndLoad) {
  const Variant t(u"saved text");
  box->put_Text(t.bstrVal);
  box->put_ForeColor(0x123456);
  box->put_Border(BR_Flat);
  box->put_Locked(VARIANT_TRUE);
  BYTE* data = nullptr;
  ULONG size = 0;
  // Save hands back a task-memory buffer, which is freed at the end of the test after every Load
  // has read it.
  ASSERT_EQ(box->Save(&data, &size, TRUE), S_OK);

  KVTextBox* other = nullptr;
  ASSERT_EQ(KVTextBox::createObject(&other), S_OK);
  auto copy = ComPtr<KVTextBox>::attach(other);
  // A fresh object with no window loads the whole stream.
  ASSERT_EQ(copy->Load(data, size), S_OK);
  BSTR text = nullptr;
  copy->get_Text(&text);
  EXPECT_EQ(kv::com::bstrView(text), u"saved text");
  SysFreeString(text);
  LONG v = 0;
  copy->get_ForeColor(&v);
  EXPECT_EQ(v, 0x123456);
  copy->get_Border(&v);
  EXPECT_EQ(v, BR_Flat);
  VARIANT_BOOL locked = 0;
  copy->get_Locked(&locked);
  EXPECT_EQ(locked, VARIANT_TRUE);
  // A stream cut anywhere is refused and changes nothing.
  for (ULONG cut : {0u, 4u, size / 2, size - 1}) EXPECT_EQ(copy->Load(data, cut), E_INVALIDARG) << cut;
  CoTaskMemFree(data);
}

TEST_F(TextBoxTest, DrawsSilverWithAFrameWithoutAWindow) {
  // A 20 by 10 bitmap selected into a memory DC, so Draw paints without any window.
  HBITMAP bitmap = CreateBitmap(20, 10, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT rc{0, 0, 20, 10};
  EXPECT_EQ(box->Draw(dc, &rc), S_OK);
  // The inside and the left column are silver; the right column (x 19) and the bottom row (y 9)
  // are white.
  EXPECT_EQ(GetPixel(dc, 5, 5), 0xC0C0C0u);
  EXPECT_EQ(GetPixel(dc, 0, 5), 0xC0C0C0u);
  EXPECT_EQ(GetPixel(dc, 19, 5), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(dc, 5, 9), 0xFFFFFFu);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

}  // namespace
