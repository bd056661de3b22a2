// Small file helpers for the shared library's tests: paths inside the test's
// machine root and whole-file reads and writes of raw bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"

namespace sharedtest {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the machine root for one test.
inline std::filesystem::path testFolder(const std::string& name) {
  auto folder = std::filesystem::path(kvtest::machineRoot()) / "shared-tests" / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

inline std::u16string u16(const std::filesystem::path& path) { return path.u16string(); }

inline void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline Bytes toBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Entries of a folder other than `keep`: leftovers such as temporary files.
inline std::vector<std::string> otherEntries(const std::filesystem::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    auto name = entry.path().filename().string();
    if (name != keep) names.push_back(name);
  }
  return names;
}

}  // namespace sharedtest
