/*
 * Converts between UTF-8 and UTF-16. Each direction is one scanning loop that counts every output
 * unit but stores only those that fit, so a single call both measures and fills. Decoding
 * classifies each lead byte through leadInfo, checks the continuation bytes against the range it
 * gives, and emits one replacement per ill-formed run; encoding joins surrogate pairs and replaces
 * lone surrogates. fromUtf8 and toUtf8 size a string to an upper bound, convert once, then shrink
 * it to the reported size.
 */
#include "platform/win32/utf8.h"

#include "platform/win32/codepage.h"

namespace kv::win32::detail {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Sequence length announced by a lead byte (0 for a byte that cannot start
// one) and the allowed range of the second byte (Unicode's well-formed table:
// it rules out overlong forms, surrogates and values above U+10FFFF).
struct LeadInfo {
  // length is 1 to 4 for a usable lead, else 0; low and high bound only the byte right after the
  // lead, and later continuation bytes always use 0x80..0xBF.
  unsigned char length, low, high;
};

// Example: 0xE0 gives {3, 0xA0, 0xBF}, so E0 80 80 fails at its second byte while E0 A0 80 decodes
// to U+0800; bytes 0x80 to 0xC1 and 0xF5 upward give length 0.
constexpr LeadInfo leadInfo(unsigned b) {
  if (b < 0x80) return {1, 0, 0};
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Utf8Result decodeUtf8(const unsigned char* src, std::size_t size, char16_t* dst, std::size_t capacity,
                      bool stopOnInvalid) {
  Utf8Result r;
  std::size_t n = 0;
  // n counts every unit, even past capacity, so r.size is the full length even when dst is null
  // with capacity 0.
  auto put = [&](char16_t unit) {
    if (n < capacity) dst[n] = unit;
    ++n;
  };
  for (std::size_t i = 0; i < size;) {
    unsigned b = src[i];
    if (b < 0x80) {
      put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    LeadInfo info = leadInfo(b);
    char32_t cp = 0;
    std::size_t taken = 1;
    bool complete = false;
    if (info.length != 0) {
      // Keeps the payload bits of the lead: the mask is 0x1F for length 2, 0x0F for 3 and 0x07 for
      // 4.
      cp = b & (0xFF >> (info.length + 1));
      complete = true;
      for (std::size_t k = 1; k < info.length; ++k) {
        if (i + k >= size) {
          complete = false;
          break;
        }
        unsigned c = src[i + k];
        unsigned low = k == 1 ? info.low : 0x80;
        unsigned high = k == 1 ? info.high : 0xBF;
        if (c < low || c > high) {
          complete = false;
          break;
        }
        cp = cp << 6 | (c & 0x3F);
        ++taken;
      }
    }
    i += taken;  // an ill-formed sequence ends before the first byte that does not fit
    // Example: F0 90 41 consumes F0 90 and emits one U+FFFD, then decodes 41 as 'A' on the next
    // pass, because the byte that failed is not consumed.
    if (!complete) {
      r.invalid = true;
      if (stopOnInvalid) break;
      put(kReplacement);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      put(static_cast<char16_t>(0xD800 + (cp >> 10)));
      put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      put(static_cast<char16_t>(cp));
    }
  }
  r.size = n;
  return r;
}

Utf8Result encodeUtf8(const char16_t* src, std::size_t size, char* dst, std::size_t capacity, bool stopOnInvalid) {
  Utf8Result r;
  std::size_t n = 0;
  auto put = [&](unsigned byte) {
    if (n < capacity) dst[n] = static_cast<char>(byte);
    ++n;
  };
  for (std::size_t i = 0; i < size; ++i) {
    char32_t cp = src[i];
    if (cp < 0x80) {
      put(cp);
      continue;
    }
    if (cp >= 0xD800 && cp <= 0xDFFF) {
      // Only a high surrogate directly followed by a low one is combined and both consumed; any
      // other surrogate is lone and becomes U+FFFD, encoded as three bytes below.
      bool pair = cp <= 0xDBFF && i + 1 < size && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF;
      if (pair) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
        ++i;
      } else {
        r.invalid = true;
        if (stopOnInvalid) break;
        cp = kReplacement;
      }
    }
    if (cp < 0x800) {
      put(0xC0 | cp >> 6);
      put(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      put(0xE0 | cp >> 12);
      put(0x80 | (cp >> 6 & 0x3F));
      put(0x80 | (cp & 0x3F));
    } else {
      put(0xF0 | cp >> 18);
      put(0x80 | (cp >> 12 & 0x3F));
      put(0x80 | (cp >> 6 & 0x3F));
      put(0x80 | (cp & 0x3F));
    }
  }
  r.size = n;
  return r;
}

}  // namespace kv::win32::detail

namespace kv::win32 {

std::u16string fromUtf8(std::string_view utf8) {
  // Every byte gives at most one unit, so one pass into an upper bound does.
  std::u16string out(utf8.size(), u'\0');
  auto r = detail::decodeUtf8(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), out.data(), out.size(),
                              false);
  out.resize(r.size);
  return out;
}

std::string toUtf8(std::u16string_view text) {
  // Three bytes per unit always suffice: a single unit needs at most three, and a surrogate pair
  // of two units needs four.
  std::string out(text.size() * 3, '\0');
  auto r = detail::encodeUtf8(text.data(), text.size(), out.data(), out.size(), false);
  out.resize(r.size);
  return out;
}

}  // namespace kv::win32
