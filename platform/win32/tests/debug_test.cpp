/*
 * Checks the debug-output shim. Each OutputDebugString call becomes one standard-error line
 * prefixed "debug: ", with a newline added only when the text lacks one. A handler installed with
 * setDebugOutputHandler receives the UTF-16 text unchanged. Lines printed by concurrent threads
 * arrive whole.
 */
#include "platform/win32/debug.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DebugOutput, GoesToStandardErrorOneLineEachCall) {
  testing::internal::CaptureStderr();
  OutputDebugStringW(u"File could not be opened 2");
  OutputDebugStringW(u"already ended\n");
  OutputDebugStringA("\xA7\x41\xA6\x6E");  // code page 950
  // A null pointer still yields one line, just an empty one.
  OutputDebugStringW(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "debug: File could not be opened 2\ndebug: already ended\ndebug: 你好\ndebug: \n");
}

TEST(DebugOutput, HandlerReceivesTheTextAsGiven) {
  std::vector<std::u16string> seen;
  // setDebugOutputHandler returns the handler it replaces; putting it back keeps this test from
  // changing what later tests see.
  auto previous = kv::win32::setDebugOutputHandler([&](std::u16string_view text) { seen.emplace_back(text); });
  OutputDebugStringW(u"one\n");
  // The narrow variant also reaches the handler as UTF-16, with no newline appended.
  OutputDebugStringA("two");
  kv::win32::setDebugOutputHandler(std::move(previous));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], u"one\n");
  EXPECT_EQ(seen[1], u"two");
}

TEST(DebugOutput, LinesOfThreadsNeverInterleave) {
  testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t] {
      // Eight threads each print 50 lines of 200 copies of one letter. Any interleaving would show
      // as a wrong length, a mixed line or a count other than 400 (8 × 50).
      std::u16string line(200, static_cast<char16_t>(u'a' + t));
      for (int i = 0; i < 50; ++i) OutputDebugStringW(line.c_str());
    });
  }
  for (auto& th : threads) th.join();
  std::istringstream printed(testing::internal::GetCapturedStderr());
  int lines = 0;
  for (std::string line; std::getline(printed, line); ++lines) {
    ASSERT_TRUE(line.starts_with("debug: "));
    // 7 is the length of the "debug: " prefix.
    line.erase(0, 7);
    ASSERT_EQ(line.size(), 200u);
    ASSERT_EQ(line.find_first_not_of(line[0]), std::string::npos);
  }
  EXPECT_EQ(lines, 400);
}

}  // namespace
