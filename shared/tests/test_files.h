// Small file helpers for the shared library's tests: paths inside the test's
// machine root and whole-file reads and writes of raw bytes.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/testing/child_process.h"
#include "platform/win32/file_read.h"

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

// The bytes of a regular file; empty when it cannot be read.
inline Bytes readBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (kv::win32::readWholeFile(path, bytes, std::size_t{1} << 30)) return {};
  return Bytes(bytes.begin(), bytes.end());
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

// Names in a folder of things that are not regular files, each a reader
// must refuse without reading: the folder itself, an endless device, a link
// to it, and a FIFO without a writer (opening it for reading would wait).
struct NotAFile {
  const char* name;
  std::filesystem::path path;
};
inline std::vector<NotAFile> notRegularFiles(const std::filesystem::path& folder) {
  std::filesystem::create_symlink("/dev/zero", folder / "zero-link");
  ::mkfifo((folder / "fifo").c_str(), 0600);
  return {{"folder", folder},
          {"/dev/zero", "/dev/zero"},
          {"link to /dev/zero", folder / "zero-link"},
          {"fifo", folder / "fifo"}};
}

// A file of `size` bytes that takes no room on disk (a hole).
inline void sparseFile(const std::filesystem::path& path, std::uintmax_t size) {
  std::ofstream(path, std::ios::binary).put('x');
  std::filesystem::resize_file(path, size);
}

// Keeps the diagnostics of one component sent while it lives.
class DiagnosticsOf {
 public:
  explicit DiagnosticsOf(std::string component) : component_(std::move(component)) {
    old_ = kv::setDiagnosticSink([this](std::string_view component, std::string_view message) {
      if (component != component_) return;
      std::lock_guard guard(lock_);
      all_ += std::string(message) + "\n";
    });
  }
  ~DiagnosticsOf() { kv::setDiagnosticSink(std::move(old_)); }
  DiagnosticsOf(const DiagnosticsOf&) = delete;
  DiagnosticsOf& operator=(const DiagnosticsOf&) = delete;

  // Everything received so far, one message a line; then forgets it.
  std::string take() {
    std::lock_guard guard(lock_);
    return std::exchange(all_, {});
  }

 private:
  std::string component_;
  kv::DiagnosticSink old_;
  std::mutex lock_;
  std::string all_;
};

}  // namespace sharedtest
