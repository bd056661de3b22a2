// Helpers of the shared library's fuzz drivers: a machine root of their own
// and a scratch file in memory-backed storage that each input is written to,
// so that the readers are driven through their real file path.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/atomic_file.h"

namespace kvfuzz {

// A folder of this process under /dev/shm (else the temp folder), made once
// and removed at exit; it is also the machine root.
inline const std::filesystem::path& scratchFolder() {
  struct Scratch {
    std::filesystem::path folder;
    ~Scratch() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  };
  static const Scratch scratch{[] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    auto folder = base / ("kv-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("KV_WINROOT", folder.c_str(), 1);
    return folder;
  }()};
  return scratch.folder;
}

// Writes the input as the whole content of `name` in the scratch folder.
inline std::filesystem::path inputFile(const char* name, const std::uint8_t* data, std::size_t size) {
  const auto path = scratchFolder() / name;
  kv::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size));
  return path;
}

}  // namespace kvfuzz
