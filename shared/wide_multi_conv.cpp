#include "shared/wide_multi_conv.h"

#include <cstring>
#include <new>
#include <string>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

BOOL CWideMultiConv::FromWide(const WCHAR* text, LONG length, UINT codePage) {
  m_error.m_code = 0;
  m_length = 0;
  m_multi.reset();
  if (!text) text = u"";
  if (length < 0) length = static_cast<LONG>(std::char_traits<char16_t>::length(text));
  int size = length == 0 ? 0 : WideCharToMultiByte(codePage, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (length != 0 && size <= 0) {
    m_error.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  m_length = size;
  m_multi.reset(new (std::nothrow) char[static_cast<size_t>(size) + 10]());
  if (!m_multi) {
    m_length = 0;
    m_error.Fail(KV_ERR_OUT_OF_MEMORY);
    return FALSE;
  }
  if (size == 0) return TRUE;
  int written = WideCharToMultiByte(codePage, 0, text, length, m_multi.get(), size, nullptr, nullptr);
  if (written <= 0) {
    m_length = 0;
    m_multi[0] = 0;
    m_error.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  m_length = written;
  m_multi[written] = 0;
  return TRUE;
}

BOOL CWideMultiConv::FromMultiByte(const char* bytes, LONG length, UINT codePage) {
  m_error.m_code = 0;
  m_length = 0;
  m_wide.reset();
  if (!bytes) bytes = "";
  if (length < 0) length = static_cast<LONG>(std::strlen(bytes));
  int size = length == 0 ? 0 : MultiByteToWideChar(codePage, 0, bytes, length, nullptr, 0);
  if (length != 0 && size <= 0) {
    m_error.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  m_length = size;
  // 2 x size + 20 bytes, as wide characters.
  m_wide.reset(new (std::nothrow) WCHAR[static_cast<size_t>(size) + 10]());
  if (!m_wide) {
    m_length = 0;
    m_error.Fail(KV_ERR_OUT_OF_MEMORY);
    return FALSE;
  }
  if (size == 0) return TRUE;
  int written = MultiByteToWideChar(codePage, 0, bytes, length, m_wide.get(), size);
  if (written <= 0) {
    m_length = 0;
    m_wide[0] = 0;
    m_error.Fail(static_cast<LONG>(GetLastError()));
    return FALSE;
  }
  m_length = written;
  m_wide[written] = 0;
  return TRUE;
}
