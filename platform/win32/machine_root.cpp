/*
 * Finds the folder that stands for a whole machine from environment variables, read again on every
 * call. It derives drive C, the registry and the objects folders under it, a hex tag from its
 * absolute path, and the user name used for profile folders. ensureMachineLayout creates the
 * standard folder tree and remembers the last root it finished. Pointing KV_WINROOT elsewhere
 * between calls makes the next call lay out the new root.
 */
#include "platform/win32/machine_root.h"

#include <pwd.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace kv::win32 {

std::filesystem::path machineRoot() {
  // An empty KV_WINROOT counts as unset and falls through to the next source.
  if (const char* root = std::getenv("KV_WINROOT"); root && *root) return root;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "korvale";
  const char* home = std::getenv("HOME");
  // With HOME unset or empty the root becomes /tmp/.local/share/korvale.
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local/share/korvale";
}

std::filesystem::path driveC() { return machineRoot() / "drive_c"; }
std::filesystem::path registryFolder() { return machineRoot() / "registry"; }
std::filesystem::path objectsFolder() { return machineRoot() / "objects"; }

std::string machineTag() {
  // FNV-1a over the absolute root path: stable across processes and runs.
  std::error_code ec;
  // The error-code overload keeps this from throwing, and lexically_normal makes "a/./b" and "a/b"
  // give the same tag.
  auto root = std::filesystem::absolute(machineRoot(), ec).lexically_normal().string();
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : root) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  // Sixteen hex digits plus the terminator fill buf exactly.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

namespace {

bool usableName(const std::string& name) {
  // Rejects names that would climb out of or nest inside the users folder, such as "..", or "a/b".
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

std::string userName() {
  if (const char* user = std::getenv("USER"); user && usableName(user)) return user;
  if (passwd* pw = getpwuid(getuid()); pw && pw->pw_name && usableName(pw->pw_name)) return pw->pw_name;
  return "user";
}

bool ensureMachineLayout(std::string* error) {
  // Remember the last root laid out; a test may remove its drive C, so the
  // marker folder is checked again on every call (one stat).
  static std::mutex lock;
  static std::string laidOut;
  const std::filesystem::path root = machineRoot();
  const std::filesystem::path c = root / "drive_c";
  std::error_code ec;
  std::lock_guard g(lock);
  // The fast path needs both the same root string and the System32 marker folder still present.
  if (laidOut == root.string() && std::filesystem::is_directory(c / "Windows/System32", ec)) return true;

  const std::filesystem::path profile = c / "users" / userName();
  const std::filesystem::path folders[] = {
      c / "Windows/System32",    c / "ProgramData",     c / "Program Files", profile / "AppData/Roaming",
      profile / "AppData/Local", profile / "Documents", profile / "Desktop", profile / "Temp",
      root / "registry",         root / "objects",
  };
  for (const auto& folder : folders) {
    std::filesystem::create_directories(folder, ec);
    // An error is tolerated when the folder exists anyway, so a folder that is already there does
    // not fail the layout.
    if (ec && !std::filesystem::is_directory(folder)) {
      if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
      return false;
    }
  }
  // Recorded only after every folder succeeded, so a failed layout is tried in full again on the
  // next call.
  laidOut = root.string();
  return true;
}

}  // namespace kv::win32
