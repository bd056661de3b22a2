// The system services with their test doubles: tooltips, hotkeys, the
// clipboard and its viewers, the tray icon, sounds, launching, hand-over to
// a running instance, file dialogs and message boxes headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/testing/child_process.h"
#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/global_memory.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/services/clipboard.h"
#include "platform/ui/services/file_dialog.h"
#include "platform/ui/services/hotkeys.h"
#include "platform/ui/services/instance.h"
#include "platform/ui/services/shell.h"
#include "platform/ui/services/sound.h"
#include "platform/ui/services/tooltip.h"
#include "platform/ui/services/tray.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/message_box.h"
#include "platform/win32/process.h"
#include "platform/win32/sync.h"

namespace {

using namespace kv::ui;

// This holds one (message, wParam) pair for each message of interest. Tests clear it and inspect
// it afterwards.
std::vector<std::pair<UINT, WPARAM>> received;

LRESULT recordProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_HOTKEY || msg == WM_DRAWCLIPBOARD || msg == WM_CHANGECBCHAIN || msg == WM_USER + 24 ||
      msg == WM_CLIPBOARDUPDATE)
    received.push_back({msg, wParam});
  // For the tray callback the mouse message arrives in lParam, so it replaces the recorded wParam.
  if (msg == WM_USER + 24) received.back().second = static_cast<WPARAM>(lParam);
  // handedOverText returns text only for a hand-over WM_COPYDATA. Returning TRUE tells the sending
  // instance the text was taken.
  if (auto text = handedOverText(msg, lParam)) {
    received.push_back({WM_COPYDATA, text->size()});
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class is registered once, through the static initialiser. The title lets the child process
// find this window with FindWindowW.
HWND makeWindow(const char16_t* title = u"") {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recordProc;
    wc.lpszClassName = u"ServicesTestWindow";
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExW(0, u"ServicesTestWindow", title, WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                         nullptr, nullptr);
}

class ServicesTest : public ::testing::Test {
 protected:
  // received is global, so each test starts with it empty.
  void SetUp() override {
    kvtest::ui::startApp();
    received.clear();
  }
};

TEST_F(ServicesTest, TooltipShowsItsToolsTextAfterTheHoverDelayAndBalloonTitle) {
  HWND window = makeWindow();
  ShowWindow(window, SW_SHOW);
  HWND button =
      CreateWindowExW(0, u"Button", u"朗讀", WS_CHILD | WS_VISIBLE, 10, 10, 80, 30, window, nullptr, nullptr, nullptr);
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0,
                             0, window, nullptr, nullptr, nullptr);
  std::u16string text = u"朗讀 (Ctrl-H)\r\n停止 (Ctrl-L)";
  // TTF_IDISHWND makes uId the button's handle, so the whole button is the tool. TTF_SUBCLASS lets
  // the tooltip watch the mouse itself. lpszText points into text, which has to outlive the tool.
  TOOLINFOW info{sizeof(TOOLINFOW),
                 TTF_IDISHWND | TTF_SUBCLASS,
                 button,
                 reinterpret_cast<UINT_PTR>(button),
                 {},
                 nullptr,
                 text.data(),
                 0};
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
  SendMessageW(tip, TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(u"說明"));
  SendMessageW(tip, TTM_SETTIPBKCOLOR, RGB(255, 255, 225), 0);
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_INITIAL, 100);
  EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 100);
  // Pending work is processed first, so the windows exist on the Qt side before the mouse moves.
  kv::ui::processPending();
  QWidget* w = widgetOf(button);
  QTest::mouseMove(w, QPoint(20, 10));
  // The tip is checked straight after the move, before the 100 ms initial delay has passed.
  EXPECT_FALSE(tooltipState(tip).visible);  // not before the delay
  EXPECT_TRUE(processUntil([&] { return tooltipState(tip).visible; }, std::chrono::seconds(5)));
  TipState s = tooltipState(tip);
  EXPECT_TRUE(s.balloon);
  EXPECT_EQ(s.title, u"說明");
  // TTI_INFO is recorded as icon 1.
  EXPECT_EQ(s.icon, 1);
  EXPECT_EQ(s.text, text);
  EXPECT_EQ(s.backColor, RGB(255, 255, 225));
  QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(20, 10));
  EXPECT_FALSE(tooltipState(tip).visible);  // a click hides it

  // A rectangle of a window as a tool (a windowless label).
  std::u16string label = u"發音人";
  // A rectangle tool is identified by its window and uId 7, and its rectangle is in the window's
  // client coordinates. So (60,60) is outside it because x is below 100, and (120,60) is inside.
  TOOLINFOW area{sizeof(TOOLINFOW), TTF_SUBCLASS, window, 7, {100, 50, 150, 70}, nullptr, label.data(), 0};
  ASSERT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&area)));
  QWidget* container = widgetOf(window);
  QTest::mouseMove(container, QPoint(60, 60));  // outside the rectangle
  // 300 ms is well past the 100 ms delay, so a tip that is still hidden shows the rectangle was
  // honoured.
  processFor(std::chrono::milliseconds(300));
  EXPECT_FALSE(tooltipState(tip).visible);
  QTest::mouseMove(container, QPoint(120, 60));
  EXPECT_TRUE(processUntil([&] { return tooltipState(tip).visible; }, std::chrono::seconds(5)));
  EXPECT_EQ(tooltipState(tip).text, label);
  DestroyWindow(window);
}

