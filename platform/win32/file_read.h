// Reading whole files of outside data, and text files told by their
// byte-order mark. Only regular files are read (a folder, a device such as
// /dev/zero or a FIFO is refused, also behind a link), and never more than
// the caller's limit, so a reader cannot be made to grow without end.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/types.h"

namespace kv::win32 {

// The longest text the suite handles, in UTF-16 units.
constexpr std::size_t kMaxTextChars = 1048500;

// Why a read failed: a Win32 error code for callers that report those, and
// a short reason for people ("is a folder", "is larger than 4096 bytes").
struct ReadError {
  DWORD code = ERROR_SUCCESS;
  std::string reason;
  explicit operator bool() const { return code != ERROR_SUCCESS; }
};

// Reads the whole regular file at the host path `path`, at most `maxBytes`.
// Errors: ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED
// (also for a folder or anything else that is not a regular file),
// ERROR_FILE_TOO_LARGE, ERROR_READ_FAULT.
ReadError readWholeFile(const std::filesystem::path& path, std::string& bytes, std::size_t maxBytes);

enum class TextEncoding { Utf16Le, Utf16Be, Utf8, CodePage };

// Decodes bytes by their mark: FF FE is UTF-16LE, FE FF UTF-16BE, EF BB BF
// UTF-8 (the mark is not part of the text); unmarked bytes are read in
// `fallbackCodePage` (CP_BIG5, CP_UTF8, ...). An odd last byte of UTF-16 is
// dropped; ill-formed sequences become U+FFFD.
std::u16string decodeByMark(std::string_view bytes, UINT fallbackCodePage, TextEncoding* found = nullptr);

// readWholeFile + decodeByMark, refusing a text longer than `maxChars`
// (ERROR_FILE_TOO_LARGE).
ReadError readTextFile(const std::filesystem::path& path, UINT fallbackCodePage, std::u16string& text,
                       std::size_t maxChars = kMaxTextChars, TextEncoding* found = nullptr);

}  // namespace kv::win32
