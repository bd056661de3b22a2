// Files of the shared library on the host: Windows-style paths are mapped
// into the machine root. Whole files are read with kv::win32::readWholeFile
// and written with kv::AtomicFile.
#pragma once

#include <filesystem>
#include <string_view>

namespace kv::shared {

std::filesystem::path toHostPath(std::u16string_view path);

// True when the folder that holds `path` exists (a path without a folder part
// lies in the current folder, which does).
bool parentFolderExists(const std::filesystem::path& path);

}  // namespace kv::shared