TEST_F(ServicesTest, HotkeysPostToTheirWindowAndRefuseTakenCombinations) {
  // The taken Ctrl-T stands for a combination held by another program. setHotkeyBackend returns
  // the previous backend, which is put back at the end.
  auto keys = std::make_shared<ScriptedHotkeys>();
  keys->markTaken(MOD_CONTROL, 'T');
  auto previous = setHotkeyBackend(keys);
  HWND window = makeWindow();
  // A global atom serves as the hotkey id. Atom lookup ignores case, and once the atom is deleted,
  // lookup returns 0.
  const ATOM id = GlobalAddAtomW(u"Ctrl-8");
  EXPECT_TRUE(RegisterHotKey(window, id, MOD_CONTROL, 'S'));
  EXPECT_FALSE(RegisterHotKey(window, id + 1, MOD_CONTROL, 'S'));  // the same keys again
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  EXPECT_FALSE(RegisterHotKey(window, id + 2, MOD_CONTROL, 'T'));  // another program holds them
  EXPECT_EQ(GetLastError(), ERROR_HOTKEY_ALREADY_REGISTERED);
  // The press is posted as WM_HOTKEY, so messages must be processed before received can show it.
  EXPECT_TRUE(hotkeyPressed(MOD_CONTROL, 'S'));
  processUntil([] { return !received.empty(); }, std::chrono::seconds(2));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], (std::pair<UINT, WPARAM>{WM_HOTKEY, id}));
  EXPECT_TRUE(UnregisterHotKey(window, id));
  // Unregistering releases the keys in the backend. A second unregister of the same id fails.
  EXPECT_TRUE(keys->held().empty());
  EXPECT_FALSE(UnregisterHotKey(window, id));
  EXPECT_EQ(GlobalFindAtomW(u"ctrl-8"), id);
  GlobalDeleteAtom(id);
  EXPECT_EQ(GlobalFindAtomW(u"Ctrl-8"), 0);
  setHotkeyBackend(previous);
  DestroyWindow(window);
}

