#include "tonelink/output_file.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

namespace tonelink {
namespace {

std::atomic<unsigned> tempCounter{0};

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() { discard(); }

bool OutputFile::open(const std::string& target) {
  discard();
  target_ = target;
  // Mode 0666 lets the umask decide, as for any newly created file. The
  // temporary name is short (a target name near the length limit must still
  // work) and carries pid and a counter so that concurrent conversions never
  // share one.
  const auto folder = std::filesystem::path(target).parent_path();
  for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
    const auto name = ".tonelink-" + std::to_string(::getpid()) + "-" + std::to_string(tempCounter++);
    temp_ = (folder / name).string();
    fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EEXIST) break;
  }
  if (fd_ < 0) {
    temp_.clear();
    return false;
  }
  failed_ = false;
  buffer_.clear();
  buffer_.reserve(kBufferSize);
  return true;
}

bool OutputFile::write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  return buffer_.size() < kBufferSize || flush();
}

bool OutputFile::flush() {
  if (fd_ < 0 || failed_) return false;
  if (!writeAll(fd_, buffer_.data(), buffer_.size())) failed_ = true;
  buffer_.clear();
  return !failed_;
}

bool OutputFile::commit() {
  if (fd_ < 0) return false;
  bool ok = flush();
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  if (ok && std::rename(temp_.c_str(), target_.c_str()) != 0) ok = false;
  if (ok) {
    temp_.clear();
    return true;
  }
  discard();
  return false;
}

void OutputFile::discard() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
  buffer_.clear();
}

}  // namespace tonelink
