// kvroot: the machine root from the command line.
//   kvroot root          prints the machine root (host path)
//   kvroot init          creates drive C's standard folders, the registry and
//                        objects folders
//   kvroot path 'C:\..'  prints the host path of a Windows path
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/paths.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: kvroot root | kvroot init | kvroot path 'C:\\...'\n"
               "  root  print the machine root ($KV_WINROOT, else the user's default)\n"
               "  init  create the machine's standard folders\n"
               "  path  print the host path of a Windows path\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  if (command == "root" && argc == 2) {
    std::error_code ec;
    const std::filesystem::path root = std::filesystem::absolute(kv::win32::machineRoot(), ec);
    std::printf("%s\n", (ec ? kv::win32::machineRoot() : root).c_str());
    return 0;
  }
  if (command == "init" && argc == 2) {
    std::string why;
    if (!kv::win32::ensureMachineLayout(&why)) {
      std::fprintf(stderr, "kvroot: %s\n", why.c_str());
      return 1;
    }
    return 0;
  }
  if (command == "path" && argc == 3) {
    const std::string windowsPath = argv[2];
    if (windowsPath.empty()) {
      std::fprintf(stderr, "kvroot: the path is empty\n");
      return 2;
    }
    // Command lines here are UTF-8.
    std::printf("%s\n", kv::win32::hostPath(kv::win32::fromUtf8(windowsPath)).c_str());
    return 0;
  }
  if (command != "root" && command != "init" && command != "path")
    std::fprintf(stderr, "kvroot: unknown command '%s'\n", command.c_str());
  else
    std::fprintf(stderr, "kvroot: wrong number of arguments for '%s'\n", command.c_str());
  return usage();
}