TEST_F(ServicesTest, ClipboardViewersHearOfCopiesAndAJoinerHearsAtOnce) {
  auto clipboard = std::make_shared<ScriptedClipboard>();
  auto previous = setClipboardBackend(clipboard);
  HWND first = makeWindow(), second = makeWindow();
  // SetClipboardViewer returns the previous head of the chain: null for the first viewer, then
  // first for second. Joining delivers WM_DRAWCLIPBOARD to the joiner straight away, without any
  // message processing.
  EXPECT_EQ(SetClipboardViewer(first), nullptr);
  ASSERT_EQ(received.size(), 1u);  // the notice that joining brings
  EXPECT_EQ(received[0].first, static_cast<UINT>(WM_DRAWCLIPBOARD));
  HWND next = SetClipboardViewer(second);
  EXPECT_EQ(next, first);
  received.clear();
  clipboard->copy(u"複製後立刻朗讀");
  ASSERT_EQ(received.size(), 1u);  // the first viewer; passing it on is its own business
  ASSERT_TRUE(OpenClipboard(second));
  HANDLE text = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(text))), u"複製後立刻朗讀");
  HANDLE big5 = GetClipboardData(CF_TEXT);
  ASSERT_NE(big5, nullptr);
  EXPECT_EQ(GlobalSize(big5), 15u);  // seven Big5 characters and the terminator
  EXPECT_EQ(GetClipboardData(CF_HDROP), nullptr);
  CloseClipboard();
  // Handles from the clipboard stop being valid once it is closed.
  EXPECT_EQ(GlobalLock(text), nullptr);  // the clipboard's blocks end with the session
  clipboard->copyFiles({u"/tmp/a.txt", u"/tmp/b.txt"});
  OpenClipboard(second);
  HDROP drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
  // An index of 0xFFFFFFFF asks DragQueryFileW for the number of files.
  EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
  CloseClipboard();
  received.clear();
  // This takes second out of the chain with next (first) as its successor. A copy must still
  // notify a viewer.
  ChangeClipboardChain(second, next);
  clipboard->copy(u"x");
  ASSERT_FALSE(received.empty());
  setClipboardBackend(previous);
  DestroyWindow(first);
  DestroyWindow(second);
}

TEST_F(ServicesTest, TrayIconsPostTheirCallbackAndFailWithoutANotificationArea) {
  HWND window = makeWindow();
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = window;
  data.uID = 99;
  // data was zero-initialised, so the copied tip stays null-terminated.
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = WM_USER + 24;
  std::u16string tip = u"KV-Soravo";
  std::copy(tip.begin(), tip.end(), data.szTip);
  // Without a tray backend there is no notification area, so adding fails. Adding a second time
  // with the same window and uID is refused.
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));  // headless: no notification area
  auto previous = setTrayBackend(std::make_shared<ScriptedTray>());
  ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data));
  ASSERT_EQ(trayIcons().size(), 1u);
  EXPECT_EQ(trayIcons()[0].tip, u"KV-Soravo");
  // trayClicked posts the callback with the mouse message in lParam, which recordProc stores in
  // place of wParam.
  EXPECT_TRUE(trayClicked(window, 99, WM_LBUTTONDBLCLK));
  processUntil([] { return !received.empty(); }, std::chrono::seconds(2));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].second, static_cast<WPARAM>(WM_LBUTTONDBLCLK));
  EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
  EXPECT_TRUE(trayIcons().empty());
  setTrayBackend(previous);
  DestroyWindow(window);
}

