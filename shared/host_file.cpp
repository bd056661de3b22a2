#include "shared/host_file.h"

#include "platform/win32/paths.h"

namespace kv::shared {

std::filesystem::path toHostPath(std::u16string_view path) { return kv::win32::hostPath(path); }

bool parentFolderExists(const std::filesystem::path& path) {
  auto parent = path.parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  // An error while checking counts as a missing folder.
  return std::filesystem::is_directory(parent, ec);
}

}  // namespace kv::shared
