// Process handles: waitable until the child ends, its exit code, and
// termination with a chosen code (also 259, which is STILL_ACTIVE's value).
#include "platform/win32/process.h"

#include <gtest/gtest.h>

#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

TEST(Process, ExitCodesAndWaits) {
  struct Case {
    std::vector<std::string> args;
    DWORD code;
  };
  for (const Case& c :
       {Case{{"-c", "exit 0"}, 0}, Case{{"-c", "exit 3"}, 3}, Case{{"-c", "kill -TERM $$"}, 128 + 15}}) {
    HANDLE process = kv::win32::spawnProcess("/bin/sh", c.args, "");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);
    // 1234 is only a marker that GetExitCodeProcess must overwrite.
    DWORD code = 1234;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, c.code);
    EXPECT_TRUE(TerminateProcess(process, 7));  // already ended: nothing changes
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    EXPECT_EQ(code, c.code);
    CloseHandle(process);
  }
}

TEST(Process, TerminateGivesItsCode) {
  HANDLE process = kv::win32::spawnProcess("sleep", {"60"}, "");
  ASSERT_NE(process, nullptr);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A 20 ms wait must time out, because the process sleeps for 60 s.
  EXPECT_EQ(WaitForSingleObject(process, 20), static_cast<DWORD>(WAIT_TIMEOUT));
  // Terminating with 259 checks that the wait state, not the exit code, tells an ended process
  // from a running one.
  EXPECT_TRUE(TerminateProcess(process, STILL_ACTIVE));
  EXPECT_EQ(WaitForSingleObject(process, 10000), WAIT_OBJECT_0);  // ended, whatever its code says
  EXPECT_TRUE(GetExitCodeProcess(process, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  CloseHandle(process);
}

TEST(Process, FailuresAndDoubles) {
  // A missing program fails at spawn with ERROR_FILE_NOT_FOUND rather than giving a handle that
  // ends later.
  EXPECT_EQ(kv::win32::spawnProcess("/no/such/program", {}, ""), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  DWORD code = 0;
  EXPECT_FALSE(GetExitCodeProcess(nullptr, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(TerminateProcess(nullptr, 0));
  // A handle of an already finished process with the given exit code; it is signalled at once.
  HANDLE ended = kv::win32::endedProcess(42);
  EXPECT_EQ(WaitForSingleObject(ended, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(ended, &code));
  EXPECT_EQ(code, 42u);
  CloseHandle(ended);
}

}  // namespace
