/*
 * Implements the Win32 code-page calls over two kinds of target: UTF-8, handled by the utf8
 * helpers, and double-byte tables from dbcs_table. target() gets the right one after resolve()
 * turns the CP_ACP, CP_OEMCP and CP_THREAD_ACP placeholders into 950. Each call checks its
 * arguments and flags, runs the decoder or encoder into the caller's buffer, or only counts when
 * the size is 0, and ends in finish(). finish() turns the count into a size answer, a success or a
 * failure. toWide and toMultiByte run the same conversions on strings, always substituting and
 * never failing on bad input.
 */
#include "platform/win32/codepage.h"

#include <climits>
#include <cstring>

#include "platform/win32/dbcs_table.h"
#include "platform/win32/error.h"
#include "platform/win32/utf8.h"

using kv::win32::detail::DbcsTable;

namespace {

constexpr UINT kAnsiCodePage = CP_BIG5;

UINT resolve(UINT codePage) {
  switch (codePage) {
    case CP_ACP:
    case CP_OEMCP:
    case CP_THREAD_ACP:
      return kAnsiCodePage;
    default:
      return codePage;
  }
}

// The code page the calls can convert: UTF-8, or a double-byte table.
struct Target {
  bool utf8 = false;
  const DbcsTable* table = nullptr;
  // A code page that is neither UTF-8 nor a table ICU could build is invalid, and every call
  // checks this first.
  bool valid() const { return utf8 || table; }
};

Target target(UINT codePage) {
  codePage = resolve(codePage);
  if (codePage == CP_UTF8) return {true, nullptr};
  return {false, kv::win32::detail::dbcsTable(codePage)};
}

int fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// The common tail of both calls: size query, short buffer or success.
int finish(std::size_t needed, int capacity) {
  // A capacity of 0 is the size query, and needed comes back without anything being written. With
  // a capacity of 5 and 7 units needed, the call fails with ERROR_INSUFFICIENT_BUFFER.
  if (needed > static_cast<std::size_t>(INT_MAX)) return fail(ERROR_INVALID_PARAMETER);
  if (capacity != 0 && needed > static_cast<std::size_t>(capacity)) return fail(ERROR_INSUFFICIENT_BUFFER);
  return static_cast<int>(needed);
}

std::size_t wideLength(LPCWSTR s) {
  std::size_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  Target t = target(codePage);
  // The source and the destination may not be the same buffer.
  if (!t.valid() || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst)))
    return fail(ERROR_INVALID_PARAMETER);
  DWORD allowed =
      t.utf8 ? MB_ERR_INVALID_CHARS : MB_PRECOMPOSED | MB_COMPOSITE | MB_USEGLYPHCHARS | MB_ERR_INVALID_CHARS;
  // UTF-8 takes only MB_ERR_INVALID_CHARS. The table code pages take the four MB flags, but never
  // MB_PRECOMPOSED and MB_COMPOSITE together.
  if ((flags & ~allowed) || ((flags & MB_PRECOMPOSED) && (flags & MB_COMPOSITE))) return fail(ERROR_INVALID_FLAGS);

  // With -1 the terminator is counted, so it is converted too and included in the length returned.
  std::size_t size = srcLen == -1 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcLen);
  auto bytes = reinterpret_cast<const unsigned char*>(src);
  bool strict = flags & MB_ERR_INVALID_CHARS;
  std::size_t capacity = static_cast<std::size_t>(dstLen);
  std::size_t units;
  bool invalid;
  if (t.utf8) {
    auto r = kv::win32::detail::decodeUtf8(bytes, size, dst, capacity, strict);
    units = r.size;
    invalid = r.invalid;
  } else {
    auto r = kv::win32::detail::decodeDbcs(*t.table, bytes, size, dst, capacity, strict);
    units = r.units;
    invalid = r.invalid;
  }
  // In strict mode the decoder stops at the first invalid sequence, and the call returns 0 instead
  // of a length.
  if (strict && invalid) return fail(ERROR_NO_UNICODE_TRANSLATION);
  return finish(units, dstLen);
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefaultChar) {
  Target t = target(codePage);
  // UTF-8 has no default character, so passing defaultChar or usedDefaultChar with it fails.
  if (!t.valid() || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst) ||
      (dst && static_cast<const void*>(src) == static_cast<const void*>(dst)) ||
      (t.utf8 && (defaultChar || usedDefaultChar)))
    return fail(ERROR_INVALID_PARAMETER);
  DWORD allowed = t.utf8 ? WC_ERR_INVALID_CHARS
                         : WC_COMPOSITECHECK | WC_DISCARDNS | WC_SEPCHARS | WC_DEFAULTCHAR | WC_NO_BEST_FIT_CHARS;
  if (flags & ~allowed) return fail(ERROR_INVALID_FLAGS);

  std::size_t size = srcLen == -1 ? wideLength(src) + 1 : static_cast<std::size_t>(srcLen);
  std::size_t capacity = static_cast<std::size_t>(dstLen);
  if (t.utf8) {
    bool strict = flags & WC_ERR_INVALID_CHARS;
    auto r = kv::win32::detail::encodeUtf8(src, size, dst, capacity, strict);
    if (strict && r.invalid) return fail(ERROR_NO_UNICODE_TRANSLATION);
    return finish(r.size, dstLen);
  }

  // The default character is one character of the code page: two bytes when
  // it starts with a lead byte.
  std::string_view fallback = "?";
  if (defaultChar) {
    // The default is two bytes only when its first byte is a lead byte of this code page and its
    // second is not the terminator. A lead byte followed by NUL stays one byte.
    bool twoBytes = t.table->lead[static_cast<unsigned char>(defaultChar[0])] && defaultChar[1] != 0;
    fallback = std::string_view(defaultChar, twoBytes ? 2 : 1);
  }
  // Best-fit codes are used unless the caller gives WC_NO_BEST_FIT_CHARS.
  auto r = kv::win32::detail::encodeDbcs(*t.table, src, size, dst, capacity, !(flags & WC_NO_BEST_FIT_CHARS), fallback);
  if (usedDefaultChar) *usedDefaultChar = r.usedDefault ? TRUE : FALSE;
  return finish(r.bytes, dstLen);
}

