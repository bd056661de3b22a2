// The namespace of named kernel objects shared by the processes of one
// machine root. An object is a lock file in objectsFolder() (its type and
// size, and the locks below) plus a segment in /dev/shm named after the
// root's machineTag() (the mapping's bytes, or a sync object's state words).
//
// Every process that holds the object keeps a shared lock on the lock file;
// the kernel drops it when the process dies. Creating or opening a name
// happens under a namespace lock and first tries an exclusive lock: when
// that succeeds nobody holds the object, so it counts as absent and a create
// starts it afresh (zeroed). The last holder to let go removes both files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

namespace kv::win32 {

enum class NamedType : std::uint32_t { Mutex = 1, Semaphore = 2, Event = 3, Mapping = 4 };

// This process's hold on one named object. Shared by the process's kernel
// object of that name (and the views of a mapping); the object's state is
// guarded by the kernel lock in the process and by lockState() between
// processes.
class NamedObject {
 public:
  NamedObject(std::u16string name, std::string fileStem, NamedType type, std::uint64_t size, int lockFd, int segmentFd);
  ~NamedObject();
  NamedObject(const NamedObject&) = delete;
  NamedObject& operator=(const NamedObject&) = delete;

  NamedType type() const { return type_; }
  // The segment's size in bytes (a mapping's size as its creator fixed it).
  std::uint64_t size() const { return size_; }
  // The segment's descriptor, for mapping views of it.
  int segmentFd() const { return segmentFd_; }

  // The state words of a sync object (kStateWords of them), mapped once;
  // nullptr if they could not be mapped. Zero in a fresh object.
  static constexpr std::size_t kStateWords = 4;
  std::uint32_t* words();

  // Holds the cross-process state lock while it lives.
  class StateLock {
   public:
    explicit StateLock(int fd);
    ~StateLock();
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

   private:
    int fd_;
  };
  StateLock lockState() const { return StateLock(lockFd_); }

  // The ownership lock of a named mutex: taken without waiting; the kernel
  // frees it when the owning process dies.
  bool tryOwn();
  void disown();

  // At process exit: removes the object's files when no other process holds
  // it, and leaves them alone from then on. Under the namespace lock.
  void letGoAtExit();

 private:
  std::u16string name_;
  std::string fileStem_;
  NamedType type_;
  std::uint64_t size_;
  int lockFd_;
  int segmentFd_;
  std::uint32_t* words_ = nullptr;
  bool released_ = false;  // letGoAtExit ran
};

// Makes the process's kernel object for a hold. `fresh` says that the
// object was absent and its state is zeroed: the maker sets its initial
// state. Called under the namespace lock; must not take the kernel lock.
using MakeNamed = std::function<std::shared_ptr<KernelObject>(std::shared_ptr<NamedObject> hold, bool fresh)>;

// The process's object named `name`: the one it already has, or a new hold
// on the machine's object made through `make`. With `create`, an absent
// object is created with `size` (sync objects: 0); an existing one keeps
// its own size and *existed is set. Without `create`, an absent name fails
// with ERROR_FILE_NOT_FOUND. A name of another type fails with
// ERROR_INVALID_HANDLE. "Global\" and "Local\" prefixes are ignored.
// Returns nullptr with the last error set on failure.
std::shared_ptr<KernelObject> findOrCreateNamed(std::u16string_view name, NamedType type, std::uint64_t size,
                                                bool create, const MakeNamed& make, bool* existed);

// The file-name form of an object name: letters, digits, '_' and '-' kept,
// every other UTF-16 unit as "~xxxx"; long names are shortened with a hash.
// Never contains '/' or starts with '.'.
std::string objectFileStem(std::u16string_view name);

// Removes the files of this root's objects that no process holds any more
// (left by processes that were killed). Runs on first use and at exit, when
// it also lets go of the objects this process still holds.
void sweepDeadObjects();

}  // namespace kv::win32
