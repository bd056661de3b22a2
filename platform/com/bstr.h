// BSTR: a UTF-16 string that carries its byte length in the 4 bytes before
// its first character and a terminator after its last. A null BSTR reads as
// the empty text everywhere. Bstr owns one.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "platform/com/guid.h"
#include "platform/win32/types.h"

using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

// Null for a null `text` (SysAllocString) or on exhausted memory.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters from `text`; a null `text` gives that many zero
// characters.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `length` bytes (the string may hold an odd number of bytes).
BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length);
// Replaces *bstr with a copy of `text` (which may point into *bstr).
INT SysReAllocString(BSTR* bstr, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* bstr, const OLECHAR* text, UINT length);
void SysFreeString(BSTR bstr);
UINT SysStringLen(BSTR bstr);
UINT SysStringByteLen(BSTR bstr);

namespace kv::com {

// The text of a BSTR (empty for null).
inline std::u16string_view bstrView(BSTR b) { return {b ? b : u"", SysStringLen(b)}; }

// An owned BSTR.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(std::u16string_view text) : b_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  explicit Bstr(const char16_t* text) : Bstr(std::u16string_view(text ? text : u"")) {}
  Bstr(const Bstr& other)
      : b_(other.b_ ? SysAllocStringByteLen(reinterpret_cast<LPCSTR>(other.b_), SysStringByteLen(other.b_)) : nullptr) {
  }
  Bstr(Bstr&& other) noexcept : b_(std::exchange(other.b_, nullptr)) {}
  ~Bstr() { SysFreeString(b_); }
  Bstr& operator=(Bstr other) noexcept {
    std::swap(b_, other.b_);
    return *this;
  }

  static Bstr attach(BSTR b) {
    Bstr r;
    r.b_ = b;
    return r;
  }
  [[nodiscard]] BSTR detach() { return std::exchange(b_, nullptr); }
  // A new copy for an [out] parameter; the caller of the method frees it.
  BSTR copy() const { return SysAllocStringLen(b_ ? b_ : u"", length()); }

  BSTR get() const { return b_; }
  // For out parameters: frees what is held and returns the slot to fill.
  BSTR* put() {
    SysFreeString(std::exchange(b_, nullptr));
    return &b_;
  }
  UINT length() const { return SysStringLen(b_); }
  bool empty() const { return length() == 0; }
  std::u16string_view view() const { return bstrView(b_); }
  std::u16string str() const { return std::u16string(view()); }

 private:
  BSTR b_ = nullptr;
};

}  // namespace kv::com
