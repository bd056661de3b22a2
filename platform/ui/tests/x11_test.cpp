// The UI layer on a real X server (the Xvfb of the test fixture): a dialog
// that takes keys typed by xdotool and whose Chinese captions are drawn in
// a Traditional Chinese font, global hotkeys, synthetic keys, the window
// under the cursor and other programs' windows, and a clipboard watcher
// that sees xclip's copy.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QPixmap>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <set>
#include <thread>

#include "platform/testing/child_process.h"
#include "platform/ui/core/fonts.h"
#include "platform/ui/core/global_memory.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/mfc/controls.h"
#include "platform/ui/mfc/dialog.h"
#include "platform/ui/services/clipboard.h"
#include "platform/ui/services/hotkeys.h"
#include "platform/ui/services/input.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/error.h"
// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/Xlib.h>

namespace {

using namespace kv::ui;

std::vector<std::pair<UINT, WPARAM>> received;

LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HOTKEY || msg == WM_DRAWCLIPBOARD) received.push_back({msg, wParam});
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND makeWindow() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = u"X11TestWindow";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"X11TestWindow", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

// Runs a shell command on a thread of its own, so the UI keeps running.
class Command {
 public:
  explicit Command(std::string line) : thread_([line, this] { status_ = std::system(line.c_str()); }) {}
  ~Command() {
    if (thread_.joinable()) thread_.join();
  }
  int wait() {
    if (thread_.joinable()) thread_.join();
    return status_;
  }

 private:
  int status_ = -1;
  std::thread thread_;
};

class X11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kvtest::ui::startAppOnXvfb()) GTEST_SKIP() << "no Xvfb display for the X11 tests";
    received.clear();
  }
};

constexpr int kList = 1000, kWord = 1002, kSlider = 1007;

class EditorDialog : public CDialog {
 public:
  explicit EditorDialog(const DialogTemplate* t) : CDialog(t) {}
  std::u16string typedText;
  QImage screenshot;
  QRect area;

  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    CListCtrl list;
    list.SubclassDlgItem(kList, this);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    list.InsertColumn(0, u"詞彙", LVCFMT_LEFT, 100);
    list.InsertColumn(1, u"注音", LVCFMT_LEFT, 110);
    list.SetItemText(list.InsertItem(0, u"貓咪"), 1, u"ㄇㄧㄠ ㄇㄧ");
    list.SetItemText(list.InsertItem(1, u"銀行"), 1, u"ㄧㄣˊ ㄏㄤˊ");
    list.UnsubclassWindow();
    SendDlgItemMessage(kSlider, TBM_SETRANGE, FALSE, MAKELPARAM(0, 100));
    SendDlgItemMessage(kSlider, TBM_SETPOS, TRUE, 50);
    ::SetFocus(::GetDlgItem(m_hWnd, kWord));
    return FALSE;
  }
  void OnCancel() override {
    typedText = GetDlgItemText(kWord);
    CDialog::OnCancel();
  }
};

TEST_F(X11Test, DialogTakesTypedKeysClosesAndDrawsItsChineseInATraditionalChineseFont) {
  DialogTemplate t;
  t.caption = u"設定自定發音";
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  t.cx = 298;
  t.cy = 186;
  t.style |= DS_CENTER;
  t.items = {
      LText(u"自定發音詞庫表", 1011, 3, 0, 153, 9),
      Control(u"", kList, WC_LISTVIEW, LVS_REPORT | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, 3, 10, 153, 150),
      LText(u"詞彙（例：貓咪）（1～10 字詞）", -1, 160, 10, 135, 9),
      EditText(kWord, 160, 22, 134, 12),
      LText(u"朗讀速度", -1, 160, 43, 60, 9),
      Control(u"", kSlider, TRACKBAR_CLASS, TBS_NOTICKS | WS_TABSTOP, 160, 55, 134, 15),
      DefPushButton(u"新增(&A)", 1001, 194, 104, 65, 12),
      PushButton(u"取消(&C)", IDCANCEL, 224, 168, 65, 12),
  };
  EditorDialog dialog(&t);
  std::unique_ptr<Command> typing, closing;
  // Keys are typed only once the dialog is shown and has the keyboard focus
  // (on a loaded machine that can take a while); once they are in, Esc
  // closes the dialog.
  QTimer poll;
  poll.setInterval(50);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!dialog.m_hWnd) return;
    if (!typing) {
      QWidget* window = widgetOf(dialog.m_hWnd);
      if (!window || !window->isActiveWindow() || !QApplication::focusWidget()) return;
      dialog.area = window->geometry();
      dialog.screenshot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
      typing = std::make_unique<Command>("xdotool type --delay 30 hello");
    } else if (!closing && dialog.GetDlgItemText(kWord) == u"hello") {
      closing = std::make_unique<Command>("xdotool key Escape");
    }
  });
  poll.start();
  QTimer::singleShot(20000, [&] { dialog.EndDialog(-2); });  // never hang
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_EQ(dialog.typedText, u"hello");

  // The screenshot: the dialog is drawn (not one colour), and kept for a
  // look by eye.
  ASSERT_FALSE(dialog.screenshot.isNull());
  std::set<QRgb> colours;
  const QRect area = dialog.area.intersected(dialog.screenshot.rect());
  for (int y = area.top(); y < area.bottom(); y += 3)
    for (int x = area.left(); x < area.right(); x += 3) colours.insert(dialog.screenshot.pixel(x, y));
  EXPECT_GT(colours.size(), 4u);
  QDir().mkpath(KV_SCREENSHOT_DIR);
  dialog.screenshot.copy(area).save(QString(KV_SCREENSHOT_DIR) + "/dialog.png");

  // The Chinese of the captions is shaped with the Traditional Chinese font,
  // the Latin letters with the mapped Arial.
  QTextLayout layout(QString::fromUtf16(u"自定發音 Add"), makeFont(u"Arial", pointsToHeight(11)));
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  std::set<QString> families;
  for (const QGlyphRun& run : layout.glyphRuns()) families.insert(run.rawFont().familyName());
  EXPECT_TRUE(families.count(traditionalChineseFamily())) << "TC font: " << traditionalChineseFamily().toStdString();
  EXPECT_TRUE(families.count("Liberation Sans"));
}