// The scripted player keeps a copy of each sound it was given.
TEST_F(ServicesTest, PlaySoundCopiesTheImageItsHeaderMeasures) {
  auto sound = std::make_shared<ScriptedSound>();
  auto previous = setSoundPlayer(sound);
  // The 78-byte click of the picture button, with bytes beyond it.
  std::vector<BYTE> image = {'R', 'I', 'F', 'F', 70, 0,   0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                             ' ', 18,  0,   0,   0,  1,   0,   2,   0,   0x40, 0x1F, 0,   0,   0x80, 0x3E,
                             0,   0,   2,   0,   8,  0,   0,   0,   'f', 'a',  'c',  't', 4,   0,    0,
                             0,   10,  0,   0,   0,  'd', 'a', 't', 'a', 20,   0,    0,   0};
  // Each of ten bytes is pushed twice, adding 20 bytes for a total of 78.
  for (BYTE b : {0x83, 0xA9, 0x5A, 0x00, 0x00, 0x51, 0xCE, 0x7D, 0x6E, 0x5A}) {
    image.push_back(b);
    image.push_back(b);
  }
  ASSERT_EQ(image.size(), 78u);
  image.push_back(0xEE);  // not part of the sound
  // SND_MEMORY makes the first argument a pointer to the bytes. The copy is sized by the header,
  // so the extra 0xEE byte is left out.
  ASSERT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(image.data()), nullptr, SND_MEMORY | SND_ASYNC | SND_NOWAIT));
  // The image is changed straight after the call returns. The played copy must still hold the
  // original byte, which proves it was copied at call time.
  image[58] = 0;  // the caller may change its image at once
  ASSERT_EQ(sound->played.size(), 1u);
  EXPECT_EQ(sound->played[0].size(), 78u);
  EXPECT_EQ(sound->played[0][58], 0x83);
  std::vector<BYTE> bogus = {'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F};
  EXPECT_FALSE(PlaySoundW(reinterpret_cast<LPCWSTR>(bogus.data()), nullptr, SND_MEMORY | SND_ASYNC));
  // A null sound stops playback, which the player counts.
  EXPECT_TRUE(PlaySoundW(nullptr, nullptr, 0));
  EXPECT_EQ(sound->stops, 1);
  setSoundPlayer(previous);
}

// Whitespace separates arguments, and double quotes group them. An even run of backslashes before
// a quote is halved, and the quote still counts: a\\"b c" becomes a\b c. A backslash before a
// quote makes it a literal quote, and backslashes anywhere else are kept, as in C:\dir\.
TEST_F(ServicesTest, CommandLinesSplitAsWindowsSplitsThem) {
  struct Case {
    std::u16string line;
    std::vector<std::u16string> args;
  };
  const Case cases[] = {
      {u"/s", {u"/s"}},
      {u"  /s   /beta ", {u"/s", u"/beta"}},
      {uR"(/x "C:\Program Files\a b.txt")", {u"/x", uR"(C:\Program Files\a b.txt)"}},
      {uR"(a\\"b c" d)", {uR"(a\b c)", u"d"}},
      {uR"(a\"b)", {u"a\"b"}},
      {uR"(C:\dir\ x)", {uR"(C:\dir\)", u"x"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommandLine(c.line), c.args);
}

TEST_F(ServicesTest, ShellExecuteStartsProgramsAndOpensDocumentsAndAddresses) {
  auto launcher = std::make_shared<ScriptedLauncher>();
  auto previous = setLauncher(launcher);
  const auto folder = std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "Program Files" / "Korvale";
  std::filesystem::create_directories(folder);
  const auto program = folder / "KV_CheckUpdate";
  { std::ofstream(program) << "#!/bin/sh\n"; }
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  { std::ofstream(folder / "guide.pdf") << "%PDF"; }
  // ShellExecuteW returns a value above 32 on success, and an error code otherwise.
  auto ok = [](HINSTANCE h) { return reinterpret_cast<std::intptr_t>(h) > 32; };
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, u"open", uR"(C:\Program Files\Korvale\KV_CheckUpdate.exe)", u"/s", nullptr,
                               SW_SHOWNORMAL)));
  EXPECT_TRUE(
      ok(ShellExecuteW(nullptr, u"open", uR"(C:\Program Files\Korvale\guide.pdf)", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, nullptr, u"http://www.example.com/", nullptr, nullptr, SW_SHOWNORMAL)));
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(ShellExecuteW(nullptr, u"open", uR"(C:\Program Files\Korvale\none.exe)",
                                                          nullptr, nullptr, SW_SHOWNORMAL)),
            ERROR_FILE_NOT_FOUND);
  // A bare name is the file of the current folder, started by its whole path.
  const auto current = std::filesystem::current_path();
  // A bare name is found in the current folder. EXPECT does not abort, so the old folder is always
  // restored.
  std::filesystem::current_path(folder);
  EXPECT_TRUE(ok(ShellExecuteW(nullptr, u"open", u"KV_CheckUpdate.exe", nullptr, nullptr, SW_SHOWNORMAL)));
  std::filesystem::current_path(current);
  // Launches are recorded in call order. The missing program is never recorded, so five calls give
  // four entries, and the bare name resolves to the full program path.
  ASSERT_EQ(launcher->started.size(), 4u);
  EXPECT_EQ(launcher->started[3].program, program.string());
  EXPECT_EQ(launcher->started[0].program, program.string());
  EXPECT_EQ(launcher->started[0].args, std::vector<std::string>{"/s"});
  EXPECT_EQ(launcher->started[1].program, "xdg-open");
  EXPECT_EQ(launcher->started[1].args, std::vector<std::string>{(folder / "guide.pdf").string()});
  EXPECT_EQ(launcher->started[2].args, std::vector<std::string>{"http://www.example.com/"});
  setLauncher(previous);
}

