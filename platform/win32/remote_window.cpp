// The files of the cross-process window registry: window number blocks,
// registered message names, and each process's published window list.
// The request socket is in remote_window_ipc.cpp.
#include "platform/win32/remote_window.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/remote_window_ipc.h"

namespace kv::win32::remote {
namespace fs = std::filesystem;
namespace {

constexpr DWORD kFirstNumber = 0x10000;
constexpr DWORD kLastNumber = 0x7FFFFFFF;
constexpr DWORD kBlockSize = 256;
constexpr std::uint32_t kListMagic = 0x4C57564B;  // "KVWL"
constexpr size_t kMaxListBytes = 16u << 20;
constexpr size_t kMaxText = 32768;  // UTF-16 units of a class, title or property name

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) close(fd_);
  }
  Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
  Fd& operator=(Fd&& o) noexcept {
    std::swap(fd_, o.fd_);
    return *this;
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

fs::path windowsFolder() {
  auto folder = objectsFolder() / "windows";
  std::error_code ec;
  fs::create_directories(folder, ec);
  return folder;
}

// An exclusive flock on a lock file beside a data file, for one update.
Fd lockFile(const fs::path& path) {
  Fd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
  if (fd && flock(fd.get(), LOCK_EX) != 0) return Fd();
  return fd;
}

bool readFile(const fs::path& path, std::string& bytes, size_t limit) {
  Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return false;
  bytes.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (bytes.size() + static_cast<size_t>(n) > limit) return false;
    bytes.append(buffer, static_cast<size_t>(n));
  }
}

