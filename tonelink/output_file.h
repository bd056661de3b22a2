// An output file that appears under its name only when it is complete: the
// bytes go to a temporary file beside the target, which commit() renames over
// the target. A file never committed is removed, so a failed conversion leaves
// neither a partial file nor a damaged older one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tonelink {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Creates the temporary file for `target` (a host path).
  bool open(const std::string& target);
  bool write(const void* data, std::size_t size);
  bool put(std::uint8_t byte) {
    buffer_.push_back(byte);
    return buffer_.size() < kBufferSize || flush();
  }
  // Writes what is buffered, closes and renames; false leaves nothing behind.
  bool commit();

 private:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  bool flush();
  void discard();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  bool failed_ = false;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace tonelink
