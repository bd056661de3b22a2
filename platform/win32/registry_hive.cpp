/*
 * Keeps each registry hive as an in-memory Key tree backed by a text file, shared across processes
 * through a lock file that also holds an 8-byte little-endian generation counter. read refreshes
 * the tree under the in-process mutex whenever the file's stamp or the generation differs from
 * what was loaded. write additionally holds an exclusive file lock, refreshes, lets the callback
 * change the tree, then saves by atomic replacement and bumps the generation. load parses the file
 * as a script and applies each operation through locateRoot and applyScriptOp, counting lines it
 * cannot use as damage. hive hands out one Hive per id and file for the life of the process.
 */
#include "platform/win32/registry_hive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/base/file_lock.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/registry.h"

namespace kv::win32::reg {
namespace {

// The registry reports a hive it cannot write as ERROR_CANTWRITE, except
// for the causes a caller can act on: no access, a full disk.
LONG writeError(int err) {
  const DWORD code = errorFromErrno(err);
  // Every other errno collapses to ERROR_CANTWRITE.
  return static_cast<LONG>(code == ERROR_ACCESS_DENIED || code == ERROR_DISK_FULL ? code : ERROR_CANTWRITE);
}

// Earlier versions wrote the hive through "<hive>.reg.tmp-<pid>-<n>"; such
// files of writers that died are removed before the next write (today's
// temporary files are kv::AtomicFile's, which removes its own).
void removeOldTemporaries(const std::filesystem::path& file) {
  // For the file "HKEY_CURRENT_USER.reg" the prefix is "HKEY_CURRENT_USER.reg.tmp-".
  const std::string prefix = file.filename().string() + ".tmp-";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
    // strtol stops at the next '-', so "...tmp-4242-3" yields 4242. A file is removed only when
    // kill(pid, 0) reports ESRCH; a live process or EPERM leaves it in place.
    if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) ::unlink(entry.path().c_str());
  }
}

// Any id other than LocalMachine is named HKEY_CURRENT_USER.
const char* hiveRootName(HiveId id) { return id == HiveId::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER"; }

}  // namespace

RootLocation locateRoot(Root root) {
  switch (root) {
    case Root::LocalMachine:
      return {HiveId::LocalMachine, {}};
    case Root::CurrentUser:
      return {HiveId::CurrentUser, {}};
    case Root::ClassesRoot:
      // HKEY_CLASSES_ROOT is stored inside the LocalMachine hive under SOFTWARE\Classes.
      return {HiveId::LocalMachine, {u"SOFTWARE", u"Classes"}};
    case Root::Users:
      break;
  }
  // Users falls out of the switch, so an out-of-range Root also maps to the Users hive.
  return {HiveId::Users, {}};
}

