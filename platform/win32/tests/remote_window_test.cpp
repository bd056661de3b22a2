// Windows across the processes of one machine root: a second process finds
// a top-level window by class and title or by a property, restores it and
// brings it forward, posts to it and sends it WM_COPYDATA; the windows of a
// killed process vanish.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/sync.h"
#include "platform/win32/tests/test_window.h"

namespace {

using kv::win32::fromUtf8;
using kv::win32::toUtf8;
using kvtest::Handler;

// Upper bound in milliseconds for the parent's serving loop and for the wait on the owner's ready
// event; it is reached only when the other process hangs.
constexpr DWORD kLong = 20000;
// The parent sets this property on its window with the value 1234, and the child looks for that
// value with findByProperty.
const char16_t* const kProperty = u"KvTestInstance";
// Both processes register this name, and the child sends its number as wParam so the parent can
// compare it with its own registration.
const char16_t* const kSharedMessage = u"KvTest.Shared";
// sizeof counts the inner zero byte and the trailing terminator, so the whole array is sent and
// compared, not just the part before the first zero.
const char kPayload[] = "hello\0\xE4\xB8\x96\xE7\x95\x8C";  // with a zero byte inside

// Makes a 10 by 10 window of the shared test class with no parent, so it is top-level; the handler
// pointer goes in as the creation data.
HWND topLevel(Handler* handler, const std::u16string& title) {
  return CreateWindowExW(0, kvtest::testClass(), title.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, handler);
}

// The first top-level window carrying the property with the given value,
// the way a second start of a program looks for its first instance.
HWND findByProperty(const char16_t* name, std::uintptr_t value) {
  // State handed to the enumeration callback through LPARAM; found stays null when no window
  // matches.
  struct Search {
    const char16_t* name;
    std::uintptr_t value;
    HWND found;
  } search{name, value, nullptr};
  EnumWindows(
      [](HWND h, LPARAM l) {
        auto* s = reinterpret_cast<Search*>(l);
        // A window without the property reads back as null, which never equals 1234; returning
        // TRUE moves on to the next window.
        if (reinterpret_cast<std::uintptr_t>(GetPropW(h, s->name)) != s->value) return TRUE;
        s->found = h;
        // Returning FALSE stops the enumeration, so the first match in enumeration order wins.
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Each failing step exits with its own code, so the parent can say which.
KV_TEST_CHILD(finder) {
  // The title arrives as UTF-8 and is converted back, so it matches the window text exactly.
  const std::u16string title = fromUtf8(args.at(0));
  HWND byTitle = FindWindowW(kvtest::testClass(), title.c_str());
  if (!byTitle) return 10;
  if (findByProperty(kProperty, 1234) != byTitle) return 11;
  DWORD pid = 0;
  // The window must belong to the parent, the process that spawned this child.
  if (!GetWindowThreadProcessId(byTitle, &pid) || pid != static_cast<DWORD>(getppid())) return 12;
  char16_t text[64];
  // Both the returned length and the zero-terminated text must match the title.
  if (GetWindowTextW(byTitle, text, 64) != static_cast<int>(title.size()) || text != title) return 13;

  // Bring the first instance forward.
  if (!IsIconic(byTitle)) return 20;
  // The parent minimized the window before spawning, so a successful restore is visible as
  // IsIconic turning false.
  ShowWindow(byTitle, SW_RESTORE);
  if (IsIconic(byTitle)) return 21;
  if (!SetForegroundWindow(byTitle)) return 22;
  // GetLastActivePopup gives back the window itself when it has no popup, so this result is not
  // checked.
  SetForegroundWindow(GetLastActivePopup(byTitle));

  Handler none;
  // This window's handle goes as WM_COPYDATA's wParam, so the parent can find out which process
  // sent the data.
  HWND mine = topLevel(&none, u"KvTest Child Window");
  if (!mine) return 30;
  // Posted, not sent: the parent sees it only when its loop dispatches, and lParam 22 is the
  // marker its handler checks for.
  if (!PostMessageW(byTitle, WM_USER + 7, RegisterWindowMessageW(kSharedMessage), 22)) return 31;
  // Tag, byte count including both zero bytes, and data pointer; the cast only drops const to fit
  // the struct field.
  COPYDATASTRUCT cds{0x5150, sizeof kPayload, const_cast<char*>(kPayload)};
  // Clears the last error, so the value read after the WM_SETTEXT send comes from the sends below.
  SetLastError(0);
  LRESULT answer = SendMessageW(byTitle, WM_COPYDATA, reinterpret_cast<WPARAM>(mine), reinterpret_cast<LPARAM>(&cds));
  // The parent's handler answers 1000 plus the byte count it received, so a match shows that every
  // byte arrived.
  if (answer != 1000 + static_cast<LRESULT>(sizeof kPayload)) return 32;
  // A message that points into this process's memory does not cross.
  if (SendMessageW(byTitle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"x")) || GetLastError() != ERROR_INVALID_PARAMETER)
    return 33;
  DestroyWindow(mine);
  return 0;
}

TEST(RemoteWindow, SecondProcessFindsRestoresPostsAndSendsCopyData) {
  const std::u16string title = u"KvTest Owner " + fromUtf8(std::to_string(getpid()));
  std::string received;
  ULONG_PTR receivedTag = 0;
  HWND sender = nullptr;
  DWORD senderPid = 0;
  WPARAM sharedNumber = 0;
  // Starts true and is ANDed on every handler call, so a single call on another thread leaves it
  // false.
  bool onOwnThread = true;
  const DWORD self = GetCurrentThreadId();
  Handler handler = [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    onOwnThread &= GetCurrentThreadId() == self;
    // Only the post carrying lParam 22 is taken; any other WM_USER + 7 falls through to the checks
    // below.
    if (msg == WM_USER + 7 && l == 22) {
      sharedNumber = w;
      return 0;
    }
    // Any message other than WM_COPYDATA gets no answer from this handler.
    if (msg != WM_COPYDATA) return std::nullopt;
    auto* cds = reinterpret_cast<COPYDATASTRUCT*>(l);
    // Copies exactly cbData bytes, so the inner zero byte is kept.
    received.assign(static_cast<const char*>(cds->lpData), cds->cbData);
    receivedTag = cds->dwData;
    sender = reinterpret_cast<HWND>(w);
    GetWindowThreadProcessId(sender, &senderPid);  // the sender's window is visible from here too
    return 1000 + static_cast<LRESULT>(cds->cbData);
  };
  HWND owner = topLevel(&handler, title);
  ASSERT_NE(owner, nullptr);
  // 1234 is the value the child's findByProperty searches for.
  ASSERT_TRUE(SetPropW(owner, kProperty, reinterpret_cast<HANDLE>(1234)));
  // The child's step 20 expects the window to be minimized, which makes its restore observable.
  ShowWindow(owner, SW_MINIMIZE);

  // The title goes to the child so that it can find the window with FindWindowW.
  pid_t child = kvtest::spawnChild("finder", {toUtf8(title)});
  ASSERT_GT(child, 0);
  // Serve the child's requests until it ends.
  int status = 0;
  pid_t ended = 0;
  const DWORD start = GetTickCount();
  // Polls with WNOHANG instead of blocking: the child's SendMessageW calls complete only while
  // this thread dispatches, so a blocking waitpid would leave them unanswered.
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && GetTickCount() - start < kLong) {
    // Sleeps until input arrives or 50 ms pass, then drains the queue.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // At the timeout ended is still 0; the child is killed so it does not linger, and the assertion
  // below then fails.
  if (ended == 0) kill(child, SIGKILL);
  ASSERT_EQ(ended, child) << "the child hung";
  ASSERT_TRUE(WIFEXITED(status));
  // The exit code is the number of the step that failed.
  ASSERT_EQ(WEXITSTATUS(status), 0) << "child failed at step " << WEXITSTATUS(status);
  // Drains once more, because the posted message can still be queued after the child has exited.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);

  EXPECT_FALSE(IsIconic(owner));
  EXPECT_EQ(GetForegroundWindow(), owner);
  EXPECT_EQ(received, std::string(kPayload, sizeof kPayload));
  EXPECT_EQ(receivedTag, 0x5150u);
  EXPECT_EQ(senderPid, static_cast<DWORD>(child));
  EXPECT_NE(sender, owner) << "window numbers are unique across processes";
  EXPECT_EQ(sharedNumber, RegisterWindowMessageW(kSharedMessage)) << "registered messages agree across processes";
  EXPECT_TRUE(onOwnThread);
  DestroyWindow(owner);
}

// Creates a window with the given title, signals the parent's named event, then pumps messages
// until it is killed.
KV_TEST_CHILD(owner) {
  Handler none;
  HWND hwnd = topLevel(&none, fromUtf8(args.at(0)));
  // Opens the event the parent created before spawning; if the event does not exist, this child
  // exits with 1.
  HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, u"kvtest-owner-ready");
  if (!hwnd || !ready) return 1;
  SetEvent(ready);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}

TEST(RemoteWindow, WindowsOfAKilledProcessVanish) {
  const std::u16string title = u"KvTest Doomed " + fromUtf8(std::to_string(getpid()));
  // Manual-reset and unsignalled, created before the spawn so that the child's OpenEventW finds
  // it.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"kvtest-owner-ready");
  pid_t child = kvtest::spawnChild("owner", {toUtf8(title)});
  // The child sets the event only after its window exists, so the search below can succeed.
  ASSERT_EQ(WaitForSingleObject(ready, kLong), WAIT_OBJECT_0);
  HWND hwnd = FindWindowW(nullptr, title.c_str());
  ASSERT_NE(hwnd, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  EXPECT_EQ(pid, static_cast<DWORD>(child));
  // Posting succeeds while the owner is alive, in contrast with the same post after the kill.
  EXPECT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));

  kill(child, SIGKILL);
  // waitChild reports a death by signal as 128 plus the signal number.
  EXPECT_EQ(kvtest::waitChild(child), 128 + SIGKILL);
  EXPECT_EQ(FindWindowW(nullptr, title.c_str()), nullptr);
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(PostMessageW(hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // The per-process window list is a file named after the pid in this folder; killing the process
  // must remove it.
  auto folder = kv::win32::objectsFolder() / "windows";
  EXPECT_FALSE(std::filesystem::exists(folder / (std::to_string(child) + ".list"))) << "the dead list was cleared";
  CloseHandle(ready);
}

}  // namespace
