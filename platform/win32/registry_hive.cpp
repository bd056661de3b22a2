#include "platform/win32/registry_hive.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/registry.h"

namespace kv::win32::reg {
namespace {

LONG errorFromIo(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: return static_cast<LONG>(ERROR_ACCESS_DENIED);
    case ENOSPC:
    case EDQUOT: return static_cast<LONG>(ERROR_DISK_FULL);
    default: return static_cast<LONG>(ERROR_CANTWRITE);
  }
}

// Holds an exclusive flock for its lifetime.
class ExclusiveLock {
 public:
  explicit ExclusiveLock(int fd) : fd_(fd) {
    while ((ok_ = ::flock(fd_, LOCK_EX) == 0) == false && errno == EINTR) {
    }
  }
  ~ExclusiveLock() {
    if (ok_) ::flock(fd_, LOCK_UN);
  }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;
  bool ok() const { return ok_; }

 private:
  int fd_;
  bool ok_ = false;
};

bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

const char* hiveRootName(HiveId id) {
  return id == HiveId::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

}  // namespace

RootLocation locateRoot(Root root) {
  switch (root) {
    case Root::LocalMachine: return {HiveId::LocalMachine, {}};
    case Root::CurrentUser: return {HiveId::CurrentUser, {}};
    case Root::ClassesRoot: return {HiveId::LocalMachine, {u"SOFTWARE", u"Classes"}};
    case Root::Users: break;
  }
  return {HiveId::Users, {}};
}

bool applyScriptOp(Key& hiveRoot, const Path& path, const ScriptOp& op) {
  switch (op.kind) {
    case ScriptOp::CreateKey:
    case ScriptOp::SetValue: {
      bool changed = false;
      Key* key = &hiveRoot;
      for (const auto& name : path) {
        bool created = false;
        key = &key->ensureSubKey(name, &created);
        changed = changed || created;
      }
      if (op.kind == ScriptOp::SetValue) changed = key->setValue(op.name, op.type, op.data) || changed;
      return changed;
    }
    case ScriptOp::DeleteKey: {
      if (path.empty()) {
        bool had = !hiveRoot.subKeys().empty() || !hiveRoot.values().empty();
        hiveRoot.clear();
        return had;
      }
      Path parentPath(path.begin(), path.end() - 1);
      Key* parent = findKey(hiveRoot, parentPath);
      return parent && parent->removeSubKey(path.back());
    }
    case ScriptOp::DeleteValue: {
      Key* key = findKey(hiveRoot, path);
      return key && key->removeValue(op.name);
    }
  }
  return false;
}

Hive::Hive(HiveId id, std::filesystem::path file)
    : id_(id), file_(std::move(file)), lockFile_(file_.parent_path() / (file_.stem().string() + ".lock")) {}

Hive::~Hive() {
  if (lockFd_ >= 0) ::close(lockFd_);
}

bool Hive::openLockFile(bool create) {
  if (lockFd_ >= 0) {
    // The lock file may have been removed and made anew (a machine root wiped
    // while we ran); all writers must lock the same file.
    struct stat held, current;
    if (::fstat(lockFd_, &held) == 0 && ::stat(lockFile_.c_str(), &current) == 0 &&
        held.st_ino == current.st_ino && held.st_dev == current.st_dev)
      return true;
    if (!create) return true;
    ::close(lockFd_);
    lockFd_ = -1;
  }
  lockFd_ = ::open(lockFile_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
  if (lockFd_ < 0 && !create && errno == EACCES) lockFd_ = ::open(lockFile_.c_str(), O_RDONLY | O_CLOEXEC);
  return lockFd_ >= 0;
}

std::uint64_t Hive::readGeneration() {
  if (lockFd_ < 0 && !openLockFile(false)) return 0;
  unsigned char buf[8];
  if (::pread(lockFd_, buf, sizeof buf, 0) != static_cast<ssize_t>(sizeof buf)) return 0;
  std::uint64_t g = 0;
  for (int i = 7; i >= 0; --i) g = (g << 8) | buf[i];
  return g;
}

void Hive::ensureStandardKeys() {
  // Keys every Windows machine has; the suite's code opens them and creates
  // its own keys below them.
  if (id_ == HiveId::LocalMachine) {
    root_.ensureSubKey(u"SOFTWARE").ensureSubKey(u"Classes");
  } else if (id_ == HiveId::CurrentUser) {
    root_.ensureSubKey(u"Software");
  }
}

LONG Hive::refresh() {
  if (id_ == HiveId::Users) {
    loaded_ = true;
    return ERROR_SUCCESS;
  }
  const std::uint64_t generation = readGeneration();
  Stamp now;
  struct stat st;
  if (::stat(file_.c_str(), &st) == 0) {
    now = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
           static_cast<std::uint64_t>(st.st_size),
           static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  if (loaded_ && now == stamp_ && generation == generation_) return ERROR_SUCCESS;
  return load(generation);
}

LONG Hive::load(std::uint64_t generation) {
  root_.clear();
  damaged_ = false;
  loaded_ = false;
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT) {
      std::fprintf(stderr, "registry: cannot read %s: %s\n", file_.c_str(), std::strerror(errno));
      return static_cast<LONG>(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD);
    }
    stamp_ = Stamp{};
  } else {
    std::string text;
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fprintf(stderr, "registry: cannot read %s: %s\n", file_.c_str(), std::strerror(errno));
        ::close(fd);
        return static_cast<LONG>(ERROR_CANTREAD);
      }
      text.append(buf, static_cast<std::size_t>(n));
    }
    struct stat st;
    ::fstat(fd, &st);
    ::close(fd);
    stamp_ = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
              static_cast<std::uint64_t>(st.st_size),
              static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};

    Script script = parseScript(text);
    for (const auto& op : script.ops) {
      RootLocation where = locateRoot(op.root);
      if (where.hive != id_) {
        script.errors.push_back({op.line, std::string("a key of ") + rootName(op.root) + " in the " +
                                              hiveRootName(id_) + " hive"});
        continue;
      }
      Path path = where.prefix;
      path.insert(path.end(), op.path.begin(), op.path.end());
      applyScriptOp(root_, path, op);
    }
    // A file that is not a hive at all should not flood the terminal.
    constexpr std::size_t kMostReported = 20;
    for (std::size_t i = 0; i < script.errors.size() && i < kMostReported; ++i)
      std::fprintf(stderr, "registry: %s:%d: %s; line ignored\n", file_.c_str(), script.errors[i].line,
                   script.errors[i].message.c_str());
    if (script.errors.size() > kMostReported)
      std::fprintf(stderr, "registry: %s: %zu more lines ignored\n", file_.c_str(),
                   script.errors.size() - kMostReported);
    damaged_ = !script.errors.empty();
  }
  ensureStandardKeys();
  generation_ = generation;
  loaded_ = true;
  return ERROR_SUCCESS;
}

