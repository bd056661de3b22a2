#include "platform/win32/named_object.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/base/file_lock.h"
#include "platform/base/unique_fd.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"

namespace kv::win32 {
namespace {

// Lock file layout, little-endian: "KVOB", version, type, reserved, size (u64).
constexpr char kMagic[4] = {'K', 'V', 'O', 'B'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderSize = 24;
// One-byte OFD lock ranges of the lock file.
constexpr off_t kHolderByte = 0;  // shared by every holder; exclusive = "nobody holds it"
constexpr off_t kStateByte = 1;   // exclusive while a process changes the state words
constexpr off_t kOwnerByte = 2;   // exclusive while a process owns the named mutex
constexpr std::uint64_t kStateSegmentSize = 64;
constexpr char kShmFolder[] = "/dev/shm";

DWORD failSystem(const char* what, const std::string& target) {
  int err = errno;
  kv::diagnosticf("kernel objects", "%s %s: %s", what, target.c_str(), std::strerror(err));
  DWORD code = errorFromErrno(err);
  SetLastError(code);
  return code;
}

// Open file description locks: per descriptor, not per process, so threads
// and holds of one process conflict like separate processes, and the kernel
// frees them when the holder dies.
bool setLock(int fd, short type, off_t byte, bool wait) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  for (;;) {
    if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

bool writeHeader(int fd, NamedType type, std::uint64_t size) {
  unsigned char buf[kHeaderSize] = {};
  std::memcpy(buf, kMagic, 4);
  kv::storeLe32(buf + 4, kVersion);
  kv::storeLe32(buf + 8, static_cast<std::uint32_t>(type));
  kv::storeLe64(buf + 16, size);
  return ftruncate(fd, 0) == 0 && kv::writeAllAt(fd, buf, kHeaderSize, 0);
}

bool readHeader(int fd, NamedType& type, std::uint64_t& size) {
  unsigned char buf[kHeaderSize];
  if (pread(fd, buf, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize)) return false;
  kv::ByteReader in(buf, kHeaderSize);
  if (in.view(4) != std::string_view(kMagic, 4) || in.le32() != kVersion) return false;
  const std::uint32_t t = in.le32();
  if (t < 1 || t > 4) return false;
  type = static_cast<NamedType>(t);
  in.skip(4);  // reserved
  size = in.le64();
  return in.ok();
}

std::string segmentPrefix() { return "kv-" + machineTag() + "-"; }
std::string segmentName(const std::string& stem) { return "/" + segmentPrefix() + stem; }
std::filesystem::path lockPath(const std::string& stem) { return objectsFolder() / (stem + ".obj"); }

// The machine-wide namespace lock: creating, opening and removing objects of
// the root happen one at a time across processes. held() is false when the
// lock file cannot be opened or locked.
kv::LockedFile machineLock(bool createFolder) {
  std::error_code ec;
  if (createFolder) std::filesystem::create_directories(objectsFolder(), ec);
  return kv::LockedFile(objectsFolder() / "namespace.lock", {.mode = 0600});
}

struct Entry {
  NamedType type;
  std::weak_ptr<KernelObject> object;
};

// The process's objects by name. Lock order: this lock, then the machine lock.
struct Namespace {
  std::mutex lock;
  std::unordered_map<std::u16string, Entry> objects;
  std::vector<NamedObject*> holds;  // every live hold, for the exit sweep
  bool swept = false;
};

Namespace& space() {
  static Namespace* n = new Namespace;  // outlives static destructors and exit handlers
  return *n;
}

std::u16string_view stripPrefix(std::u16string_view name) {
  for (std::u16string_view prefix : {u"Global\\", u"Local\\"}) {
    if (name.size() < prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i) {
      char16_t c = name[i];
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
      char16_t p = prefix[i];
      if (p >= u'A' && p <= u'Z') p = static_cast<char16_t>(p - u'A' + u'a');
      same = c == p;
    }
    if (same) return name.substr(prefix.size());
  }
  return name;
}

// Removes an unheld object's files. Under the machine lock.
void removeIfUnheld(const std::string& stem) {
  kv::UniqueFd fd(open(lockPath(stem).c_str(), O_RDWR | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT) shm_unlink(segmentName(stem).c_str());
    return;
  }
  if (setLock(fd.get(), F_WRLCK, kHolderByte, false)) {
    unlink(lockPath(stem).c_str());
    shm_unlink(segmentName(stem).c_str());
  }
}

void sweepLocked() {
  const std::string prefix = segmentPrefix();
  std::error_code ec;
  const bool rootAlive = std::filesystem::is_directory(objectsFolder(), ec);
  std::vector<std::string> stems;
  if (DIR* dir = opendir(kShmFolder)) {
    while (dirent* e = readdir(dir)) {
      std::string_view n = e->d_name;
      if (n.starts_with(prefix)) stems.emplace_back(n.substr(prefix.size()));
    }
    closedir(dir);
  }
  if (!rootAlive) {
    // The root is gone (a finished test's): nobody can name these any more.
    for (auto& stem : stems) shm_unlink(segmentName(stem).c_str());
    return;
  }
  for (auto& entry : std::filesystem::directory_iterator(objectsFolder(), ec)) {
    auto file = entry.path().filename().string();
    if (file.ends_with(".obj")) stems.push_back(file.substr(0, file.size() - 4));
  }
  const kv::LockedFile machine = machineLock(false);
  if (!machine.held()) return;
  for (auto& stem : stems) removeIfUnheld(stem);
}

void sweepAtExit() {
  auto& n = space();
  std::lock_guard g(n.lock);
  {
    const kv::LockedFile machine = machineLock(false);
    for (NamedObject* hold : n.holds) hold->letGoAtExit();
  }
  sweepLocked();
}

// A new object's record and state segment, made under the machine lock by
// the process that found no holder. `size` is the mapping's size on entry
// and the segment's size on return; an invalid descriptor with the last
// error set on failure.
kv::UniqueFd createSegment(int lockFd, const std::filesystem::path& path, const std::string& segment, NamedType type,
                           std::uint64_t& size) {
  const std::uint64_t segmentSize = type == NamedType::Mapping ? size : kStateSegmentSize;
  if (!writeHeader(lockFd, type, segmentSize)) {
    failSystem("cannot write", path.string());
    return {};
  }
  shm_unlink(segment.c_str());
  kv::UniqueFd segmentFd(shm_open(segment.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!segmentFd || ftruncate(segmentFd.get(), static_cast<off_t>(segmentSize)) != 0) {
    failSystem("cannot create the segment", segment);
    shm_unlink(segment.c_str());
    unlink(path.c_str());
    return {};
  }
  size = segmentSize;
  return segmentFd;
}

// The segment of an object other processes hold, checked against its
// record; `size` is set from the record.
kv::UniqueFd openSegment(int lockFd, const std::filesystem::path& path, const std::string& segment, NamedType type,
                         std::uint64_t& size) {
  NamedType existing{};
  if (!readHeader(lockFd, existing, size)) {
    kv::diagnosticf("kernel objects", "%s is not an object record", path.c_str());
    SetLastError(ERROR_INVALID_DATA);
    return {};
  }
  if (existing != type) {
    SetLastError(ERROR_INVALID_HANDLE);
    return {};
  }
  kv::UniqueFd segmentFd(shm_open(segment.c_str(), O_RDWR | O_CLOEXEC, 0600));
  struct stat st {};
  if (!segmentFd || fstat(segmentFd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < size) {
    failSystem("cannot open the segment", segment);
    return {};
  }
  return segmentFd;
}

}  // namespace

NamedObject::NamedObject(std::u16string name, std::string fileStem, NamedType type, std::uint64_t size, int lockFd,
                         int segmentFd)
    : name_(std::move(name)),
      fileStem_(std::move(fileStem)),
      type_(type),
      size_(size),
      lockFd_(lockFd),
      segmentFd_(segmentFd) {
  if (type_ != NamedType::Mapping) {
    void* p = mmap(nullptr, kStateSegmentSize, PROT_READ | PROT_WRITE, MAP_SHARED, segmentFd_, 0);
    if (p != MAP_FAILED) words_ = static_cast<std::uint32_t*>(p);
  }
  space().holds.push_back(this);  // made under the namespace lock
}

void NamedObject::letGoAtExit() {
  if (released_) return;
  released_ = true;
  if (setLock(lockFd_, F_WRLCK, kHolderByte, false)) {
    unlink(lockPath(fileStem_).c_str());
    shm_unlink(segmentName(fileStem_).c_str());
  }
}

NamedObject::~NamedObject() {
  if (words_) munmap(words_, kStateSegmentSize);
  close(segmentFd_);
  auto& n = space();
  std::lock_guard g(n.lock);
  if (auto it = n.objects.find(name_); it != n.objects.end() && it->second.object.expired()) n.objects.erase(it);
  std::erase(n.holds, this);
  const kv::LockedFile machine = machineLock(false);
  // Our own shared lock turns exclusive only when no other holder is left.
  if (!released_ && setLock(lockFd_, F_WRLCK, kHolderByte, false)) {
    if (machine.held()) unlink(lockPath(fileStem_).c_str());
    shm_unlink(segmentName(fileStem_).c_str());
  }
  close(lockFd_);
}

std::uint32_t* NamedObject::words() { return words_; }

NamedObject::StateLock::StateLock(int fd) : fd_(fd) { setLock(fd_, F_WRLCK, kStateByte, true); }
NamedObject::StateLock::~StateLock() { setLock(fd_, F_UNLCK, kStateByte, false); }

bool NamedObject::tryOwn() { return setLock(lockFd_, F_WRLCK, kOwnerByte, false); }
void NamedObject::disown() { setLock(lockFd_, F_UNLCK, kOwnerByte, false); }

std::string objectFileStem(std::u16string_view name) {
  std::string out;
  for (char16_t c : name) {
    bool keep =
        (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
    if (keep) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "~%04x", static_cast<unsigned>(c));
      out += buf;
    }
  }
  // File names stop at 255 bytes; the segment name adds "kv-<tag>-".
  constexpr std::size_t kLongest = 160;
  if (out.size() > kLongest) {
    std::uint64_t h = 1469598103934665603ull;
    for (char16_t c : name) {
      h ^= c;
      h *= 1099511628211ull;
    }
    char buf[24];
    std::snprintf(buf, sizeof buf, "~~%016llx", static_cast<unsigned long long>(h));
    out = out.substr(0, kLongest - 18) + buf;
  }
  return out;
}

void sweepDeadObjects() {
  auto& n = space();
  std::lock_guard g(n.lock);
  sweepLocked();
}

std::shared_ptr<KernelObject> findOrCreateNamed(std::u16string_view rawName, NamedType type, std::uint64_t size,
                                                bool create, const MakeNamed& make, bool* existed) {
  if (existed) *existed = false;
  std::u16string name(stripPrefix(rawName));
  if (name.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return nullptr;
  }
  auto& n = space();
  // Declared before the lock: dropping the last reference runs ~NamedObject,
  // which takes the lock itself.
  std::shared_ptr<KernelObject> result;
  std::shared_ptr<NamedObject> hold;
  std::lock_guard g(n.lock);
  if (!n.swept) {
    n.swept = true;
    sweepLocked();
    std::atexit(sweepAtExit);
  }

  if (auto it = n.objects.find(name); it != n.objects.end() && (result = it->second.object.lock())) {
    if (it->second.type != type) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    if (existed) *existed = true;
    return result;
  }

  const kv::LockedFile machine = machineLock(true);
  if (!machine.held()) {
    errno = machine.error();
    failSystem("cannot lock the namespace in", objectsFolder().string());
    return nullptr;
  }
  const std::string stem = objectFileStem(name);
  const auto path = lockPath(stem);
  const std::string segment = segmentName(stem);
  kv::UniqueFd lockFd(open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
  if (lockFd.get() < 0) {
    if (errno == ENOENT && !create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
      failSystem("cannot open", path.string());
    }
    return nullptr;
  }

  const bool fresh = setLock(lockFd.get(), F_WRLCK, kHolderByte, false);
  if (fresh && !create) {  // left by dead processes: counts as absent
    unlink(path.c_str());
    shm_unlink(segment.c_str());
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  kv::UniqueFd segmentFd = fresh ? createSegment(lockFd.get(), path, segment, type, size)
                                 : openSegment(lockFd.get(), path, segment, type, size);
  if (!segmentFd) return nullptr;
  // Downgrades the probe's exclusive lock, or joins the other holders.
  if (!setLock(lockFd.get(), F_RDLCK, kHolderByte, false)) {
    failSystem("cannot hold", path.string());
    return nullptr;
  }
  hold = std::make_shared<NamedObject>(name, stem, type, size, lockFd.release(), segmentFd.release());
  if (type != NamedType::Mapping && !hold->words()) {
    failSystem("cannot map the state of", segment);
    return nullptr;
  }
  result = make(hold, fresh);
  if (!result) return nullptr;
  n.objects[name] = Entry{type, result};
  if (existed) *existed = !fresh;
  return result;
}

}  // namespace kv::win32
