// Files replaced whole: the bytes go to a temporary file beside the target,
// which commit() flushes to disk and renames over the target. Until then the
// target is untouched, so a failed or interrupted write never leaves a
// partial file nor spoils the one that was there; an uncommitted temporary
// file is removed by abandon() and by the destructor.
//
// The target is what the name finally points to: a symbolic link is followed
// and the file it names is replaced (the link stays). A target that exists
// but is not a regular file is never replaced: a character device or a FIFO
// (/dev/null, a pipe) is written in place, anything else (a folder, a block
// device, a socket) is refused.
//
// Temporary files are named ".<name>.kvtmp-<pid>-<n>". Opening a target
// first removes such files of processes that no longer run, so a writer
// killed half-way leaves nothing behind for long.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/unique_fd.h"

namespace kv {

enum class FileAccess {
  Default,  // a replaced file keeps its mode; a new one gets 0666 less the umask
  Private,  // 0600, whatever the file had
};

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile() { abandon(); }
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Resolves the target and creates the temporary file (or opens a device
  // or FIFO in place). False with error() and message() set.
  bool open(const std::filesystem::path& target, FileAccess access = FileAccess::Default);
  bool isOpen() const { return static_cast<bool>(fd_); }
  // True when the target is a character device or FIFO written in place.
  bool direct() const { return direct_; }

  // Buffered; after a failure every later call and the commit fail.
  bool write(const void* data, std::size_t size);
  bool write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Overwrites bytes already written (a header whose sizes are known only
  // at the end). Fails with ESPIPE on a FIFO.
  bool writeAt(std::uint64_t offset, const void* data, std::size_t size);
  // Bytes written so far.
  std::uint64_t size() const { return size_; }

  // Flushes, syncs and renames over the target. False leaves the target as
  // it was and no temporary file.
  bool commit();
  // Drops what was written; the target stays as it was.
  void abandon();

  // The errno of the first failure (EISDIR, EINVAL for a target that is not
  // a regular file, ELOOP...), 0 when none.
  int error() const { return error_; }
  // "<target>: <why>" for people.
  const std::string& message() const { return message_; }
  // The file finally written (links resolved).
  const std::filesystem::path& target() const { return target_; }

 private:
  bool fail(int err, std::string why = {});
  bool flush();

  UniqueFd fd_;
  bool direct_ = false;
  std::filesystem::path target_, temp_;
  std::vector<char> buffer_;
  std::uint64_t size_ = 0;
  int error_ = 0;
  std::string message_;
};

// Writes `bytes` as the whole new content of `target`. False with the errno
// in `*error` and a sentence in `*message` when given.
bool writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                         FileAccess access = FileAccess::Default, int* error = nullptr, std::string* message = nullptr);

// Follows symbolic links (at most 40) from `path` to the name that is not a
// link, existing or not. False (ELOOP in errno) on a loop.
bool resolveLinks(const std::filesystem::path& path, std::filesystem::path& resolved);

// Removes the temporary files of `target` left by processes that no longer
// run. Called by AtomicFile::open.
void removeStaleTemporaries(const std::filesystem::path& target);

}  // namespace kv
