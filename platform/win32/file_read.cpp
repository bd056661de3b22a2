/*
 * Reads a whole regular file into memory under a byte cap, and decodes text by its byte-order
 * mark. readWholeFile sizes its buffer from fstat but keeps reading past that size, up to one byte
 * over the cap, so a file that grows meanwhile is still caught. readTextFile derives a byte cap
 * from its character cap, reads, decodes through decodeByMark and checks the character count
 * again. Failures come back as ReadError values with a code and a reason, not only through the
 * last error.
 */
#include "platform/win32/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/base/unique_fd.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"

namespace kv::win32 {
namespace {

ReadError failure(DWORD code, std::string reason) { return ReadError{code, std::move(reason)}; }

ReadError fromErrno(int err, const std::filesystem::path& path) {
  return failure(fileErrorFromErrno(err, path), std::strerror(err));
}

std::u16string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The test i + 1 < size drops an odd last byte; each pair is assembled according to the byte
  // order asked for.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
    const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
    text.push_back(static_cast<char16_t>(lo | (hi << 8)));
  }
  return text;
}

}  // namespace

ReadError readWholeFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes) {
  bytes.clear();
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  int raw;
  do {
    // The open is retried when a signal interrupts it.
    raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (raw < 0 && errno == EINTR);
  if (raw < 0) return fromErrno(errno, path);
  UniqueFd fd(raw);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return fromErrno(errno, path);
  if (S_ISDIR(st.st_mode)) return failure(ERROR_ACCESS_DENIED, "is a folder");
  if (!S_ISREG(st.st_mode)) return failure(ERROR_ACCESS_DENIED, "is not a regular file");
  const auto tooLarge = [&] {
    return failure(ERROR_FILE_TOO_LARGE, "is larger than " + std::to_string(maxBytes) + " bytes");
  };
  // A file already larger than the cap is refused before anything is read.
  if (static_cast<unsigned long long>(st.st_size) > maxBytes) return tooLarge();
  // The file may grow while it is read: read one byte more than allowed to
  // see that, never more.
  const std::size_t room = maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1;
  // For a 10-byte file with a cap of 100, room is 101 and want is 11: a read of 10 bytes is short
  // of want, so the read is complete. If the file grew to 30 bytes, the buffer would grow to 22,
  // then 44.
  std::size_t want = static_cast<std::size_t>(st.st_size) < room ? static_cast<std::size_t>(st.st_size) + 1 : room;
  for (;;) {
    const std::size_t have = bytes.size();
    bytes.resize(want);
    const long long n = readFull(fd.get(), bytes.data() + have, want - have);
    if (n < 0) {
      const int err = errno;
      bytes.clear();
      return failure(ERROR_READ_FAULT, std::strerror(err));
    }
    bytes.resize(have + static_cast<std::size_t>(n));
    if (bytes.size() > maxBytes) {
      bytes.clear();
      return tooLarge();
    }
    if (bytes.size() < want) return {};
    // Doubles want without overflow (want * 2 only when it stays below room) and never beyond
    // room.
    want = want < room - want ? want * 2 : room;
  }
}

std::u16string decodeByMark(std::string_view bytes, UINT fallbackCodePage, TextEncoding* found) {
  TextEncoding encoding = TextEncoding::CodePage;
  std::u16string text;
  if (bytes.starts_with("\xFF\xFE")) {
    encoding = TextEncoding::Utf16Le;
    text = decodeUtf16(bytes.substr(2), false);
  } else if (bytes.starts_with("\xFE\xFF")) {
    encoding = TextEncoding::Utf16Be;
    text = decodeUtf16(bytes.substr(2), true);
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    encoding = TextEncoding::Utf8;
    text = fromUtf8(bytes.substr(3));
  } else {
    text = toWide(bytes, fallbackCodePage);
  }
  if (found) *found = encoding;
  return text;
}

ReadError readTextFile(const std::filesystem::path& path, UINT fallbackCodePage, std::u16string& text,
                       std::size_t maxChars, TextEncoding* found) {
  text.clear();
  // No encoding takes more than four bytes for one UTF-16 unit (UTF-8 takes
  // at most three), plus a mark.
  const std::size_t maxBytes = maxChars > (SIZE_MAX - 4) / 4 ? SIZE_MAX : maxChars * 4 + 4;
  std::string bytes;
  if (ReadError error = readWholeFile(path, bytes, maxBytes)) return error;
  text = decodeByMark(bytes, fallbackCodePage, found);
  if (text.size() > maxChars) {
    text.clear();
    return failure(ERROR_FILE_TOO_LARGE, "holds more than " + std::to_string(maxChars) + " characters");
  }
  return {};
}

}  // namespace kv::win32
