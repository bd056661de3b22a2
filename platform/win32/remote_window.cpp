// The files of the cross-process window registry: window number blocks,
// registered message names, and each process's published window list.
// The request socket is in remote_window_ipc.cpp.
#include "platform/win32/remote_window.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/base/file_lock.h"
#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/remote_window_ipc.h"

namespace kv::win32::remote {
namespace fs = std::filesystem;
namespace {

// Window numbers come from kFirstNumber..kLastNumber and are reserved kBlockSize at a time, so the
// shared counter file is read and rewritten once for every 256 allocations.
constexpr DWORD kFirstNumber = 0x10000;
constexpr DWORD kLastNumber = 0x7FFFFFFF;
constexpr DWORD kBlockSize = 256;
constexpr std::uint32_t kListMagic = 0x4C57564B;  // "KVWL"
// Caps how much of a list file or the messages file is read: 16 << 20 is 16777216 bytes.
constexpr size_t kMaxListBytes = 16u << 20;
constexpr size_t kMaxText = 32768;  // UTF-16 units of a class, title or property name

// Creates the folder on every call and ignores the error; a failure shows up later, when a lock or
// data file in it cannot be opened.
fs::path windowsFolder() {
  auto folder = objectsFolder() / "windows";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

// An exclusive flock on a lock file beside a data file, for one update.
kv::LockedFile lockFile(const fs::path& path) { return kv::LockedFile(path); }

// Returns the negation of readWholeFile's result, and callers treat true as a read of at most
// limit bytes.
bool readFile(const fs::path& path, std::string& bytes, size_t limit) { return !readWholeFile(path, bytes, limit); }

// Writes a 32-bit unit count, then each UTF-16 unit as 16 bits. Text past kMaxText units is cut
// off so that getText, which rejects larger counts, can read back whatever was written. For
// example, u"Hi" becomes the count 2 followed by 0x0048 and 0x0069.
void putText(kv::ByteWriter<std::string>& out, std::u16string_view text) {
  text = text.substr(0, kMaxText);
  out.le32(static_cast<std::uint32_t>(text.size()));
  for (char16_t c : text) out.le16(c);
}

// The count is checked against kMaxText, and against the 2*n bytes that remain, before the resize,
// so a corrupt count cannot cause a large allocation.
bool getText(kv::ByteReader& in, std::u16string& text) {
  const std::uint32_t n = in.le32();
  if (!in.ok() || n > kMaxText || !in.has(size_t{n} * 2)) return false;
  text.resize(n);
  for (auto& c : text) c = static_cast<char16_t>(in.le16());
  return in.ok();
}

// Layout: magic, version 1, then the window count. Each window has number, process, thread and
// flags as 32-bit fields, then class and title, a property count, and a name and 64-bit value for
// each property.
std::string encodeList(const std::vector<PublishedWindow>& windows) {
  std::string bytes;
  kv::ByteWriter out(bytes);
  out.le32(kListMagic);
  out.le32(1);  // version
  out.le32(static_cast<std::uint32_t>(windows.size()));
  for (auto& w : windows) {
    out.le32(w.number);
    out.le32(w.processId);
    out.le32(w.threadId);
    // Bit 0 is visible and bit 1 is iconic: a visible, minimised window stores 3, and a hidden,
    // minimised one stores 2.
    out.le32((w.visible ? 1u : 0u) | (w.iconic ? 2u : 0u));
    putText(out, w.className);
    putText(out, w.title);
    out.le32(static_cast<std::uint32_t>(w.props.size()));
    for (auto& [name, value] : w.props) {
      putText(out, name);
      out.le64(value);
    }
  }
  return bytes;
}

// Appends to windows as it goes, so a caller that wants all or nothing passes an empty vector. Any
// short read, a wrong magic or version, or an entry whose processId differs from pid rejects the
// whole list.
bool decodeList(const std::string& bytes, DWORD pid, std::vector<PublishedWindow>& windows) {
  kv::ByteReader in(bytes);
  const std::uint32_t magic = in.le32(), version = in.le32(), count = in.le32();
  if (!in.ok() || magic != kListMagic || version != 1) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    PublishedWindow w;
    w.number = in.le32();
    w.processId = in.le32();
    w.threadId = in.le32();
    const std::uint32_t flags = in.le32();
    if (!in.ok() || !getText(in, w.className) || !getText(in, w.title)) return false;
    const std::uint32_t props = in.le32();
    // The pid comes from the file name, so this check stops a list from presenting windows under
    // another process's id.
    if (!in.ok() || w.processId != pid) return false;
    w.visible = flags & 1;
    w.iconic = flags & 2;
    for (std::uint32_t p = 0; p < props; ++p) {
      std::u16string name;
      if (!getText(in, name)) return false;
      const std::uint64_t value = in.le64();
      if (!in.ok()) return false;
      w.props.emplace_back(std::move(name), value);
    }
    windows.push_back(std::move(w));
  }
  return true;
}

// This process's lock file, held for the life of the process once it
// publishes a window.
struct Publisher {
  // lock serialises publishWindows; held keeps this process's own lock file locked once it has
  // been taken.
  std::mutex lock;
  kv::LockedFile held;
};

Publisher& publisher() {
  static Publisher* p = new Publisher;  // used by thread-exit code after static destruction
  return *p;
}

// Takes <pid>.lock for this process; retried when a reader removed a stale
// file of an earlier process with our pid between our open and our lock.
bool holdOwnLock(Publisher& p, const fs::path& folder) {
  // Once taken, the lock is kept, so later publishes return at once.
  if (p.held.held()) return true;
  auto path = folder / (std::to_string(getpid()) + ".lock");
  for (int attempt = 0; attempt < 5; ++attempt) {
    kv::LockedFile own = lockFile(path);
    if (!own.held()) return false;
    struct stat opened {
    }, named{};
    // Compares the inode and device of the locked descriptor with the file now at the path. If a
    // reader unlinked a stale file between our open and our lock, they differ, and the loop opens
    // the path again, up to five times.
    if (fstat(own.fd(), &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      p.held = std::move(own);
      return true;
    }
  }
  return false;
}

// Reads the list of a process that holds its lock file; removes the files of
// a dead one.
bool readProcessList(const fs::path& folder, DWORD pid, std::vector<PublishedWindow>& windows) {
  auto lockPath = folder / (std::to_string(pid) + ".lock");
  auto listPath = folder / (std::to_string(pid) + ".list");
  // A Try probe that does not create the file. EWOULDBLOCK means a live owner holds the lock.
  // Success means nobody does. Any other error, such as a lock file that is already gone, skips
  // the process.
  const kv::LockedFile probe(lockPath, {.create = false, .wait = kv::LockWait::Try});
  if (!probe.held() && probe.error() != EWOULDBLOCK) return false;  // no such process, or unreadable
  if (probe.held()) {
    // Nobody holds it: its owner is gone.
    unlink(listPath.c_str());
    unlink(lockPath.c_str());
    return false;
  }
  std::string bytes;
  // A list that fails to read or decode drops that whole process; windows only receives lists that
  // decoded completely.
  if (!readFile(listPath, bytes, kMaxListBytes)) return false;
  std::vector<PublishedWindow> list;
  if (!decodeList(bytes, pid, list)) return false;
  windows.insert(windows.end(), list.begin(), list.end());
  return true;
}

// [next, end) is the unused part of the current block. Both start at 0, so the first allocation
// reserves a block. fallback is the next local block, and stays 0 until the counter file first
// fails.
struct NumberBlock {
  std::mutex lock;
  DWORD next = 0;
  DWORD end = 0;
  DWORD fallback = 0;
};

NumberBlock& numbers() {
  static NumberBlock* b = new NumberBlock;
  return *b;
}

// Takes the next block from the root's counter; 0 when the files fail.
DWORD reserveBlock() {
  auto folder = windowsFolder();
  const kv::LockedFile lock = lockFile(folder / "next-handle.lock");
  if (!lock.held()) return 0;
  std::string text;
  DWORD first = kFirstNumber;
  if (readFile(folder / "next-handle", text, 64)) {
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    // The upper bound keeps first + kBlockSize within kLastNumber, so a block never runs past the
    // range.
    if (value >= kFirstNumber && value <= kLastNumber - kBlockSize) first = static_cast<DWORD>(value);
  }
  DWORD after = first + kBlockSize;
  // Once the following block would pass 0x7FFFFEFF, the counter wraps to kFirstNumber, so numbers
  // repeat only after the whole range has been handed out.
  if (after > kLastNumber - kBlockSize) after = kFirstNumber;
  // Fails rather than hand out a block the file does not record. Since kFirstNumber is nonzero, 0
  // can mean failure.
  if (!kv::writeFileAtomically(folder / "next-handle", std::to_string(after) + "\n")) return 0;
  return first;
}

}  // namespace

DWORD allocateWindowNumber() {
  auto& b = numbers();
  std::lock_guard g(b.lock);
  // The block is refilled only when it is used up, so most calls just increment under the mutex.
  if (b.next == b.end) {
    DWORD first = reserveBlock();
    if (first == 0) {
      // Without the counter file numbers are only unique in this process.
      if (b.fallback == 0) {
        kv::diagnosticf("windows", "window numbers: cannot use %s; numbering locally", windowsFolder().c_str());
        // Starts each process at its own 64K-aligned place. For pid 1234 (0x4D2) that is 0x10000 +
        // 0x4D20000 = 0x4D30000. The largest start is 0x70000000, within kLastNumber.
        b.fallback = kFirstNumber + (static_cast<DWORD>(getpid()) % 0x7000) * 0x10000;
      }
      first = b.fallback;
      // Advances by one block and wraps to kFirstNumber before the range would be passed.
      b.fallback = b.fallback + kBlockSize > kLastNumber ? kFirstNumber : b.fallback + kBlockSize;
    }
    b.next = first;
    b.end = first + kBlockSize;
  }
  // Returns the current number and advances. When next reaches end, the following call reserves
  // again.
  return b.next++;
}

// Takes the own lock first, so that readers see the process as alive. Then it starts the server,
// so that a peer that finds a window in the list can connect. The write result is not checked.
void publishWindows() {
  auto& p = publisher();
  std::lock_guard g(p.lock);
  auto folder = windowsFolder();
  if (!holdOwnLock(p, folder)) {
    kv::diagnosticf("windows", "cannot publish windows in %s", folder.c_str());
    return;
  }
  startServer();
  auto list = localTopLevelWindows();
  kv::writeFileAtomically(folder / (std::to_string(getpid()) + ".list"), encodeList(list));
}

std::vector<PublishedWindow> otherProcessWindows() {
  std::vector<PublishedWindow> windows;
  // Uses the path directly instead of windowsFolder, so no folder is created. A missing folder
  // sets ec and gives an empty result.
  auto folder = objectsFolder() / "windows";
  std::error_code ec;
  const auto self = static_cast<DWORD>(getpid());
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto name = it->path().filename().string();
    // Processes are found through their lock files; a name of only ".lock" is skipped by the
    // length test.
    if (!name.ends_with(".lock") || name.size() < 6) continue;
    char* end = nullptr;
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    // The digits must end exactly at ".lock", so "1234.lock" passes and "12x4.lock" does not. Pid
    // 0 and this process are skipped.
    if (end != name.c_str() + name.size() - 5 || pid == 0 || pid == self) continue;
    readProcessList(folder, static_cast<DWORD>(pid), windows);
  }
  return windows;
}

bool findWindow(DWORD number, PublishedWindow& window) {
  // 0 is never allocated, so it cannot name a window.
  if (number == 0) return false;
  // Rescans every process's list on each call; the first entry with the number wins.
  for (auto& w : otherProcessWindows()) {
    if (w.number == number) {
      window = std::move(w);
      return true;
    }
  }
  return false;
}

UINT registerMessageName(std::u16string_view name) {
  struct Cache {
    std::mutex lock;
    std::vector<std::pair<std::u16string, UINT>> names;
  };
  static Cache* cache = new Cache;  // may be used by threads still running at exit
  // Looked-up numbers are cached per process, compared without case, so repeated registrations do
  // not touch the files.
  std::lock_guard g(cache->lock);
  for (auto& [known, number] : cache->names)
    if (equalsIgnoringCase(known, name)) return number;

  // The file holds one "<number> <UTF-8 name>" per line.
  auto folder = windowsFolder();
  UINT number = 0;
  // A name containing CR or LF would break the one-line-per-name format, so it is refused and
  // later reported as a failure.
  if (name.find_first_of(u"\r\n") == std::u16string_view::npos) {
    if (const kv::LockedFile held = lockFile(folder / "messages.lock"); held.held()) {
      std::string text;
      readFile(folder / "messages", text, kMaxListBytes);
      // highest starts one below 0xC000, so with no usable lines the first name gets 0xC000.
      UINT highest = 0xBFFF;
      size_t pos = 0;
      // The scan stops at a match. highest is needed only when there is no match, and then every
      // line has been scanned.
      while (pos < text.size() && !number) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        unsigned long value = std::strtoul(line.c_str(), nullptr, 10);
        // Lines outside 0xC000..0xFFFF are skipped and do not raise highest.
        if (value < 0xC000 || value > 0xFFFF) continue;
        highest = std::max(highest, static_cast<UINT>(value));
        if (equalsIgnoringCase(fromUtf8(line.substr(space + 1)), name)) number = static_cast<UINT>(value);
      }
      // A highest of 0xFFFF means every number is taken, so number stays 0.
      if (!number && highest < 0xFFFF) {
        std::string updated = text;
        // Adds a missing final newline so that the new entry starts on its own line.
        if (!updated.empty() && updated.back() != '\n') updated += '\n';
        updated += std::to_string(highest + 1) + " " + toUtf8(name) + "\n";
        if (kv::writeFileAtomically(folder / "messages", updated)) number = highest + 1;
      }
    }
  }
  if (!number) {
    kv::diagnosticf("windows", "cannot register window message %s", toUtf8(name).c_str());
    return 0;
  }
  // Only successes are cached, so a failed name is tried against the file again on the next call.
  cache->names.emplace_back(name, number);
  return number;
}

}  // namespace kv::win32::remote
