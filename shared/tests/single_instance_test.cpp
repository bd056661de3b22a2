/*
 * Tests IsAlreadyRunning and the instance window property across real processes started through
 * kvtest::runChild and spawnChild. The child's exit code carries its answer. Names include this
 * process id, so test runs going on at the same time do not share a name. The window test keeps
 * pumping this thread's messages while the child runs, so that the child's restore request is
 * handled.
 */
#include "shared/single_instance.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

namespace {

// Thirty seconds in milliseconds, the limit for every child or event wait.
constexpr DWORD kLongWait = 30000;

std::u16string uniqueName(const char* what) {
  return kv::win32::fromUtf8(std::string("KvSingle_") + what + "_" + std::to_string(getpid()));
}

// Serves this thread's windows (requests of other processes arrive here)
// until the child ends; its exit code, or -1 when it hung.
int serveUntilChildEnds(pid_t child) {
  int status = 0;
  pid_t ended = 0;
  const DWORD start = GetTickCount();
  // Each round polls the child with WNOHANG and waits up to 20 ms for messages. The unsigned tick
  // difference stays correct if the counter wraps.
  while ((ended = waitpid(child, &status, WNOHANG)) == 0 && GetTickCount() - start < kLongWait) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
  // A child still running after kLongWait is killed and reaped, and the hang reads as -1.
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
  }
  // One last drain handles requests the child queued just before it exited.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A second start: IsAlreadyRunning's answer is the exit code.
KV_TEST_CHILD(secondStart) { return IsAlreadyRunning(kv::win32::fromUtf8(args.at(0))); }

// A first instance that says it is ready and then waits to be killed.
KV_TEST_CHILD(firstInstance) {
  // Exit codes 3 and 4 keep the two setup failures apart from IsAlreadyRunning's answers of 0 and
  // 1.
  if (IsAlreadyRunning(kv::win32::fromUtf8(args.at(0)))) return 3;
  HANDLE ready = OpenEventW(EVENT_ALL_ACCESS, FALSE, kv::win32::fromUtf8(args.at(1)).c_str());
  if (!ready) return 4;
  SetEvent(ready);
  for (;;) pause();
}

TEST(SingleInstanceTest, SecondProcessFindsTheFirst) {
  const std::u16string name = uniqueName("second");
  EXPECT_FALSE(IsAlreadyRunning(name));
  // The parent's own first call took the name, so a child asking for that name gets 1 and a child
  // asking for an unused name gets 0.
  EXPECT_EQ(kvtest::runChild("secondStart", {kv::win32::toUtf8(name)}), 1);
  EXPECT_EQ(kvtest::runChild("secondStart", {kv::win32::toUtf8(uniqueName("other"))}), 0);
}

TEST(SingleInstanceTest, KilledFirstInstanceDoesNotBlockANewStart) {
  const std::u16string name = uniqueName("killed");
  const std::u16string readyName = uniqueName("ready");
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
  ASSERT_NE(ready, nullptr);
  pid_t first = kvtest::spawnChild("firstInstance", {kv::win32::toUtf8(name), kv::win32::toUtf8(readyName)});
  ASSERT_GT(first, 0);
  ASSERT_EQ(WaitForSingleObject(ready, kLongWait), WAIT_OBJECT_0);
  EXPECT_EQ(kvtest::runChild("secondStart", {kv::win32::toUtf8(name)}), 1) << "the first instance is alive";

  kill(first, SIGKILL);
  // waitChild reports 128 plus the signal number for a killed child. After that the name is free
  // again, so an instance that was killed does not block a later start.
  EXPECT_EQ(kvtest::waitChild(first), 128 + SIGKILL);
  EXPECT_FALSE(IsAlreadyRunning(name));
  CloseHandle(ready);
}

TEST(SingleInstanceTest, SecondStartRestoresTheMinimisedMainWindow) {
  const std::u16string name = uniqueName("window");
  ASSERT_FALSE(IsAlreadyRunning(name));

  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"KvSingleInstanceMain";
  RegisterClassW(&wc);
  HWND main = CreateWindowExW(0, wc.lpszClassName, u"Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  // SetInstanceProp stores kInstancePropValue under the instance name. With it set, a second start
  // brings the minimised window back and makes it the foreground window.
  ASSERT_TRUE(SetInstanceProp(main, name));
  EXPECT_EQ(reinterpret_cast<UINT_PTR>(GetPropW(main, name.c_str())), kInstancePropValue);
  ShowWindow(main, SW_MINIMIZE);
  ASSERT_TRUE(IsIconic(main));

  pid_t second = kvtest::spawnChild("secondStart", {kv::win32::toUtf8(name)});
  ASSERT_GT(second, 0);
  EXPECT_EQ(serveUntilChildEnds(second), 1);
  EXPECT_FALSE(IsIconic(main));
  EXPECT_EQ(GetForegroundWindow(), main);
  DestroyWindow(main);
}

TEST(SingleInstanceTest, DefaultNameIsTheExecutableName) {
  EXPECT_EQ(AppInstanceName(), u"shared_single_instance_test");
}

}  // namespace
