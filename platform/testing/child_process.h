// Test helper: run a function of the same test program in a second process.
// A test registers a child entry with KV_TEST_CHILD(name) and starts it with
// runChild/spawnChild; the child inherits the test's machine root (KV_WINROOT).
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace kvtest {

using ChildMain = int (*)(const std::vector<std::string>& args);

// Registers a child entry point; used through KV_TEST_CHILD.
bool registerChild(const char* name, ChildMain fn);

// Starts the child entry `name` with `args` and returns its pid at once.
pid_t spawnChild(const std::string& name, const std::vector<std::string>& args = {});

// Waits for a spawned child; returns its exit code, or 128 + signal number.
int waitChild(pid_t pid);

// Starts the child entry and waits for it.
int runChild(const std::string& name, const std::vector<std::string>& args = {});

// The machine root made for this test process.
const std::string& machineRoot();

// The source tree (for tests/data files) and the folder of built programs.
std::string sourceDir();
std::string binDir();

}  // namespace kvtest

#define KV_TEST_CHILD(name)                                                           \
  static int kvChild_##name(const std::vector<std::string>& args);                    \
  static const bool kvChildReg_##name = kvtest::registerChild(#name, kvChild_##name); \
  static int kvChild_##name([[maybe_unused]] const std::vector<std::string>& args)