bool writeFileAtomically(const fs::path& path, const std::string& bytes) {
  auto temp = path;
  temp += ".tmp" + std::to_string(getpid());
  Fd fd(open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      unlink(temp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

void putText(std::string& out, std::u16string_view text) {
  text = text.substr(0, kMaxText);
  putU32(out, static_cast<std::uint32_t>(text.size()));
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
}

bool getText(ByteReader& in, std::u16string& text) {
  std::uint32_t n = 0;
  if (!in.u32(n) || n > kMaxText || in.left() < size_t{n} * 2) return false;
  text.resize(n);
  for (auto& c : text) {
    std::uint8_t lo = 0, hi = 0;
    in.u8(lo);
    in.u8(hi);
    c = static_cast<char16_t>(lo | (hi << 8));
  }
  return true;
}

std::string encodeList(const std::vector<PublishedWindow>& windows) {
  std::string out;
  putU32(out, kListMagic);
  putU32(out, 1);  // version
  putU32(out, static_cast<std::uint32_t>(windows.size()));
  for (auto& w : windows) {
    putU32(out, w.number);
    putU32(out, w.processId);
    putU32(out, w.threadId);
    putU32(out, (w.visible ? 1u : 0u) | (w.iconic ? 2u : 0u));
    putText(out, w.className);
    putText(out, w.title);
    putU32(out, static_cast<std::uint32_t>(w.props.size()));
    for (auto& [name, value] : w.props) {
      putText(out, name);
      putU64(out, value);
    }
  }
  return out;
}

bool decodeList(const std::string& bytes, DWORD pid, std::vector<PublishedWindow>& windows) {
  ByteReader in(bytes);
  std::uint32_t magic = 0, version = 0, count = 0;
  if (!in.u32(magic) || magic != kListMagic || !in.u32(version) || version != 1 || !in.u32(count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    PublishedWindow w;
    std::uint32_t flags = 0, props = 0;
    if (!in.u32(w.number) || !in.u32(w.processId) || !in.u32(w.threadId) || !in.u32(flags) ||
        !getText(in, w.className) || !getText(in, w.title) || !in.u32(props) || w.processId != pid)
      return false;
    w.visible = flags & 1;
    w.iconic = flags & 2;
    for (std::uint32_t p = 0; p < props; ++p) {
      std::u16string name;
      std::uint64_t value = 0;
      if (!getText(in, name) || !in.u64(value)) return false;
      w.props.emplace_back(std::move(name), value);
    }
    windows.push_back(std::move(w));
  }
  return true;
}

// This process's lock file, held for the life of the process once it
// publishes a window.
struct Publisher {
  std::mutex lock;
  Fd held;
};

Publisher& publisher() {
  static Publisher* p = new Publisher;  // used by thread-exit code after static destruction
  return *p;
}

// Takes <pid>.lock for this process; retried when a reader removed a stale
// file of an earlier process with our pid between our open and our lock.
bool holdOwnLock(Publisher& p, const fs::path& folder) {
  if (p.held) return true;
  auto path = folder / (std::to_string(getpid()) + ".lock");
  for (int attempt = 0; attempt < 5; ++attempt) {
    Fd fd = lockFile(path);
    if (!fd) return false;
    struct stat opened {}, named {};
    if (fstat(fd.get(), &opened) == 0 && stat(path.c_str(), &named) == 0 && opened.st_ino == named.st_ino &&
        opened.st_dev == named.st_dev) {
      p.held = std::move(fd);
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
  Fd fd(open(lockPath.c_str(), O_RDWR | O_CLOEXEC));
  if (!fd) return false;
  if (flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
    // Nobody holds it: its owner is gone.
    unlink(listPath.c_str());
    unlink(lockPath.c_str());
    return false;
  }
  std::string bytes;
  if (!readFile(listPath, bytes, kMaxListBytes)) return false;
  std::vector<PublishedWindow> list;
  if (!decodeList(bytes, pid, list)) return false;
  windows.insert(windows.end(), list.begin(), list.end());
  return true;
}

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
  Fd lock = lockFile(folder / "next-handle.lock");
  if (!lock) return 0;
  std::string text;
  DWORD first = kFirstNumber;
  if (readFile(folder / "next-handle", text, 64)) {
    unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
    if (value >= kFirstNumber && value <= kLastNumber - kBlockSize) first = static_cast<DWORD>(value);
  }
  DWORD after = first + kBlockSize;
  if (after > kLastNumber - kBlockSize) after = kFirstNumber;
  if (!writeFileAtomically(folder / "next-handle", std::to_string(after) + "\n")) return 0;
  return first;
}

}  // namespace

DWORD allocateWindowNumber() {
  auto& b = numbers();
  std::lock_guard g(b.lock);
  if (b.next == b.end) {
    DWORD first = reserveBlock();
    if (first == 0) {
      // Without the counter file numbers are only unique in this process.
      if (b.fallback == 0) {
        std::fprintf(stderr, "kvplatform: window numbers: cannot use %s; numbering locally\n",
                     windowsFolder().c_str());
        b.fallback = kFirstNumber + (static_cast<DWORD>(getpid()) % 0x7000) * 0x10000;
      }
      first = b.fallback;
      b.fallback = b.fallback + kBlockSize > kLastNumber ? kFirstNumber : b.fallback + kBlockSize;
    }
    b.next = first;
    b.end = first + kBlockSize;
  }
  return b.next++;
}

void publishWindows() {
  auto& p = publisher();
  std::lock_guard g(p.lock);
  auto folder = windowsFolder();
  if (!holdOwnLock(p, folder)) {
    std::fprintf(stderr, "kvplatform: cannot publish windows in %s\n", folder.c_str());
    return;
  }
  startServer();
  auto list = localTopLevelWindows();
  writeFileAtomically(folder / (std::to_string(getpid()) + ".list"), encodeList(list));
}

std::vector<PublishedWindow> otherProcessWindows() {
  std::vector<PublishedWindow> windows;
  auto folder = objectsFolder() / "windows";
  std::error_code ec;
  const auto self = static_cast<DWORD>(getpid());
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    auto name = it->path().filename().string();
    if (!name.ends_with(".lock") || name.size() < 6) continue;
    char* end = nullptr;
    unsigned long pid = std::strtoul(name.c_str(), &end, 10);
    if (end != name.c_str() + name.size() - 5 || pid == 0 || pid == self) continue;
    readProcessList(folder, static_cast<DWORD>(pid), windows);
  }
  return windows;
}

bool findWindow(DWORD number, PublishedWindow& window) {
  if (number == 0) return false;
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
  std::lock_guard g(cache->lock);
  for (auto& [known, number] : cache->names)
    if (equalsIgnoringCase(known, name)) return number;

  // The file holds one "<number> <UTF-8 name>" per line.
  auto folder = windowsFolder();
  UINT number = 0;
  if (name.find_first_of(u"\r\n") == std::u16string_view::npos) {
    if (Fd held = lockFile(folder / "messages.lock")) {
      std::string text;
      readFile(folder / "messages", text, kMaxListBytes);
      UINT highest = 0xBFFF;
      size_t pos = 0;
      while (pos < text.size() && !number) {
        size_t eol = text.find('\n', pos);
        if (eol == std::string::npos) eol = text.size();
        std::string line = text.substr(pos, eol - pos);
        pos = eol + 1;
        size_t space = line.find(' ');
        if (space == std::string::npos) continue;
        unsigned long value = std::strtoul(line.c_str(), nullptr, 10);
        if (value < 0xC000 || value > 0xFFFF) continue;
        highest = std::max(highest, static_cast<UINT>(value));
        if (equalsIgnoringCase(fromUtf8(line.substr(space + 1)), name)) number = static_cast<UINT>(value);
      }
      if (!number && highest < 0xFFFF) {
        std::string updated = text;
        if (!updated.empty() && updated.back() != '\n') updated += '\n';
        updated += std::to_string(highest + 1) + " " + toUtf8(name) + "\n";
        if (writeFileAtomically(folder / "messages", updated)) number = highest + 1;
      }
    }
  }
  if (!number) {
    std::fprintf(stderr, "kvplatform: cannot register window message %s\n", toUtf8(name).c_str());
    return 0;
  }
  cache->names.emplace_back(name, number);
  return number;
}

}  // namespace kv::win32::remote
