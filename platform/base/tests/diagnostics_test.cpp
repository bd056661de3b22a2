/*
 * Tests that kv::diagnostic and kv::diagnosticf pass a component and a formatted message to the
 * sink installed by setDiagnosticSink. It also checks that the default output is one whole
 * "component: message" line per call on standard error, never on standard output, even with four
 * threads writing at once.
 */
#include "platform/base/diagnostics.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(DiagnosticsTest, SinkReceivesComponentAndMessage) {
  std::vector<std::string> seen;
  // setDiagnosticSink returns the previous sink, and the test puts it back afterwards so later
  // tests see the default.
  auto old = kv::setDiagnosticSink([&](std::string_view component, std::string_view message) {
    seen.push_back(std::string(component) + "|" + std::string(message));
  });
  kv::diagnostic("registry", "cannot read hive");
  kv::diagnosticf("engine", "%s has %d states", "tree", 5);
  // A 2000-character argument checks that formatting does not truncate: the expected size is 7 for
  // "engine|" plus 2000.
  kv::diagnosticf("engine", "%s", std::string(2000, 'l').c_str());
  kv::setDiagnosticSink(std::move(old));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "registry|cannot read hive");
  EXPECT_EQ(seen[1], "engine|tree has 5 states");
  EXPECT_EQ(seen[2].size(), 7u + 2000u);
}

TEST(DiagnosticsTest, DefaultIsOneLinePerMessageOnStandardError) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // The real standard error and output are saved so they can be restored before the pipes are
  // read.
  const int savedErr = ::dup(STDERR_FILENO);
  const int savedOut = ::dup(STDOUT_FILENO);
  ::dup2(pipeFds[1], STDERR_FILENO);
  int outPipe[2];
  ASSERT_EQ(::pipe(outPipe), 0);
  ::dup2(outPipe[1], STDOUT_FILENO);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      // Four threads each write 50 lines of 100 copies of their own letter, which makes 200 lines.
      for (int i = 0; i < 50; ++i) kv::diagnostic("tonelink", std::string(100, static_cast<char>('a' + t)));
    });
  for (auto& th : threads) th.join();
  // A message that already ends with a newline must not add an empty line, so the total is 200 + 1
  // = 201.
  kv::diagnostic("ini", "ends with its own break\n");

  ::dup2(savedErr, STDERR_FILENO);
  ::dup2(savedOut, STDOUT_FILENO);
  ::close(pipeFds[1]);
  ::close(outPipe[1]);
  std::string text;
  char buf[4096];
  // The read reaches end of file only because every write end is closed, both the pipe's own end
  // and the duplicate held by standard error.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  // A read result of 0 means end of file, so nothing was written to standard output.
  EXPECT_EQ(::read(outPipe[0], buf, sizeof buf), 0) << "nothing goes to standard output";
  ::close(pipeFds[0]);
  ::close(outPipe[0]);

  std::size_t lines = 0, start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1, ++lines) {
    const std::string line = text.substr(start, end - start);
    if (line.starts_with("ini: ")) {
      EXPECT_EQ(line, "ini: ends with its own break");
      continue;
    }
    // 110 is the 10 characters of "tonelink: " plus the 100 letters.
    ASSERT_EQ(line.size(), 110u) << line;
    EXPECT_EQ(line.substr(0, 10), "tonelink: ");
    // Every character after the prefix must equal the first one, so a line mixed from two threads
    // fails here.
    EXPECT_EQ(line.find_first_not_of(line[10], 10), std::string::npos) << "lines never interleave";
  }
  EXPECT_EQ(lines, 201u);
}

}  // namespace
