/*
 * Tests the error helpers and the emulated last-error and message calls. errorText gives the
 * system text for a code, including the same code wrapped as an HRESULT, and a fallback for
 * unknown codes. errorFromErrno maps POSIX errno values onto system codes. FormatMessageW writes
 * the text with or without its line break, and fails with a defined last-error code. The
 * last-error value is kept per thread.
 */
#include "platform/win32/error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

namespace {

TEST(Error, TextsOfSystemErrors) {
  struct Case {
    DWORD code;
    std::u16string text;
  } cases[] = {
      {ERROR_SUCCESS, u"The operation completed successfully."},
      {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
      {ERROR_ACCESS_DENIED, u"Access is denied."},
      {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
      {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
      {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
      {ERROR_NO_UNICODE_TRANSLATION,
       u"No mapping for the Unicode character exists in the target multi-byte code page."},
      {0x80070005u, u"Access is denied."},  // the same error wrapped as an HRESULT
      {99999, u"Unknown error 99999"},
  };
  // errorText has no trailing "\r\n", unlike FormatMessageW below. A code with no message yields
  // "Unknown error" followed by the decimal number.
  for (const auto& c : cases) EXPECT_TRUE(kv::win32::errorText(c.code) == c.text) << c.code;
}

TEST(Error, MapsErrnoToSystemErrors) {
  struct Case {
    int err;
    DWORD code;
  } cases[] = {
      {0, ERROR_SUCCESS},
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {ENOTDIR, ERROR_PATH_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_ACCESS_DENIED},
      {EEXIST, ERROR_ALREADY_EXISTS},
      {ENOSPC, ERROR_DISK_FULL},
      {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
      {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
      {EINVAL, ERROR_INVALID_PARAMETER},
      {EBADF, ERROR_INVALID_HANDLE},
      {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
      {EIO, ERROR_GEN_FAILURE},
  };
  // The mapping is many-to-one: EACCES and EROFS both become ERROR_ACCESS_DENIED.
  for (const auto& c : cases) EXPECT_EQ(kv::win32::errorFromErrno(c.err), c.code) << c.err;
}

TEST(Error, FormatMessageWritesTheSystemText) {
  char16_t buf[128];
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, ERROR_FILE_NOT_FOUND, 0,
                           buf, 128, nullptr);
  // Without FORMAT_MESSAGE_MAX_WIDTH_MASK the text keeps its "\r\n". The count is 44: the 42
  // characters of the sentence plus those 2, with the terminating null not counted.
  EXPECT_EQ(std::u16string(buf), u"The system cannot find the file specified.\r\n");
  EXPECT_EQ(n, 44u);
  // FORMAT_MESSAGE_MAX_WIDTH_MASK drops the line break, so the count is only the 17 characters of
  // the sentence.
  n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr, ERROR_ACCESS_DENIED, 0, buf,
                     128, nullptr);
  EXPECT_EQ(std::u16string(buf), u"Access is denied.");
  EXPECT_EQ(n, 17u);
}

TEST(Error, FormatMessageFailures) {
  char16_t buf[8];
  struct Case {
    DWORD flags;
    DWORD id;
    DWORD size;
    DWORD error;
  } cases[] = {
      {FORMAT_MESSAGE_FROM_SYSTEM, ERROR_FILE_NOT_FOUND, 8, ERROR_INSUFFICIENT_BUFFER},
      {FORMAT_MESSAGE_FROM_SYSTEM, 99999, 8, ERROR_MR_MID_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_STRING, 0, 8, ERROR_INVALID_PARAMETER},
      {FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, ERROR_FILE_NOT_FOUND, 8, ERROR_INVALID_PARAMETER},
  };
  // Each case fails differently. An 8-character buffer cannot hold the 44-character message; 99999
  // has no message; FROM_STRING comes with a null source; ALLOCATE_BUFFER is refused. Clearing
  // last error first makes the checked code come from this call alone.
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(FormatMessageW(c.flags, nullptr, c.id, 0, buf, c.size, nullptr), 0u);
    EXPECT_EQ(GetLastError(), c.error) << c.flags << " " << c.id;
  }
}

TEST(Error, LastErrorIsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts at 1, so the check fails if the thread's read never happened.
  DWORD seenByOther = 1;
  std::thread other([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_FILE_NOT_FOUND);
  });
  other.join();
  // A new thread starts at ERROR_SUCCESS, and its own SetLastError does not reach the main thread.
  EXPECT_EQ(seenByOther, ERROR_SUCCESS);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
