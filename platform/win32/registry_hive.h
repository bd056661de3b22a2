// A hive: one registry tree kept in one text file of the machine root's
// registry folder ("HKEY_LOCAL_MACHINE.reg", "HKEY_CURRENT_USER.reg"), in the
// syntax of registry_text.h.
//
// Sharing between processes: a write takes an exclusive flock on the lock
// file beside the hive ("<hive>.lock"), loads the hive again if it changed,
// applies the change, replaces the hive file through kv::AtomicFile (a
// temporary file beside it, fsync, rename; the temporary files of writers
// that died are removed by the next writer), then counts up the generation number kept in the lock
// file's first 8 bytes (little-endian). A read checks that number and the hive file's identity
// (inode, size, modification time) with one pread and one stat, and loads the hive again when
// either changed; it needs no lock, as the file is only ever replaced whole. Threads of one process
// share each hive object under its mutex.
//
// Damaged files: a line that cannot be read (a key deeper than 512 levels or
// with a name longer than 255 characters included) is refused with a
// diagnostic naming the file and the line; every other key and value is
// kept. Before such a hive is next written, the file as it was is kept beside
// it as "<hive>.reg.damaged", so the refused lines are not lost.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>

#include "platform/base/unique_fd.h"
#include "platform/win32/registry_text.h"
#include "platform/win32/registry_tree.h"

namespace kv::win32::reg {

enum class HiveId { LocalMachine, CurrentUser, Users };

// Where a root key lives: its hive and the path of its key there
// (HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes).
struct RootLocation {
  HiveId hive;
  Path prefix;
};
RootLocation locateRoot(Root root);

// Applies one script operation to a hive's tree; `path` is the operation's
// key path within the hive. Returns true when the tree changed.
bool applyScriptOp(Key& hiveRoot, const Path& path, const ScriptOp& op);

class Hive {
 public:
  Hive(HiveId id, std::filesystem::path file);
  ~Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  // Runs `fn` on the tree as the file holds it now. Returns fn's result, or
  // the error that kept the hive from being read.
  LONG read(const std::function<LONG(const Key& root)>& fn);

  // Runs `fn` on the tree under the cross-process lock; when fn sets
  // `changed`, the hive file is replaced. Returns fn's result, or the error
  // that kept the change from being stored (then the change is dropped).
  LONG write(const std::function<LONG(Key& root, bool& changed)>& fn);

 private:
  // The identity of the hive file as last read or written.
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t mtimeNs = 0;
    bool operator==(const Stamp&) const = default;
  };

  static Stamp stampOf(const struct stat& st);
  LONG refresh();
  LONG load(std::uint64_t generation);
  void applyFile(std::string_view text);
  LONG save();
  bool openLockFile(bool create);
  std::uint64_t readGeneration();
  void ensureStandardKeys();

  const HiveId id_;
  const std::filesystem::path file_;
  const std::filesystem::path lockFile_;
  std::mutex mutex_;
  Key root_;
  bool loaded_ = false;
  bool damaged_ = false;  // the loaded file had lines that were refused
  Stamp stamp_;
  std::uint64_t generation_ = 0;
  kv::UniqueFd lockFd_;
};

// The hive of the current machine root (KV_WINROOT). HiveId::Users is an
// empty tree that refuses writes.
Hive& hive(HiveId id);

}  // namespace kv::win32::reg
