/*
 * Converts one string in either direction with the same steps. A first system call with no output
 * buffer measures the result, then size + 10 zeroed elements are allocated, then a second call
 * converts, and the result is zero-terminated. Each direction resets only its own result buffer,
 * so the last result of the other direction stays readable. Every failure leaves length_ at 0 and
 * a code in error_.
 */
#include "shared/wide_multi_conv.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

BOOL CWideMultiConv::FromWide(const WCHAR* text, LONG length, UINT codePage) {
  error_.SetCode(0);
  length_ = 0;
  multi_.reset();
  if (!text) text = u"";
  // A negative length means the text is counted up to its terminating zero.
  if (length < 0) length = static_cast<LONG>(std::char_traits<char16_t>::length(text));
  // An empty input skips the system call; it still gets a zeroed buffer and returns TRUE at the
  // size check.
  int size = length == 0 ? 0 : WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (length != 0 && size <= 0) {
    error_.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  length_ = size;
  // The ten spare zeroed elements make index written valid for the terminator.
  multi_.reset(new (std::nothrow) char[static_cast<size_t>(size) + 10]());
  if (!multi_) {
    length_ = 0;
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    return FALSE;
  }
  if (size == 0) return TRUE;
  int written = WideCharToMultiByte(codePage, 0, text, length, multi_.get(), size, nullptr, nullptr);
  // The buffer is kept, but its first element is zeroed, so GetMultiByte gives the empty text.
  if (written <= 0) {
    length_ = 0;
    multi_[0] = 0;
    error_.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  length_ = written;
  multi_[written] = 0;
  return TRUE;
}

BOOL CWideMultiConv::FromMultiByte(const char* bytes, LONG length, UINT codePage) {
  error_.SetCode(0);
  length_ = 0;
  wide_.reset();
  if (!bytes) bytes = "";
  if (length < 0) length = static_cast<LONG>(std::strlen(bytes));
  // This size is counted in WCHARs, not bytes.
  int size = length == 0 ? 0 : MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (length != 0 && size <= 0) {
    error_.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  length_ = size;
  // 2 x size + 20 bytes, as wide characters.
  wide_.reset(new (std::nothrow) WCHAR[static_cast<size_t>(size) + 10]());
  if (!wide_) {
    length_ = 0;
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    return FALSE;
  }
  if (size == 0) return TRUE;
  int written = MultiByteToWideChar(codePage, 0, bytes, length, wide_.get(), size);
  if (written <= 0) {
    length_ = 0;
    // As in FromWide, a failed second call leaves an empty, terminated result.
    wide_[0] = 0;
    error_.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  length_ = written;
  wide_[written] = 0;
  return TRUE;
}
