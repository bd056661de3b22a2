/*
 * Runs a registered function of this same test program in a new process. registerChild fills a
 * name-to-function map during static initialization. spawnChild starts /proc/self/exe again with
 * "--kv-child NAME args", and the test main looks that name up and calls the function. waitChild
 * turns the wait status into a single int.
 */
#include "platform/testing/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <map>

extern char** environ;

namespace kvtest {

std::map<std::string, ChildMain>& childRegistry() {
  // A function-local static is built on first use, so KV_TEST_CHILD registrations made by other
  // files' static initializers never reach an unconstructed map.
  static std::map<std::string, ChildMain> registry;
  return registry;
}

bool registerChild(const char* name, ChildMain fn) {
  childRegistry()[name] = fn;
  return true;
}

pid_t spawnChild(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"/proc/self/exe", "--kv-child", name};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  pid_t pid = -1;
  // Passing environ lets the child inherit KV_WINROOT and LSAN_OPTIONS as main set them.
  if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, raw.data(), environ) != 0) return -1;
  return pid;
}

int waitChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child killed by a signal gives 128 plus its number; SIGKILL (9) yields 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

int runChild(const std::string& name, const std::vector<std::string>& args) {
  pid_t pid = spawnChild(name, args);
  return pid < 0 ? -1 : waitChild(pid);
}

std::string sourceDir() {
  const char* s = std::getenv("KV_TEST_SOURCE_DIR");
  return s ? s : KV_SOURCE_DIR;
}

// Test programs are built into the folder of the suite's programs.
std::string binDir() {
  const char* s = std::getenv("KV_BIN_DIR");
  if (s) return s;
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

}  // namespace kvtest