TEST_F(ServicesTest, TheStandardLauncherStartsTheProgramWithItsArguments) {
  const auto folder = std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "bin";
  std::filesystem::create_directories(folder);
  const auto script = folder / "record";
  const auto out = folder / "args.txt";
  {
    // The script writes to a temporary file and then moves it into place, so once args.txt exists,
    // its contents are complete.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > \"$(dirname \"$0\")/args.txt.tmp\" && mv \"$(dirname "
                             "\"$0\")/args.txt.tmp\" \"$(dirname \"$0\")/args.txt\"\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  HINSTANCE result =
      ShellExecuteW(nullptr, u"open", uR"(C:\bin\record.exe)", uR"(/s "two words")", nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<std::intptr_t>(result), 32);
  EXPECT_TRUE(processUntil([&] { return std::filesystem::exists(out); }, std::chrono::seconds(10)));
  std::ifstream in(out);
  std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The quoted "two words" arrives as a single argument.
  EXPECT_EQ(args, "/s|two words|");
}

TEST_F(ServicesTest, ShellExecuteExAndCreateProcessGiveWaitableProcesses) {
  const auto folder = std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "bin";
  std::filesystem::create_directories(folder);
  const auto script = folder / "code";
  { std::ofstream(script) << "#!/bin/sh\nexit \"$1\"\n"; }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  // SEE_MASK_NOCLOSEPROCESS asks for the process handle, which can be waited on and reports the
  // script's exit code, 5.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = uR"(C:\bin\code.exe)";
  info.lpParameters = u"5";
  ASSERT_TRUE(ShellExecuteExW(&info));
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 5u);
  CloseHandle(info.hProcess);

  // On failure, hProcess stays null and hInstApp holds the error code.
  info.lpFile = uR"(C:\bin\none.exe)";
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(info.hProcess, nullptr);
  EXPECT_EQ(reinterpret_cast<std::intptr_t>(info.hInstApp), ERROR_FILE_NOT_FOUND);

  // The command line is a writable buffer, as CreateProcessW requires. The program name without
  // .exe still finds the script, and the 9 becomes its exit code.
  std::u16string line = uR"(C:\bin\code 9)";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
  EXPECT_EQ(WaitForSingleObject(process.hThread, 10000), WAIT_OBJECT_0);  // the second handle of the process
  EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &code));
  EXPECT_EQ(code, 9u);
  EXPECT_GT(GetProcessId(process.hProcess), 0u);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::u16string missing = uR"(C:\bin\nothing)";
  // A missing program fails and sets the last error to ERROR_FILE_NOT_FOUND.
  EXPECT_FALSE(
      CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &process));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  // A recording launcher's processes have ended at once, with its code.
  auto launcher = std::make_shared<ScriptedLauncher>();
  // A scripted launcher's process counts as already ended: a wait with timeout 0 succeeds, and the
  // exit code is whatever exitCode holds.
  launcher->exitCode = 259;
  auto previous = setLauncher(launcher);
  info.lpFile = uR"(C:\bin\code.exe)";
  ASSERT_TRUE(ShellExecuteExW(&info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 259u);
  CloseHandle(info.hProcess);
  setLauncher(previous);
  // Only the launch made after the scripted launcher was installed is recorded.
  EXPECT_EQ(launcher->started.size(), 1u);
}