UINT GetACP() { return kAnsiCodePage; }
UINT GetOEMCP() { return kAnsiCodePage; }

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b) {
  Target t = target(codePage);
  if (!t.valid()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // UTF-8 is a valid code page but has no table, so it reports no lead bytes.
  return t.table && t.table->lead[b] ? TRUE : FALSE;
}

BOOL IsDBCSLeadByte(BYTE b) { return IsDBCSLeadByteEx(CP_ACP, b); }

BOOL IsValidCodePage(UINT codePage) {
  // The placeholders CP_ACP and its kin name no code page of their own.
  if (codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP) return FALSE;
  // target() builds the table on first use, so a code page counts as valid only when ICU could
  // supply it.
  return target(codePage).valid() ? TRUE : FALSE;
}

namespace kv::win32 {

std::u16string toWide(std::string_view bytes, UINT codePage) {
  Target t = target(codePage);
  if (!t.valid()) return {};
  if (t.utf8) return fromUtf8(bytes);
  // A buffer of this size takes the decoder's unchecked path, and the resize trims it to the units
  // produced.
  std::u16string out(bytes.size(), u'\0');  // every byte gives at most one unit
  auto r = detail::decodeDbcs(*t.table, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out.data(),
                              out.size(), false);
  out.resize(r.units);
  return out;
}

std::string toMultiByte(std::u16string_view text, UINT codePage, bool* usedDefault) {
  if (usedDefault) *usedDefault = false;
  Target t = target(codePage);
  if (!t.valid()) return {};
  std::string out;
  if (t.utf8) {
    // Each UTF-16 unit gives at most three UTF-8 bytes (a pair gives four bytes from two units),
    // so this buffer never runs short.
    out.resize(text.size() * 3);
    auto r = detail::encodeUtf8(text.data(), text.size(), out.data(), out.size(), false);
    out.resize(r.size);
    if (usedDefault) *usedDefault = r.invalid;
    return out;
  }
  // A surrogate pair becomes one "?", so even that case stays within two bytes per unit.
  out.resize(text.size() * 2);  // every unit gives at most two bytes
  auto r = detail::encodeDbcs(*t.table, text.data(), text.size(), out.data(), out.size(), true, "?");
  out.resize(r.bytes);
  if (usedDefault) *usedDefault = r.usedDefault;
  return out;
}

}  // namespace kv::win32
