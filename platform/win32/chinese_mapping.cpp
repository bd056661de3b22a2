#include "platform/win32/chinese_mapping.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <array>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/win32/error.h"

namespace {

using MapTable = std::array<char16_t, 65536>;

// Where the suite's mapping differs from ICU's: {unit, what it maps to}.
struct MappingException {
  char16_t from;
  char16_t to;
};
// 麽 is a simplified character too (么 is its simplified form only in some
// words), so the simplified mapping keeps it; a client that wants 么 says so
// in its own replacement list.
constexpr MappingException kToSimplifiedExceptions[] = {{u'\u9EBD', u'\u9EBD'}};

// Maps every BMP unit outside the surrogates through the transliterator in one
// pass (the transliterators are character tables, so a unit's result does not
// depend on its neighbours; a pass whose length changes falls back to one unit
// at a time, keeping only one-for-one results).
void fill(MapTable& table, const char* id, std::span<const MappingException> exceptions) {
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<char16_t>(i);
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> mapper(icu::Transliterator::createInstance(id, UTRANS_FORWARD, status));
  if (U_FAILURE(status) || !mapper) {
    kv::diagnosticf("chinese mapping", "ICU has no %s transliterator (%s); characters stay unmapped", id,
                    u_errorName(status));
    return;
  }
  icu::UnicodeString all;
  std::vector<char16_t> units;
  for (char32_t c = 0x80; c <= 0xFFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    units.push_back(static_cast<char16_t>(c));
  }
  all.setTo(reinterpret_cast<const UChar*>(units.data()), static_cast<int32_t>(units.size()));
  mapper->transliterate(all);
  if (all.length() == static_cast<int32_t>(units.size())) {
    for (size_t i = 0; i < units.size(); ++i)
      table[units[i]] = static_cast<char16_t>(all.charAt(static_cast<int32_t>(i)));
  } else {
    for (char16_t unit : units) {
      icu::UnicodeString one(static_cast<UChar>(unit));
      mapper->transliterate(one);
      if (one.length() == 1) table[unit] = static_cast<char16_t>(one.charAt(0));
    }
  }
  // A unit that maps into the surrogates (never expected) stays as it was.
  for (char16_t unit : units)
    if (table[unit] >= 0xD800 && table[unit] <= 0xDFFF) table[unit] = unit;
  for (const MappingException& e : exceptions) table[e.from] = e.to;
}

struct Tables {
  MapTable simplified;
  MapTable traditional;
};

const Tables& tables() {
  static std::once_flag once;
  static Tables t;
  std::call_once(once, [] {
    fill(t.simplified, "Hant-Hans", kToSimplifiedExceptions);
    fill(t.traditional, "Hans-Hant", {});
  });
  return t;
}

std::u16string mapWith(const MapTable& table, std::u16string_view text) {
  std::u16string out(text);
  for (char16_t& unit : out) unit = table[unit];
  return out;
}

}  // namespace

int LCMapStringW(LCID /*locale*/, DWORD flags, LPCWSTR src, int srcLen, LPWSTR dst, int dstLen) {
  if (flags != LCMAP_SIMPLIFIED_CHINESE && flags != LCMAP_TRADITIONAL_CHINESE) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (!src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t length = 0;
  if (srcLen == -1) {
    while (src[length]) ++length;
    ++length;  // the terminator is mapped too
  } else {
    length = static_cast<size_t>(srcLen);
  }
  if (length > static_cast<size_t>(INT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dstLen == 0) return static_cast<int>(length);
  if (static_cast<size_t>(dstLen) < length) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const MapTable& table = flags == LCMAP_SIMPLIFIED_CHINESE ? tables().simplified : tables().traditional;
  for (size_t i = 0; i < length; ++i) dst[i] = table[src[i]];
  return static_cast<int>(length);
}

namespace kv::win32 {

std::u16string toSimplifiedChinese(std::u16string_view text) { return mapWith(tables().simplified, text); }
std::u16string toTraditionalChinese(std::u16string_view text) { return mapWith(tables().traditional, text); }
char16_t simplifiedOf(char16_t unit) { return tables().simplified[unit]; }
char16_t traditionalOf(char16_t unit) { return tables().traditional[unit]; }

}  // namespace kv::win32