KV_TEST_CHILD(grabCtrlT) {
  if (!kvtest::ui::startAppOnXvfb()) return 3;
  if (RegisterHotKey(nullptr, 1, MOD_CONTROL, 'T')) return 1;
  return GetLastError() == ERROR_HOTKEY_ALREADY_REGISTERED ? 0 : 2;
}

TEST_F(X11Test, HotkeyFiresOnCtrlTWhateverTheLocksAndASecondGrabIsTaken) {
  HWND window = makeWindow();
  ASSERT_TRUE(RegisterHotKey(window, 0x7001, MOD_CONTROL, 'T'));
  {
    Command press("xdotool key ctrl+t");
    EXPECT_TRUE(processUntil([] { return !received.empty(); }, std::chrono::seconds(10)));
  }
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::pair<UINT, WPARAM>{WM_HOTKEY, 0x7001}));
  {
    // With Num Lock on the key still comes through.
    Command press("xdotool key Num_Lock key ctrl+t key Num_Lock");
    EXPECT_TRUE(processUntil([] { return received.size() >= 2; }, std::chrono::seconds(10)));
  }
  EXPECT_EQ(kvtest::runChild("grabCtrlT"), 0);  // another client: taken
  EXPECT_TRUE(UnregisterHotKey(window, 0x7001));
  EXPECT_EQ(kvtest::runChild("grabCtrlT"), 1);  // given back
  DestroyWindow(window);
}

TEST_F(X11Test, ClipboardWatcherSeesACopyMadeByXclip) {
  HWND window = makeWindow();
  HWND next = SetClipboardViewer(window);
  ASSERT_EQ(received.size(), 1u);  // the notice that joining brings
  received.clear();
  // xclip stays in the background as the selection's owner: keep it off the
  // test's output, which the test driver reads to its end.
  Command copy("printf '%s' '朗讀 copied by xclip' | xclip -selection clipboard >/dev/null 2>&1");
  auto copied = [] {
    if (received.empty() || !OpenClipboard(nullptr)) return false;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const bool same = data && std::u16string(static_cast<const char16_t*>(GlobalLock(data))) == u"朗讀 copied by xclip";
    CloseClipboard();
    return same;
  };
  EXPECT_TRUE(processUntil(copied, std::chrono::seconds(10)));
  EXPECT_EQ(received.front().first, static_cast<UINT>(WM_DRAWCLIPBOARD));
  ChangeClipboardChain(window, next);
  DestroyWindow(window);
}

TEST_F(X11Test, SyntheticKeysReachTheFocusAndOtherProgramsWindowsAreKnown) {
  HWND dialog = CreateWindowExW(0, u"#32770", u"keys", WS_POPUP | WS_CAPTION, 50, 50, 300, 120, nullptr, nullptr,
                                nullptr, nullptr);
  HWND edit = CreateWindowExW(0, WC_EDIT, u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, dialog, nullptr,
                              nullptr, nullptr);
  ShowWindow(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  processFor(std::chrono::milliseconds(300));
  SetFocus(edit);
  processFor(std::chrono::milliseconds(100));
  keybd_event(VK_SHIFT, 0, 0, 0);
  keybd_event('A', 0, 0, 0);
  keybd_event('A', 0, KEYEVENTF_KEYUP, 0);
  keybd_event(VK_SHIFT, 0, KEYEVENTF_KEYUP, 0);
  keybd_event('B', 0, 0, 0);
  keybd_event('B', 0, KEYEVENTF_KEYUP, 0);
  EXPECT_TRUE(processUntil([&] { return windowText(edit) == u"Ab"; }, std::chrono::seconds(10)))
      << "got " << windowText(edit).size();

  RECT rc;
  GetWindowRect(edit, &rc);
  EXPECT_EQ(WindowFromPoint(POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2}), edit);

  // A window of another client: named by a foreign handle.
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  Window xid = XCreateSimpleWindow(other, DefaultRootWindow(other), 600, 500, 100, 100, 0, 0, 0xFFFFFF);
  XMapRaised(other, xid);
  XSync(other, False);
  processFor(std::chrono::milliseconds(300));
  HWND foreign = WindowFromPoint(POINT{650, 550});
  EXPECT_EQ(foreign, foreignWindow(xid));
  EXPECT_TRUE(kv::win32::isForeignWindow(foreign));
  EXPECT_TRUE(IsWindow(foreign));
  EXPECT_TRUE(SetForegroundWindow(foreign));
  XSync(other, False);
  EXPECT_TRUE(processUntil([&] { return GetForegroundWindow() == foreign; }, std::chrono::seconds(5)));
  XDestroyWindow(other, xid);
  XCloseDisplay(other);
  processFor(std::chrono::milliseconds(100));
  EXPECT_FALSE(IsWindow(foreign));
  DestroyWindow(dialog);
}

}  // namespace
