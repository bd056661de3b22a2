#include "platform/win32/named_object.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <utility>
#include <vector>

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

DWORD systemError(int err) {
  switch (err) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOSPC: return ERROR_DISK_FULL;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    default: return ERROR_INVALID_FUNCTION;
  }
}

DWORD failSystem(const char* what, const std::string& target) {
  int err = errno;
  std::fprintf(stderr, "kernel objects: %s %s: %s\n", what, target.c_str(), std::strerror(err));
  DWORD code = systemError(err);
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

class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() {
    if (fd_ >= 0) close(fd_);
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.release();
    }
    return *this;
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

void putLe32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t getLe32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

bool writeHeader(int fd, NamedType type, std::uint64_t size) {
  unsigned char buf[kHeaderSize] = {};
  std::memcpy(buf, kMagic, 4);
  putLe32(buf + 4, kVersion);
  putLe32(buf + 8, static_cast<std::uint32_t>(type));
  putLe32(buf + 16, static_cast<std::uint32_t>(size));
  putLe32(buf + 20, static_cast<std::uint32_t>(size >> 32));
  return ftruncate(fd, 0) == 0 && pwrite(fd, buf, kHeaderSize, 0) == static_cast<ssize_t>(kHeaderSize);
}

bool readHeader(int fd, NamedType& type, std::uint64_t& size) {
  unsigned char buf[kHeaderSize];
  if (pread(fd, buf, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize)) return false;
  if (std::memcmp(buf, kMagic, 4) != 0 || getLe32(buf + 4) != kVersion) return false;
  std::uint32_t t = getLe32(buf + 8);
  if (t < 1 || t > 4) return false;
  type = static_cast<NamedType>(t);
  size = getLe32(buf + 16) | (std::uint64_t{getLe32(buf + 20)} << 32);
  return true;
}

std::string segmentPrefix() { return "kv-" + machineTag() + "-"; }
std::string segmentName(const std::string& stem) { return "/" + segmentPrefix() + stem; }
std::filesystem::path lockPath(const std::string& stem) { return objectsFolder() / (stem + ".obj"); }

// The machine-wide namespace lock: creating, opening and removing objects of
// the root happen one at a time across processes.
class MachineLock {
 public:
  explicit MachineLock(bool createFolder) {
    std::error_code ec;
    if (createFolder) std::filesystem::create_directories(objectsFolder(), ec);
    fd_ = UniqueFd(open((objectsFolder() / "namespace.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (fd_.get() < 0) return;
    while (flock(fd_.get(), LOCK_EX) != 0) {
      if (errno != EINTR) {
        fd_ = UniqueFd();
        return;
      }
    }
  }
  bool ok() const { return fd_.get() >= 0; }  // closing the descriptor releases the lock

 private:
  UniqueFd fd_;
};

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
  UniqueFd fd(open(lockPath(stem).c_str(), O_RDWR | O_CLOEXEC));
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
  MachineLock machine(false);
  if (!machine.ok()) return;
  for (auto& stem : stems) removeIfUnheld(stem);
}

void sweepAtExit() {
  auto& n = space();
  std::lock_guard g(n.lock);
  {
    MachineLock machine(false);
    for (NamedObject* hold : n.holds) hold->letGoAtExit();
  }
  sweepLocked();
}

}  // namespace

NamedObject::NamedObject(std::u16string name, std::string fileStem, NamedType type, std::uint64_t size, int lockFd,
                         int segmentFd)
    : name_(std::move(name)), fileStem_(std::move(fileStem)), type_(type), size_(size), lockFd_(lockFd),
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
  MachineLock machine(false);
  // Our own shared lock turns exclusive only when no other holder is left.
  if (!released_ && setLock(lockFd_, F_WRLCK, kHolderByte, false)) {
    if (machine.ok()) unlink(lockPath(fileStem_).c_str());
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
    bool keep = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
                c == u'-';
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

  MachineLock machine(true);
  if (!machine.ok()) {
    failSystem("cannot lock the namespace in", objectsFolder().string());
    return nullptr;
  }
  const std::string stem = objectFileStem(name);
  const auto path = lockPath(stem);
  const std::string segment = segmentName(stem);
  UniqueFd lockFd(open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600));
  if (lockFd.get() < 0) {
    if (errno == ENOENT && !create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
      failSystem("cannot open", path.string());
    }
    return nullptr;
  }

  UniqueFd segmentFd;
  bool fresh = setLock(lockFd.get(), F_WRLCK, kHolderByte, false);
  if (fresh) {
    if (!create) {  // left by dead processes: counts as absent
      unlink(path.c_str());
      shm_unlink(segment.c_str());
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    std::uint64_t segmentSize = type == NamedType::Mapping ? size : kStateSegmentSize;
    if (!writeHeader(lockFd.get(), type, segmentSize)) {
      failSystem("cannot write", path.string());
      return nullptr;
    }
    shm_unlink(segment.c_str());
    segmentFd = UniqueFd(shm_open(segment.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (segmentFd.get() < 0 || ftruncate(segmentFd.get(), static_cast<off_t>(segmentSize)) != 0) {
      failSystem("cannot create the segment", segment);
      shm_unlink(segment.c_str());
      unlink(path.c_str());
      return nullptr;
    }
    size = segmentSize;
  } else {
    NamedType existing{};
    if (!readHeader(lockFd.get(), existing, size)) {
      std::fprintf(stderr, "kernel objects: %s is not an object record\n", path.c_str());
      SetLastError(ERROR_INVALID_DATA);
      return nullptr;
    }
    if (existing != type) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    segmentFd = UniqueFd(shm_open(segment.c_str(), O_RDWR | O_CLOEXEC, 0600));
    struct stat st {};
    if (segmentFd.get() < 0 || fstat(segmentFd.get(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < size) {
      failSystem("cannot open the segment", segment);
      return nullptr;
    }
  }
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
