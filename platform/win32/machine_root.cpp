#include "platform/win32/machine_root.h"

#include <cstdio>
#include <cstdlib>

namespace kv::win32 {

std::filesystem::path machineRoot() {
  if (const char* root = std::getenv("KV_WINROOT"); root && *root) return root;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "korvale";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/korvale";
}

std::filesystem::path driveC() { return machineRoot() / "drive_c"; }
std::filesystem::path registryFolder() { return machineRoot() / "registry"; }
std::filesystem::path objectsFolder() { return machineRoot() / "objects"; }

std::string machineTag() {
  // FNV-1a over the absolute root path: stable across processes and runs.
  std::error_code ec;
  auto root = std::filesystem::absolute(machineRoot(), ec).lexically_normal().string();
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : root) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

}  // namespace kv::win32
