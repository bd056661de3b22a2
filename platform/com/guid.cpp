/*
 * Text output, hashing and the Windows string calls for GUIDs. guidToUtf8 does the formatting;
 * guidToString widens its ASCII result, and StringFromGUID2, StringFromCLSID and StringFromIID all
 * go through that. IIDFromString accepts only the 38-character braced form and uses the shared
 * parser.
 */
#include "platform/com/guid.h"

#include <cstdio>
#include <cstring>

#include "platform/com/task_mem.h"

namespace kv::com {

std::optional<GUID> parseGuid(std::u16string_view text) { return detail::parseGuidText(text); }

std::string guidToUtf8(REFGUID g) {
  // The braced text is 38 characters, so 39 with the terminator fits.
  char buf[40];
  std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", static_cast<unsigned>(g.Data1),
                g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6],
                g.Data4[7]);
  return buf;
}

std::u16string guidToString(REFGUID g) {
  std::string ascii = guidToUtf8(g);
  // Each character is ASCII (hex digits, dashes, braces), so widening one by one is exact.
  return std::u16string(ascii.begin(), ascii.end());
}

}  // namespace kv::com

std::size_t std::hash<GUID>::operator()(const GUID& g) const noexcept {
  std::uint64_t halves[2];
  std::memcpy(halves, &g, sizeof halves);
  // Without the multiply, a GUID whose two 8-byte halves are equal would hash to 0.
  return std::hash<std::uint64_t>{}(halves[0] * 0x9E3779B97F4A7C15ull ^ halves[1]);
}

int StringFromGUID2(REFGUID g, LPOLESTR buffer, int size) {
  // 39 is the 38 characters plus the terminator.
  if (!buffer || size < 39) return 0;
  std::u16string text = kv::com::guidToString(g);
  std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(char16_t));
  return static_cast<int>(text.size() + 1);
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  if (!iid) return E_INVALIDARG;
  // A null string gives IID_NULL with success, not an error.
  if (!text) {
    *iid = IID_NULL;
    return S_OK;
  }
  std::u16string_view view(text);
  // The length check rejects the unbraced 36-character form that the parser would accept.
  if (view.size() != 38) return E_INVALIDARG;
  auto parsed = kv::com::parseGuid(view);
  if (!parsed) return E_INVALIDARG;
  *iid = *parsed;
  return S_OK;
}
