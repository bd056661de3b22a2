// The launcher as a program: started in a program folder that holds a
// stand-in main program, it starts that once and ends about a second later;
// a start while a launcher runs starts nothing; a folder without the main
// program gives an ending launcher and nothing started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"
#include "shared/single_instance.h"
#include "utilities/common/tests/run_program.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kv::win32::hostPath(u"C:\\Program Files\\Korvale");
    fs::create_directories(folder_);
    log_ = folder_ / "started.log";
    fs::remove(log_);
    // The stand-in main program notes each start.
    const fs::path standIn = folder_ / "Sonaline_Ex";
    std::ofstream(standIn) << "#!/bin/sh\necho \"started $*\" >> '" << log_.string() << "'\n";
    fs::permissions(standIn, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  std::vector<std::string> starts() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Waits a little for the stand-in, which runs on its own.
  std::vector<std::string> startsAfterAWhile(size_t expected) const {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (starts().size() < expected && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(200ms);  // and nothing more comes
    return starts();
  }

  const std::string launcher_ = kvtest::binDir() + "/KV_MP3_V3";
  fs::path folder_;
  fs::path log_;
};

TEST_F(LauncherTest, StartsTheMainProgramAndEndsASecondLater) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = utiltest::startProgram(launcher_, {}, folder_);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(utiltest::waitProgram(pid, 30s), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_GE(took, 900ms);
  EXPECT_EQ(startsAfterAWhile(1), std::vector<std::string>{"started "});
}

TEST_F(LauncherTest, AStartWhileALauncherRunsStartsNothing) {
  // This process holds the launcher's single-instance mark, as a launcher
  // within its second does.
  ASSERT_FALSE(IsAlreadyRunning(u"KV_MP3_V3"));
  EXPECT_EQ(utiltest::waitProgram(utiltest::startProgram(launcher_, {}, folder_), 30s), 0);
  EXPECT_TRUE(startsAfterAWhile(0).empty());
}

TEST_F(LauncherTest, AFolderWithoutTheMainProgramStartsNothing) {
  if (fs::exists(fs::path(kvtest::binDir()) / "Sonaline_Ex"))
    GTEST_SKIP() << "the main program is built beside the launcher, which would start it";
  const fs::path empty = kv::win32::hostPath(u"C:\\Empty");
  fs::create_directories(empty);
  EXPECT_EQ(utiltest::waitProgram(utiltest::startProgram(launcher_, {}, empty), 30s), 0);
  EXPECT_TRUE(starts().empty());
}

}  // namespace
