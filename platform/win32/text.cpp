/*
 * Implements the UTF-16 string, comparison and number helpers declared in text.h, and the Win32
 * lstr*W functions built on them. Terminated strings become views through length and view, which
 * treat a null pointer as empty, and the bounded copy and append both write through copy, so the
 * result is always terminated. Case-insensitive comparison walks both texts by code point, folding
 * ASCII directly and everything else through ICU's u_foldCase. The integer parsers share one scan
 * that builds an unsigned 64-bit magnitude, which is then clamped for each target type. Doubles
 * are parsed by strtod_l in a cached "C" locale.
 */
#include "platform/win32/text.h"

#include <locale.h>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include <unicode/uchar.h>

namespace kv::text {
namespace {

// Collapses any comparison result to -1, 0 or 1, so callers never see the raw value that
// u16string_view::compare returns.
int sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// Reads the code point at `i` (a lone surrogate stands for itself) and steps past it.
char32_t nextCodePoint(std::u16string_view s, std::size_t& i) {
  char32_t c = s[i++];
  // Only a high surrogate followed by a low one combines: D83D DE00 gives 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600 and advances `i` by two, while any other unit is returned as it is and
  // advances `i` by one.
  if (c >= 0xD800 && c <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
    c = 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

// Reverses nextCodePoint: values below 0x10000, lone surrogates included, take one unit and larger
// ones split into a high and a low surrogate, so folding and re-encoding leave unpaired surrogates
// unchanged.
void appendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}

char32_t asciiLower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + 32 : c; }

// Space plus TAB, LF, VT, FF and CR (0x09 to 0x0D), the blanks the C runtime skips before a
// number.
bool isBlank(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

int digitValue(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // 99 marks a non-digit; it is at least every accepted base (at most 36), so `d >= base` in
  // scanInteger always stops there.
  return 99;
}

// The shared part of the wcstol family: blanks, sign, base prefix, digits.
struct IntegerScan {
  std::size_t end = 0;  // 0 when no digit was read
  bool negative = false;
  bool tooLarge = false;  // beyond 64 bits
  std::uint64_t magnitude = 0;
};

IntegerScan scanInteger(std::u16string_view s, int base) {
  IntegerScan r;
  // An unsupported base returns the default scan (end 0, magnitude 0) before any blank or sign is
  // read.
  if (base != 0 && (base < 2 || base > 36)) return r;
  std::size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) r.negative = s[i++] == u'-';
  // The "0x" prefix only counts when a hex digit follows it; with base 0, "0xg" reads as the octal
  // "0" and ends at the 'x'.
  bool hexPrefix =
      i + 2 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') && digitValue(s[i + 2]) < 16;
  if ((base == 0 || base == 16) && hexPrefix) {
    base = 16;
    i += 2;
  } else if (base == 0) {
    base = i < s.size() && s[i] == u'0' ? 8 : 10;
  }
  std::size_t first = i;
  const auto b = static_cast<std::uint64_t>(base);
  for (; i < s.size(); ++i) {
    int d = digitValue(s[i]);
    if (d >= base) break;
    // Tests whether magnitude * b + d would exceed UINT64_MAX without computing it; once it trips,
    // the magnitude stops growing but the loop keeps consuming digits, so `end` still lands after
    // the whole run of digits.
    if (r.magnitude > (UINT64_MAX - static_cast<std::uint64_t>(d)) / b)
      r.tooLarge = true;
    else
      r.magnitude = r.magnitude * b + static_cast<std::uint64_t>(d);
  }
  // A sign or prefix with no digits after it leaves end 0 and magnitude 0, so "-" or "+" parses as
  // 0 with nothing read.
  r.end = i > first ? i : 0;
  if (r.end == 0) r.magnitude = 0;
  return r;
}

template <class Signed>
Signed toSigned(const IntegerScan& scan, bool* overflow) {
  using Unsigned = std::make_unsigned_t<Signed>;
  const auto max = static_cast<std::uint64_t>(std::numeric_limits<Signed>::max());
  // A negative value may reach max + 1: for int32, "-2147483648" has magnitude 2147483648, which
  // is not over, and negating it in the unsigned type gives 2147483648 again, which converts to
  // INT32_MIN.
  bool over = scan.tooLarge || scan.magnitude > max + (scan.negative ? 1 : 0);
  if (overflow) *overflow = over;
  if (over) return scan.negative ? std::numeric_limits<Signed>::min() : std::numeric_limits<Signed>::max();
  auto value = static_cast<Unsigned>(scan.magnitude);
  return static_cast<Signed>(scan.negative ? static_cast<Unsigned>(0 - value) : value);
}

std::u16string widen(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// The "C" locale for strtod, whatever locale the program (or Qt) has set.
locale_t cLocale() {
  // Created on the first call and kept for the life of the process; static initialisation makes
  // that first call thread-safe.
  static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  return c;
}

}  // namespace

std::size_t length(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }

// Stops at the first zero unit or after `max` units, whichever comes first, so it never reads
// further than `max` units into an unterminated buffer.
std::size_t length(const char16_t* s, std::size_t max) {
  std::size_t n = 0;
  if (s)
    while (n < max && s[n]) ++n;
  return n;
}

std::u16string_view view(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool copy(char16_t* dst, std::size_t dstSize, std::u16string_view src) {
  if (!dst || dstSize == 0) return false;
  // All of src is copied when it fits with the terminator, otherwise dstSize - 1 units: "abcd"
  // into dstSize 3 writes "ab" plus the terminator and returns false.
  std::size_t n = src.size() < dstSize ? src.size() : dstSize - 1;
  std::char_traits<char16_t>::copy(dst, src.data(), n);
  dst[n] = 0;
  return n == src.size();
}

bool append(char16_t* dst, std::size_t dstSize, std::u16string_view src) {
  std::size_t used = length(dst, dstSize);
  if (!dst || used == dstSize) return false;  // no room, or not even terminated
  // The room left, dstSize - used, includes the slot of the old terminator, which the appended
  // text overwrites.
  return copy(dst + used, dstSize - used, src);
}

int compare(std::u16string_view a, std::u16string_view b) { return sign(a.compare(b)); }

char32_t foldCase(char32_t c) {
  if (c < 0x80) return asciiLower(c);
  // Non-ASCII code points use ICU's default simple case folding, which maps one code point to one.
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u16string foldCase(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Re-encodes each folded code point, so unpaired surrogates come out as they went in.
  for (std::size_t i = 0; i < text.size();) appendCodePoint(out, foldCase(nextCodePoint(text, i)));
  return out;
}

int compareNoCase(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Starts with single units; only when either one is non-ASCII are whole code points decoded
    // from both sides, so a surrogate pair is compared as one folded code point.
    char32_t x = a[i], y = b[j];
    if (x < 0x80 && y < 0x80) {  // registry and INI names: nearly always ASCII
      x = asciiLower(x);
      y = asciiLower(y);
      ++i;
      ++j;
    } else {
      x = foldCase(nextCodePoint(a, i));
      y = foldCase(nextCodePoint(b, j));
    }
    // Compares folded code points, so a supplementary character sorts above every BMP character,
    // which differs from the unit order used by compare.
    if (x != y) return x < y ? -1 : 1;
  }
  // Equal up to the shorter text: the longer text sorts after it, so "ab" < "abc".
  return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

int compareNoCase(std::u16string_view a, std::u16string_view b, std::size_t count) {
  // Cuts each text to `count` UTF-16 units before comparing; a text shorter than count is used
  // whole.
  return compareNoCase(a.substr(0, count), b.substr(0, count));
}

bool equalsNoCase(std::u16string_view a, std::u16string_view b) { return compareNoCase(a, b) == 0; }

bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  std::size_t i = 0, j = 0;
  while (j < prefix.size()) {
    // Prefix units remain but the text has run out, so the prefix is longer and cannot match.
    if (i >= text.size()) return false;
    if (foldCase(nextCodePoint(text, i)) != foldCase(nextCodePoint(prefix, j))) return false;
  }
  return true;
}

std::int32_t parseInt32(std::u16string_view s, std::size_t* end, int base, bool* overflow) {
  IntegerScan scan = scanInteger(s, base);
  if (end) *end = scan.end;
  return toSigned<std::int32_t>(scan, overflow);
}

std::int64_t parseInt64(std::u16string_view s, std::size_t* end, int base, bool* overflow) {
  IntegerScan scan = scanInteger(s, base);
  if (end) *end = scan.end;
  return toSigned<std::int64_t>(scan, overflow);
}

std::uint32_t parseUInt32(std::u16string_view s, std::size_t* end, int base, bool* overflow) {
  IntegerScan scan = scanInteger(s, base);
  if (end) *end = scan.end;
  // Like wcstoul, any magnitude above 32 bits clamps to UINT32_MAX, whatever the sign.
  bool over = scan.tooLarge || scan.magnitude > UINT32_MAX;
  if (overflow) *overflow = over;
  if (over) return UINT32_MAX;
  auto value = static_cast<std::uint32_t>(scan.magnitude);
  // Within range a '-' negates modulo 2^32: "-1" gives 4294967295.
  return scan.negative ? 0u - value : value;
}

// Overflow clamps through toSigned, so "99999999999" gives INT32_MAX.
int toInt(std::u16string_view s) { return parseInt32(s, nullptr, 10, nullptr); }

double parseDouble(std::u16string_view s, std::size_t* end, bool* overflow) {
  // strtod in the "C" locale reads exactly the C runtime's forms; it gets the
  // ASCII units that can belong to a number (anything else ends it anyway).
  std::size_t start = 0;
  while (start < s.size() && isBlank(s[start])) ++start;
  std::string ascii;
  for (std::size_t i = start; i < s.size(); ++i) {
    char16_t c = s[i];
    // Parentheses and '_' are kept because strtod accepts them inside "nan(...)"; every unit of
    // the copied run is ASCII, so the cast to char loses nothing.
    bool numberish = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'+' ||
                     c == u'-' || c == u'.' || c == u'(' || c == u')' || c == u'_';
    if (!numberish) break;
    ascii += static_cast<char>(c);
  }
  char* stop = nullptr;
  // errno is cleared so that an ERANGE seen afterwards can only come from this strtod_l call.
  errno = 0;
  double value = strtod_l(ascii.c_str(), &stop, cLocale());
  bool over = errno == ERANGE;
  std::size_t used = static_cast<std::size_t>(stop - ascii.c_str());
  // end is an index into the original s: "  1.5," has start 2 and strtod uses 3 bytes, so end is
  // 5; if nothing was used, end is 0.
  if (end) *end = used ? start + used : 0;
  if (overflow) *overflow = over;
  return value;
}

std::u16string formatInt(std::int64_t value) {
  // 24 chars hold the longest 64-bit value, "-9223372036854775808", which is 20 chars.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return widen(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::u16string formatUInt(std::uint64_t value) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return widen(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

std::u16string formatHex(std::uint64_t value, bool upperCase, int minDigits) {
  const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
  std::u16string out;
  do {
    // Digits come out lowest nibble first and are inserted at the front; the do-while makes 0 give
    // "0".
    out.insert(out.begin(), static_cast<char16_t>(digits[value & 0xF]));
    value >>= 4;
  } while (value != 0);
  // 255 with minDigits 4 gives "FF", padded to "00FF"; a minDigits no larger than the digit count
  // changes nothing.
  if (static_cast<int>(out.size()) < minDigits) out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), u'0');
  return out;
}

std::u16string formatDouble(double value, int precision) {
  // NaN returns early, with its sign bit shown as "-nan".
  if (std::isnan(value)) return std::signbit(value) ? u"-nan" : u"nan";
  char buf[64];
  // A negative precision falls back to 6, the printf default.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, precision < 0 ? 6 : precision);
  if (r.ec != std::errc()) return u"?";
  return widen(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
}

}  // namespace kv::text

int lstrlenW(LPCWSTR s) {
  std::size_t n = kv::text::length(s);
  // Lengths beyond INT_MAX clamp, because the Win32 result is an int.
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  auto text = kv::text::view(src);
  // No size check: dst must hold all of src plus its terminator.
  std::char_traits<char16_t>::copy(dst, text.data(), text.size());
  dst[text.size()] = 0;
  return dst;
}

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength) {
  if (!dst) return nullptr;
  if (maxLength > 0) {
    auto n = static_cast<std::size_t>(maxLength);
    // The source view is cut to maxLength - 1 units first, so copy never has to truncate;
    // maxLength 4 with "hello" leaves "hel".
    kv::text::copy(dst, n, std::u16string_view(src ? src : u"", kv::text::length(src, n - 1)));
  }
  return dst;
}

LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return nullptr;
  // src is written starting at dst's terminator.
  lstrcpyW(dst + kv::text::length(dst), src);
  return dst;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) { return kv::text::compare(kv::text::view(a), kv::text::view(b)); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return kv::text::compareNoCase(kv::text::view(a), kv::text::view(b)); }
