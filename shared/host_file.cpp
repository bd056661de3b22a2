#include "shared/host_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/paths.h"

namespace kv::shared {

namespace {

constexpr std::size_t kBufferSize = 1 << 16;

std::string tempSuffix() {
  static std::atomic<unsigned> counter{0};
  static thread_local std::mt19937 random{std::random_device{}()};
  char text[48];
  std::snprintf(text, sizeof text, ".%d.%u.%08x.kvtmp", static_cast<int>(getpid()), counter++,
                static_cast<unsigned>(random()));
  return text;
}

}  // namespace

std::filesystem::path toHostPath(std::u16string_view path) { return kv::win32::hostPath(path); }

ReadStatus readHostFile(const std::filesystem::path& path, std::vector<BYTE>& bytes, std::size_t limit,
                        bool refuseLarger) {
  bytes.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return ReadStatus::CannotOpen;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    ::close(fd);
    return ReadStatus::CannotOpen;
  }
  auto readSome = [fd](BYTE* into, std::size_t size) {
    ssize_t n;
    do {
      n = ::read(fd, into, size);
    } while (n < 0 && errno == EINTR);
    return n;
  };
  auto finish = [&](ReadStatus status) {
    ::close(fd);
    if (status != ReadStatus::Ok) bytes.clear();
    return status;
  };
  // The size is a hint only (files of /proc say 0): read to the end of the
  // file or to the limit.
  std::size_t hint = static_cast<std::size_t>(info.st_size);
  if (hint > limit) {
    if (refuseLarger) return finish(ReadStatus::TooLarge);
    hint = limit;
  }
  std::size_t done = 0;
  try {
    bytes.resize(hint);
    while (done < bytes.size()) {
      ssize_t n = readSome(bytes.data() + done, bytes.size() - done);
      if (n < 0) return finish(ReadStatus::ReadError);
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    if (done == hint) {
      // The file may go on past its stated size; probe without growing the
      // buffer for a file whose size was right.
      BYTE probe[4096];
      for (;;) {
        std::size_t want = done < limit ? std::min(sizeof probe, limit - done) : 1;
        ssize_t n = readSome(probe, want);
        if (n < 0) return finish(ReadStatus::ReadError);
        if (n == 0) break;
        if (done >= limit) {
          if (refuseLarger) return finish(ReadStatus::TooLarge);
          break;
        }
        bytes.insert(bytes.end(), probe, probe + n);
        done += static_cast<std::size_t>(n);
      }
    }
  } catch (const std::exception&) {
    return finish(ReadStatus::TooLarge);
  }
  return finish(ReadStatus::Ok);
}

bool parentFolderExists(const std::filesystem::path& path) {
  auto parent = path.parent_path();
  if (parent.empty()) return true;
  std::error_code ec;
  return std::filesystem::is_directory(parent, ec);
}

AtomicFile::~AtomicFile() { abort(); }

bool AtomicFile::open(const std::filesystem::path& target) {
  abort();
  failed_ = false;
  errno_ = 0;
  target_ = target;
  for (int attempt = 0; attempt < 8; ++attempt) {
    temp_ = target;
    temp_ += tempSuffix();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) break;
    if (errno != EEXIST) break;
  }
  if (fd_ < 0) {
    errno_ = errno;
    failed_ = true;
    return false;
  }
  // Keep the mode of a file being replaced.
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ::fchmod(fd_, info.st_mode & 07777);
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (fd_ < 0 || failed_) return false;
  const BYTE* p = static_cast<const BYTE*>(data);
  while (size > 0) {
    std::size_t room = kBufferSize - buffer_.size();
    std::size_t take = size < room ? size : room;
    buffer_.insert(buffer_.end(), p, p + take);
    p += take;
    size -= take;
    if (buffer_.size() == kBufferSize && !flush()) return false;
  }
  return true;
}

bool AtomicFile::flush() {
  std::size_t done = 0;
  while (done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      errno_ = n < 0 ? errno : EIO;
      failed_ = true;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return false;
  bool ok = !failed_ && flush();
  if (ok && ::fsync(fd_) != 0) {
    errno_ = errno;
    ok = false;
  }
  if (::close(fd_) != 0 && ok) {
    errno_ = errno;
    ok = false;
  }
  fd_ = -1;
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) {
    errno_ = errno;
    ok = false;
  }
  if (!ok) {
    failed_ = true;
    ::unlink(temp_.c_str());
  }
  return ok;
}

void AtomicFile::abort() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(temp_.c_str());
  buffer_.clear();
}

}  // namespace kv::shared
