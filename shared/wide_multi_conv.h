// CWideMultiConv: one string converted between UTF-16 and a multibyte code
// page (950 Big5, 936 GBK, 65001 UTF-8) by the platform's conversions. The
// result and its length stay in the object; a failed conversion keeps the
// system error number as the code and leaves an empty result.
#pragma once

#include <memory>

#include "platform/win32/types.h"
#include "shared/error_code.h"

class CWideMultiConv {
 public:
  CWideMultiConv() = default;
  // length -1: up to the terminating zero.
  CWideMultiConv(const WCHAR* text, LONG length, UINT codePage) { FromWide(text, length, codePage); }
  CWideMultiConv(const char* bytes, LONG length, UINT codePage) { FromMultiByte(bytes, length, codePage); }
  virtual ~CWideMultiConv() = default;
  CWideMultiConv(const CWideMultiConv&) = delete;
  CWideMultiConv& operator=(const CWideMultiConv&) = delete;

  // To the code page; GetMultiByte() then holds the bytes, zero-terminated.
  virtual BOOL FromWide(const WCHAR* text, LONG length, UINT codePage);
  // From the code page; GetWide() then holds the text, zero-terminated.
  virtual BOOL FromMultiByte(const char* bytes, LONG length, UINT codePage);

  // The last result (never null) and its length in bytes or characters.
  const char* GetMultiByte() const { return multi_ ? multi_.get() : ""; }
  const WCHAR* GetWide() const { return wide_ ? wide_.get() : u""; }
  LONG GetLength() const { return length_; }
  LONG GetCode() const { return error_.GetCode(); }
  CErrorCode& Error() { return error_; }

 protected:
  CErrorCode error_;
  LONG length_ = 0;
  std::unique_ptr<char[]> multi_;
  std::unique_ptr<WCHAR[]> wide_;
};