// This runs in the child process. It finds the parent test's window by class and title and hands
// it a path. It exits with 0 when the hand-over was accepted.
KV_TEST_CHILD(handOver) {
  kvtest::ui::startApp();
  HWND window = FindWindowW(u"ServicesTestWindow", u"KV-Soravo");
  return handOverText(window, u"C:\\texts\\一.txt") ? 0 : 1;
}

TEST_F(ServicesTest, ASecondInstanceHandsItsCommandLineToTheFirst) {
  HWND window = makeWindow(u"KV-Soravo");
  const pid_t child = kvtest::spawnChild("handOver");
  // The parent keeps processing messages until the WM_COPYDATA arrives. The length recorded is the
  // text's length in UTF-16 units.
  EXPECT_TRUE(processUntil([] { return !received.empty(); }, std::chrono::seconds(20)));
  EXPECT_EQ(kvtest::waitChild(child), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].second, std::u16string(u"C:\\texts\\一.txt").size());
  // Only hand-overs are taken for hand-overs.
  COPYDATASTRUCT other{1, 2, const_cast<char16_t*>(u"x")};
  EXPECT_FALSE(handedOverText(WM_COPYDATA, reinterpret_cast<LPARAM>(&other)));
  COPYDATASTRUCT odd{kHandOverMark, 3, const_cast<char16_t*>(u"xy")};
  EXPECT_FALSE(handedOverText(WM_COPYDATA, reinterpret_cast<LPARAM>(&odd)));
  DestroyWindow(window);
}

TEST_F(ServicesTest, FileDialogsAreCancelledHeadlessAndAnsweredByTheDouble) {
  WCHAR file[MAX_PATH + 1] = u"*.dic";
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = u"User dic (Pure text)\0*.dic\0all files\0*.*\0";
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH + 1;
  ofn.lpstrDefExt = u"dic";
  // With no dialog service installed, the dialog is cancelled at once and returns false.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));  // headless: cancelled at once
  auto dialogs = std::make_shared<ScriptedFileDialogs>();
  dialogs->answer(uR"(C:\Txt\mine)", 2);
  auto previous = setFileDialogService(dialogs);
  // The scripted answer gives a path with no extension and filter 2. lpstrDefExt adds ".dic", and
  // nFilterIndex reports the filter chosen.
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file), uR"(C:\Txt\mine.dic)");  // the default extension added
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  ASSERT_EQ(dialogs->requests.size(), 1u);
  // The double-null filter string parses into two (description, pattern) pairs.
  EXPECT_EQ(dialogs->requests[0].filters.size(), 2u);
  EXPECT_EQ(dialogs->requests[0].filters[1].second, u"*.*");
  EXPECT_TRUE(dialogs->requests[0].save);
  // parseFilter also reads the '|'-separated form, where the closing "||" ends the list, giving
  // two pairs.
  EXPECT_EQ(parseFilter(u"MP3檔(*.MP3)|*.MP3|WAV檔(*.WAV)|*.WAV||").size(), 2u);
  setFileDialogService(previous);
}

TEST_F(ServicesTest, MessageBoxesAnswerAtOnceHeadless) {
  // Headless, the box returns at once. The expected IDNO is the second of the Yes, No, Cancel
  // buttons, the one MB_DEFBUTTON2 names.
  EXPECT_EQ(MessageBoxW(nullptr, u"文稿異動，是否要進行儲存（Y/N）?", u"Sonalyra V3.1", MB_YESNOCANCEL | MB_DEFBUTTON2),
            IDNO);
}

}  // namespace
