// Files of the shared library on the host: Windows-style paths are mapped
// into the machine root, whole files are read with their size checked, and
// files are written to a temporary file beside the target that replaces the
// target only when everything was written, so a failed write loses nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

namespace kv::shared {

std::filesystem::path toHostPath(std::u16string_view path);

// Result of reading a file: ok, missing/unopenable, a read error, or a file
// larger than the limit given.
enum class ReadStatus { Ok, CannotOpen, ReadError, TooLarge };

// Reads at most `limit` bytes of the file (all of it for SIZE_MAX); a larger
// file fails with TooLarge when `refuseLarger` is set.
ReadStatus readHostFile(const std::filesystem::path& path, std::vector<BYTE>& bytes,
                        std::size_t limit = SIZE_MAX, bool refuseLarger = false);

// True when the folder that holds `path` exists (a path without a folder part
// lies in the current folder, which does).
bool parentFolderExists(const std::filesystem::path& path);

// A file written in one go: bytes go to "<target>.XXXXXX.kvtmp" in the target's
// folder, commit() flushes and renames it over the target, and an uncommitted
// file is removed when the object ends.
class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file; false (errno kept) when that fails.
  bool open(const std::filesystem::path& target);
  bool isOpen() const { return fd_ >= 0; }
  // Buffered; a failed write makes every later write and the commit fail.
  bool write(const void* data, std::size_t size);
  bool commit();
  void abort();
  bool failed() const { return failed_; }
  // The errno of the first failure, 0 when none.
  int error() const { return errno_; }

 private:
  bool flush();

  int fd_ = -1;
  bool failed_ = false;
  int errno_ = 0;
  std::filesystem::path target_;
  std::filesystem::path temp_;
  std::vector<BYTE> buffer_;
};

}  // namespace kv::shared