// Returns whether the tree changed.
bool applyScriptOp(Key& hiveRoot, const Path& path, const ScriptOp& op) {
  switch (op.kind) {
    case ScriptOp::CreateKey:
    case ScriptOp::SetValue: {
      bool changed = false;
      Key* key = &hiveRoot;
      for (const auto& name : path) {
        bool created = false;
        // Each missing key along the path is created, and any creation counts as a change.
        key = &key->ensureSubKey(name, &created);
        changed = changed || created;
      }
      // setValue is called first, so the `||` cannot skip it.
      if (op.kind == ScriptOp::SetValue) changed = key->setValue(op.name, op.type, op.data) || changed;
      return changed;
    }
    case ScriptOp::DeleteKey: {
      // The hive root itself cannot be removed, so deleting it empties it instead; the result
      // reports whether anything was there.
      if (path.empty()) {
        bool had = !hiveRoot.subKeys().empty() || !hiveRoot.values().empty();
        hiveRoot.clear();
        return had;
      }
      Path parentPath(path.begin(), path.end() - 1);
      Key* parent = findKey(hiveRoot, parentPath);
      // A missing parent or a missing sub-key gives false.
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

Hive::~Hive() = default;

Hive::Stamp Hive::stampOf(const struct stat& st) {
  // The leading true sets a stamp of an existing file apart from Stamp{}, which stands for a
  // missing file. The mtime is folded into nanoseconds.
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool Hive::openLockFile(bool create) {
  if (lockFd_) {
    // The lock file may have been removed and made anew (a machine root wiped
    // while we ran); all writers must lock the same file.
    struct stat held, current;
    if (::fstat(lockFd_.get(), &held) == 0 && ::stat(lockFile_.c_str(), &current) == 0 &&
        held.st_ino == current.st_ino && held.st_dev == current.st_dev)
      return true;
    // Readers keep the descriptor they hold; only writers reopen, so that they lock the file other
    // writers see.
    if (!create) return true;
    lockFd_.reset();
  }
  // Only writers create the lock file.
  lockFd_.reset(::open(lockFile_.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666));
  // A reader without write permission can still pread the counter through a read-only descriptor.
  if (!lockFd_ && !create && errno == EACCES) lockFd_.reset(::open(lockFile_.c_str(), O_RDONLY | O_CLOEXEC));
  return static_cast<bool>(lockFd_);
}

std::uint64_t Hive::readGeneration() {
  if (!lockFd_ && !openLockFile(false)) return 0;
  unsigned char buf[8];
  // A missing lock file or a short read gives 0, the same as a counter that was never written.
  if (::pread(lockFd_.get(), buf, sizeof buf, 0) != static_cast<ssize_t>(sizeof buf)) return 0;
  return kv::loadLe64(buf);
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
    // Users has no file, so its empty tree counts as loaded.
    loaded_ = true;
    return ERROR_SUCCESS;
  }
  const std::uint64_t generation = readGeneration();
  Stamp now;
  struct stat st;
  // A failed stat leaves Stamp{}, which matches a load that found no file.
  if (::stat(file_.c_str(), &st) == 0) now = stampOf(st);
  if (loaded_ && now == stamp_ && generation == generation_) return ERROR_SUCCESS;
  return load(generation);
}

LONG Hive::load(std::uint64_t generation) {
  // The tree is emptied and loaded_ cleared first, so after a failed read the hive is not treated
  // as loaded and the next refresh reads again.
  root_.clear();
  damaged_ = false;
  loaded_ = false;
  // The stamp is taken before the read: a file replaced in between is read
  // again on the next look, never taken for the old one.
  struct stat st;
  const bool found = ::stat(file_.c_str(), &st) == 0;
  // A missing file gives an empty hive with only the standard keys; other stat errors still
  // attempt the read, so readWholeFile reports the cause.
  if (!found && errno == ENOENT) {
    stamp_ = Stamp{};
  } else {
    stamp_ = found ? stampOf(st) : Stamp{};
    std::string text;
    if (ReadError error = readWholeFile(file_, text, kMaxScriptBytes)) {
      if (error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND) {
        stamp_ = Stamp{};  // removed since the stat
      } else {
        kv::diagnosticf("registry", "cannot read %s: %s", file_.c_str(), error.reason.c_str());
        return static_cast<LONG>(error.code == ERROR_ACCESS_DENIED ? ERROR_ACCESS_DENIED : ERROR_CANTREAD);
      }
    }
    // If the file was removed after the stat, the text is empty and only the standard keys result.
    applyFile(text);
  }
  ensureStandardKeys();
  generation_ = generation;
  loaded_ = true;
  return ERROR_SUCCESS;
}

void Hive::applyFile(std::string_view text) {
  Script script = parseScript(text);
  for (const auto& op : script.ops) {
    RootLocation where = locateRoot(op.root);
    // A line for a key of the other hive is recorded as an error and skipped; HKEY_CLASSES_ROOT
    // lines are accepted in the LocalMachine file under its prefix.
    if (where.hive != id_) {
      script.errors.push_back(
          {op.line, std::string("a key of ") + rootName(op.root) + " in the " + hiveRootName(id_) + " hive"});
      continue;
    }
    Path path = where.prefix;
    path.insert(path.end(), op.path.begin(), op.path.end());
    applyScriptOp(root_, path, op);
  }
  // A file that is not a hive at all should not flood the terminal.
  constexpr std::size_t kMostReported = 20;
  for (std::size_t i = 0; i < script.errors.size() && i < kMostReported; ++i)
    kv::diagnosticf("registry", "%s:%d: %s; line ignored", file_.c_str(), script.errors[i].line,
                    script.errors[i].message.c_str());
  if (script.errors.size() > kMostReported)
    kv::diagnosticf("registry", "%s: %zu more lines ignored", file_.c_str(), script.errors.size() - kMostReported);
  // A damaged hive gets a copy of its file kept on the next save.
  damaged_ = !script.errors.empty();
}

LONG Hive::save() {
  std::string text(kScriptHeader);
  text += "\n\n";
  formatKeyTree(text, hiveRootName(id_), root_);
  // The limit is the one load reads with, so anything written can be read back.
  if (text.size() > kMaxScriptBytes) {
    // It could not be read back.
    kv::diagnosticf("registry", "cannot write %s: it would be larger than %zu bytes; the change is dropped",
                    file_.c_str(), kMaxScriptBytes);
    return static_cast<LONG>(ERROR_NOT_ENOUGH_QUOTA);
  }
  // Only a regular file is replaced; a device or pipe in the hive's place
  // is no hive.
  struct stat st;
  // A missing file passes this check and is created.
  if (::stat(file_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    kv::diagnosticf("registry", "cannot write %s: it is not a regular file", file_.c_str());
    return static_cast<LONG>(ERROR_ACCESS_DENIED);
  }
  removeOldTemporaries(file_);
  kv::AtomicFile out;
  if (!out.open(file_) || !out.write(text)) {
    kv::diagnostic("registry", "cannot write " + out.message());
    return writeError(out.error());
  }
  if (damaged_) {
    const std::filesystem::path copy = file_.string() + ".damaged";
    ::unlink(copy.c_str());
    if (::link(file_.c_str(), copy.c_str()) == 0)
      kv::diagnosticf("registry", "%s had lines that could not be read; it is kept as %s", file_.c_str(), copy.c_str());
  }
  if (!out.commit()) {
    kv::diagnostic("registry", "cannot write " + out.message());
    return writeError(out.error());
  }
  // Stamping the new file keeps this process from rereading its own write.
  stamp_ = ::stat(file_.c_str(), &st) == 0 ? stampOf(st) : Stamp{};
  damaged_ = false;
  const std::uint64_t next = generation_ + 1;
  unsigned char buf[8];
  kv::storeLe64(buf, next);
  // The generation catches changes that leave the stamp equal. If the counter cannot be written,
  // generation_ stays at the value readGeneration will return.
  if (kv::writeAllAt(lockFd_.get(), buf, sizeof buf, 0)) generation_ = next;
  return ERROR_SUCCESS;
}

LONG Hive::read(const std::function<LONG(const Key&)>& fn) {
  // The mutex serialises this process's threads, because refresh rebuilds root_.
  std::lock_guard guard(mutex_);
  if (LONG rc = refresh(); rc != ERROR_SUCCESS) return rc;
  return fn(root_);
}

LONG Hive::write(const std::function<LONG(Key&, bool&)>& fn) {
  std::lock_guard guard(mutex_);
  // The Users root is read-only.
  if (id_ == HiveId::Users) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  std::error_code ec;
  // The folder must exist before the lock file can be created; a failure here shows up as a failed
  // open.
  std::filesystem::create_directories(file_.parent_path(), ec);
  if (!openLockFile(true)) {
    // errno is saved before diagnosticf can change it.
    const int err = errno;
    kv::diagnosticf("registry", "cannot open %s: %s", lockFile_.c_str(), std::strerror(err));
    return writeError(err);
  }
  // The lock is held until write returns, covering refresh, the callback and save, so each
  // read-modify-write is atomic across processes.
  const kv::FileLock lock(lockFd_.get(), kv::LockKind::Exclusive);
  if (!lock.held()) {
    kv::diagnosticf("registry", "cannot lock %s: %s", lockFile_.c_str(), std::strerror(lock.error()));
    return static_cast<LONG>(ERROR_CANTWRITE);
  }
  // Refreshing under the lock keeps another process's newer changes from being overwritten.
  if (LONG rc = refresh(); rc != ERROR_SUCCESS) return rc;
  bool changed = false;
  LONG rc = fn(root_, changed);
  if (changed) {
    // The standard keys are restored in case the callback removed them.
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
  // Hives are never destroyed, so the returned references stay valid.
  static std::map<std::string, std::unique_ptr<Hive>> hives;
  std::string file;
  if (id != HiveId::Users) file = (registryFolder() / (std::string(hiveRootName(id)) + ".reg")).string();
  std::lock_guard guard(lock);
  // The key combines the id and the file path, so a different registry folder gets its own Hive.
  auto& slot = hives[std::to_string(static_cast<int>(id)) + file];
  if (!slot) slot = std::make_unique<Hive>(id, file);
  return *slot;
}

}  // namespace kv::win32::reg
