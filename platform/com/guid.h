// GUIDs in the Windows field layout (16 bytes: a 32-bit, two 16-bit fields and
// eight bytes), their text form "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", and
// the identities of the standard interfaces this layer implements.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/com/hresult.h"
#include "platform/win32/types.h"

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};
static_assert(sizeof(GUID) == 16);

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
using LPGUID = GUID*;
using LPCLSID = CLSID*;
using LPIID = IID*;

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

namespace kv::com {

namespace detail {
template <class Char>
constexpr int hexValue(Char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", with or without braces.
template <class Char>
constexpr std::optional<GUID> parseGuidText(std::basic_string_view<Char> text) {
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  std::size_t pos = 0;
  auto hex = [&](int digits, unsigned long long& out) {
    out = 0;
    for (int i = 0; i < digits; ++i, ++pos) {
      int v = hexValue(text[pos]);
      if (v < 0) return false;
      out = out * 16 + static_cast<unsigned>(v);
    }
    return true;
  };
  auto dash = [&] { return text[pos++] == '-'; };
  GUID g{};
  unsigned long long v = 0;
  if (!hex(8, v)) return std::nullopt;
  g.Data1 = static_cast<DWORD>(v);
  if (!dash() || !hex(4, v)) return std::nullopt;
  g.Data2 = static_cast<WORD>(v);
  if (!dash() || !hex(4, v)) return std::nullopt;
  g.Data3 = static_cast<WORD>(v);
  if (!dash()) return std::nullopt;
  for (int i = 0; i < 8; ++i) {
    if (i == 2 && !dash()) return std::nullopt;
    if (!hex(2, v)) return std::nullopt;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  return g;
}
}  // namespace detail

// A GUID literal checked at compile time: guid("{3C2059B8-94E6-43B2-8E9F-3DF8A08AA4BB}").
consteval GUID guid(std::string_view text) {
  auto g = detail::parseGuidText(text);
  if (!g) throw "malformed GUID literal";
  return *g;
}

// The same at run time, for text read from outside (registry, command line).
std::optional<GUID> parseGuid(std::u16string_view text);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex as Windows writes it.
std::u16string guidToString(REFGUID g);
std::string guidToUtf8(REFGUID g);

}  // namespace kv::com

template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& g) const noexcept;
};

inline BOOL IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline BOOL IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline BOOL IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

// Writes the braced text with its terminator; returns the characters written
// including the terminator, or 0 when `size` is below 39.
int StringFromGUID2(REFGUID g, LPOLESTR buffer, int size);
// The braced text in memory from CoTaskMemAlloc (the caller frees it).
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);
// Parses the braced text only; E_INVALIDARG otherwise.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid);
// Parses the braced text; any other text is looked up as a ProgID, as Windows
// does (CO_E_CLASSSTRING when it is neither). Declared here, defined with the
// ProgID functions.
HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid);

inline constexpr GUID GUID_NULL{};
inline constexpr IID IID_NULL{};
inline constexpr CLSID CLSID_NULL{};

inline constexpr IID IID_IUnknown = kv::com::guid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = kv::com::guid("{00000001-0000-0000-C000-000000000046}");
inline constexpr IID IID_IDispatch = kv::com::guid("{00020400-0000-0000-C000-000000000046}");
inline constexpr IID IID_IConnectionPointContainer = kv::com::guid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnectionPoints = kv::com::guid("{B196B285-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPoint = kv::com::guid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IEnumConnections = kv::com::guid("{B196B287-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IGlobalInterfaceTable = kv::com::guid("{00000146-0000-0000-C000-000000000046}");
inline constexpr CLSID CLSID_StdGlobalInterfaceTable = kv::com::guid("{00000323-0000-0000-C000-000000000046}");
