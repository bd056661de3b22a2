// main() of every test program. Each process makes a fresh machine root under
// the temp folder and points KV_WINROOT at it, so that tests registered one by
// one with CTest run in parallel without seeing each other's registry, files
// or named objects. "--kv-child NAME args..." runs a registered child entry.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/testing/child_process.h"

namespace kvtest {

std::map<std::string, ChildMain>& childRegistry();

std::string& rootStorage() {
  static std::string root;
  return root;
}

namespace {
// Removes the root when the test process ends normally and the test did not
// ask to keep it (KV_TEST_KEEP_ROOT=1).
class RootCleaner : public ::testing::Environment {
 public:
  void TearDown() override {
    const char* keep = std::getenv("KV_TEST_KEEP_ROOT");
    if (keep && std::string(keep) == "1") return;
    std::error_code ec;
    std::filesystem::remove_all(rootStorage(), ec);
  }
};
}  // namespace

const std::string& machineRoot() { return rootStorage(); }

}  // namespace kvtest

// The same list for the leak checker of this process, which reads its options
// before main() runs.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--kv-child") {
    auto& reg = kvtest::childRegistry();
    auto it = reg.find(argv[2]);
    if (it == reg.end()) return 125;
    std::vector<std::string> args(argv + 3, argv + argc);
    const char* root = std::getenv("KV_WINROOT");
    if (root) kvtest::rootStorage() = root;
    return it->second(args);
  }

  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).starts_with("--gtest_list_tests")) {
      ::testing::InitGoogleTest(&argc, argv);
      return RUN_ALL_TESTS();
    }
  }

  std::string base = std::filesystem::temp_directory_path().string() + "/kvtest-XXXXXX";
  if (!mkdtemp(base.data())) {
    perror("mkdtemp");
    return 2;
  }
  kvtest::rootStorage() = base;
  setenv("KV_WINROOT", base.c_str(), 1);
  // In the sanitizer build, the leak checker of this process and of every
  // program it starts leaves out the outside libraries' own leaks.
  if (!std::getenv("LSAN_OPTIONS")) {
    const std::string options = "suppressions=" + kvtest::sourceDir() + "/cmake/lsan_suppressions.txt";
    setenv("LSAN_OPTIONS", options.c_str(), 1);
  }

  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new kvtest::RootCleaner);
  return RUN_ALL_TESTS();
}