LONG Hive::save() {
  std::string text(kScriptHeader);
  text += "\n\n";
  formatKeyTree(text, hiveRootName(id_), root_);

  static std::atomic<unsigned> counter{0};
  const std::filesystem::path temp =
      file_.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int err = errno;
    std::fprintf(stderr, "registry: cannot write %s: %s\n", temp.c_str(), std::strerror(err));
    return errorFromIo(err);
  }
  struct stat st;
  bool ok = writeAll(fd, text) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
  int err = errno;
  ::close(fd);
  if (ok && damaged_) {
    const std::filesystem::path copy = file_.string() + ".damaged";
    ::unlink(copy.c_str());
    if (::link(file_.c_str(), copy.c_str()) == 0)
      std::fprintf(stderr, "registry: %s had lines that could not be read; it is kept as %s\n", file_.c_str(),
                   copy.c_str());
  }
  if (ok && ::rename(temp.c_str(), file_.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    std::fprintf(stderr, "registry: cannot write %s: %s\n", file_.c_str(), std::strerror(err));
    ::unlink(temp.c_str());
    return errorFromIo(err);
  }
  stamp_ = {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  damaged_ = false;
  const std::uint64_t next = generation_ + 1;
  unsigned char buf[8];
  for (int i = 0; i < 8; ++i) buf[i] = static_cast<unsigned char>(next >> (8 * i));
  if (::pwrite(lockFd_, buf, sizeof buf, 0) == static_cast<ssize_t>(sizeof buf)) generation_ = next;
  return ERROR_SUCCESS;
}

LONG Hive::read(const std::function<LONG(const Key&)>& fn) {
  std::lock_guard guard(mutex_);
  if (LONG rc = refresh(); rc != ERROR_SUCCESS) return rc;
  return fn(root_);
}

LONG Hive::write(const std::function<LONG(Key&, bool&)>& fn) {
  std::lock_guard guard(mutex_);
  if (id_ == HiveId::Users) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  std::error_code ec;
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (!openLockFile(true)) {
    int err = errno;
    std::fprintf(stderr, "registry: cannot open %s: %s\n", lockFile_.c_str(), std::strerror(err));
    return errorFromIo(err);
  }
  ExclusiveLock lock(lockFd_);
  if (!lock.ok()) {
    std::fprintf(stderr, "registry: cannot lock %s: %s\n", lockFile_.c_str(), std::strerror(errno));
    return static_cast<LONG>(ERROR_CANTWRITE);
  }
  if (LONG rc = refresh(); rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  LONG rc = fn(root_, changed);
  if (changed) {
    ensureStandardKeys();
    if (LONG saved = save(); saved != ERROR_SUCCESS) {
      loaded_ = false;  // the tree holds a change the file does not: read it again
      return saved;
    }
  }
  return rc;
}

Hive& hive(HiveId id) {
  static std::mutex lock;
  static std::map<std::string, std::unique_ptr<Hive>> hives;
  std::string file;
  if (id != HiveId::Users) file = (registryFolder() / (std::string(hiveRootName(id)) + ".reg")).string();
  std::lock_guard guard(lock);
  auto& slot = hives[std::to_string(static_cast<int>(id)) + file];
  if (!slot) slot = std::make_unique<Hive>(id, file);
  return *slot;
}

}  // namespace kv::win32::reg
