/*
 * Builds flat lookup tables from an ICU converter, once per process and per code page, and then
 * converts by table lookup alone. The decoding tables mark lead bytes, map single bytes and map
 * every lead-trail pair, with markers for pairs that are unassigned and for trail bytes that must
 * be read again. The encoding table gives each BMP unit its one- or two-byte code and a flag for
 * codes that are only a best fit. decodeDbcs and encodeDbcs walk the input through these tables
 * and count the full output length even past the buffer, so the callers can report the size
 * needed.
 */
#include "platform/win32/dbcs_table.h"

#include <unicode/ucnv.h>
#include <unicode/uset.h>

#include <cstdio>
#include <memory>
#include <mutex>

#include "platform/base/diagnostics.h"

namespace kv::win32::detail {
namespace {

using ConverterPtr = std::unique_ptr<UConverter, decltype(&ucnv_close)>;
using SetPtr = std::unique_ptr<USet, decltype(&uset_close)>;

// Runs `bytes` through the converter from a clean state, flushing at the end.
int32_t toUnicode(UConverter* conv, const char* bytes, int32_t size, UChar* out, UErrorCode& err) {
  // ucnv_toUChars resets the converter and flushes at the end, so each probe starts clean and a
  // lone lead byte shows up as U_TRUNCATED_CHAR_FOUND.
  err = U_ZERO_ERROR;
  return ucnv_toUChars(conv, out, 4, bytes, size, &err);
}

void buildDecoding(DbcsTable& t, UConverter* conv) {
  UErrorCode err = U_ZERO_ERROR;
  // Stopping at the first error tells a mapped sequence from an undecodable one.
  ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  UChar out[4];
  for (int b = 0; b < 256; ++b) {
    char in = static_cast<char>(b);
    int32_t n = toUnicode(conv, &in, 1, out, err);
    // A byte that is incomplete on its own is a lead byte, and any other byte maps only when it
    // decodes to exactly one unit.
    t.lead[b] = err == U_TRUNCATED_CHAR_FOUND;
    t.single[b] = U_SUCCESS(err) && n == 1 ? out[0] : DbcsTable::kUnassigned;
  }
  for (int lead = 0; lead < 256; ++lead) {
    if (!t.lead[lead]) continue;
    for (int trail = 0; trail < 256; ++trail) {
      char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      int32_t n = toUnicode(conv, in, 2, out, err);
      char16_t& slot = t.pairs[lead << 8 | trail];
      // A result of U+FFFD or U+0000 is handled as undecodable as well.
      if (U_SUCCESS(err) && n == 1 && out[0] != 0xFFFD && out[0] != 0) {
        slot = out[0];
        continue;
      }
      // Undecodable: ICU's substitution shows how much the sequence spans.
      // One replacement means both bytes went; two mean the trail byte was
      // read again on its own.
      UErrorCode cbErr = U_ZERO_ERROR;
      ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &cbErr);
      n = toUnicode(conv, in, 2, out, err);
      ucnv_setToUCallBack(conv, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &cbErr);
      // A lead byte followed by a trail byte that ICU rejects but keeps as a character of its own
      // gives two replacements. That slot becomes kIllegalTrail, and decoding then reads the trail
      // byte again.
      slot = n == 1 ? DbcsTable::kUnassigned : DbcsTable::kIllegalTrail;
    }
  }
}

bool buildEncoding(DbcsTable& t, UConverter* conv) {
  UErrorCode err = U_ZERO_ERROR;
  SetPtr all(uset_openEmpty(), uset_close);
  SetPtr roundTrip(uset_openEmpty(), uset_close);
  // The full set includes the fallback mappings, and those missing from the round-trip set are the
  // best-fit ones.
  ucnv_getUnicodeSet(conv, all.get(), UCNV_ROUNDTRIP_AND_FALLBACK_SET, &err);
  ucnv_getUnicodeSet(conv, roundTrip.get(), UCNV_ROUNDTRIP_SET, &err);
  ucnv_setFromUCallBack(conv, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  // With fallbacks on, ucnv_fromUChars also yields the best-fit codes that the full set lists.
  ucnv_setFallback(conv, true);
  if (U_FAILURE(err)) return false;
  t.encode.fill(DbcsTable::kUnmappable);
  int32_t ranges = uset_getItemCount(all.get());
  for (int32_t i = 0; i < ranges; ++i) {
    UChar32 first = 0, last = 0;
    if (uset_getItem(all.get(), i, &first, &last, nullptr, 0, &err) != 0) continue;  // a string item
    // Only BMP code points fit the 65536-entry table. Surrogate code points are skipped because
    // encodeDbcs handles them before any lookup.
    for (UChar32 cp = first; cp <= last && cp <= 0xFFFF; ++cp) {
      if (cp >= 0xD800 && cp <= 0xDFFF) continue;
      UChar unit = static_cast<UChar>(cp);
      char out[4];
      err = U_ZERO_ERROR;
      int32_t n = ucnv_fromUChars(conv, out, sizeof out, &unit, 1, &err);
      if (U_FAILURE(err) || n < 1 || n > 2) continue;
      auto b0 = static_cast<unsigned char>(out[0]);
      auto b1 = static_cast<unsigned char>(out[1]);
      // Two-byte codes are packed lead byte first, so bytes 0x81 0x40 give 0x8140. encodeDbcs
      // tells them from one-byte codes by a value of 0x100 or more.
      t.encode[cp] = n == 1 ? b0 : static_cast<std::uint16_t>(b0 << 8 | b1);
      t.bestFit[cp] = !uset_contains(roundTrip.get(), cp);
    }
  }
  // U+0000 always encodes as byte 0, so a terminator converted under length -1 comes out as NUL.
  t.encode[0] = 0;
  return true;
}

bool buildTable(DbcsTable& t, const char* icuName) {
  UErrorCode err = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open(icuName, &err), ucnv_close);
  if (U_FAILURE(err) || !conv) {
    kv::diagnosticf("code pages", "ICU has no converter \"%s\" (%s)", icuName, u_errorName(err));
    return false;
  }
  buildDecoding(t, conv.get());
  if (!buildEncoding(t, conv.get())) {
    kv::diagnosticf("code pages", "cannot read the mappings of \"%s\"", icuName);
    return false;
  }
  return true;
}

struct TableSlot {
  std::once_flag once;
  bool ready = false;
  DbcsTable table;  // trivially destructible: usable from other libraries' exit code
};

const DbcsTable* tableOf(TableSlot& slot, const char* icuName) {
  // call_once builds each table once, even when first calls run at the same time. A failed build
  // is not retried, so that code page keeps giving null.
  std::call_once(slot.once, [&] { slot.ready = buildTable(slot.table, icuName); });
  return slot.ready ? &slot.table : nullptr;
}

}  // namespace

const DbcsTable* dbcsTable(UINT codePage) {
  // These statics are function-local, so a table is built only for a code page that is asked for.
  static TableSlot big5;
  static TableSlot gbk;
  switch (codePage) {
    case 950:
      return tableOf(big5, "windows-950-2000");
    case 936:
      return tableOf(gbk, "windows-936-2000");
    default:
      return nullptr;
  }
}

namespace {

// The decoding loop, with the writing policy inlined: `put` stores a unit (or
// only counts it) and returns nothing.
template <class Put>
DecodeResult decodeWith(const DbcsTable& t, const unsigned char* src, std::size_t size, bool stopOnInvalid, Put put) {
  DecodeResult r;
  std::size_t i = 0;
  while (i < size) {
    unsigned b = src[i];
    // Bytes below 0x80 skip the tables and decode as themselves.
    if (b < 0x80) {  // ASCII is the same in both code pages
      put(static_cast<char16_t>(b));
      ++i;
      continue;
    }
    char16_t unit;
    bool bad;
    if (!t.lead[b]) {
      unit = t.single[b];
      bad = unit == DbcsTable::kUnassigned;
      ++i;
    } else if (i + 1 < size) {
      unit = t.pairs[b << 8 | src[i + 1]];
      if (unit == DbcsTable::kIllegalTrail) {
        unit = 0xFFFD;
        bad = true;
        // Advancing only one byte makes the trail byte the next byte decoded on its own.
        ++i;
      } else {
        bad = unit == DbcsTable::kUnassigned;
        i += 2;
      }
    } else {  // a lead byte that ends the input
      unit = 0xFFFD;
      bad = true;
      ++i;
    }
    if (bad) {
      r.invalid = true;
      // When stopping, the offending unit is not written and is not counted.
      if (stopOnInvalid) break;
    }
    put(unit);
  }
  return r;
}

}  // namespace

DecodeResult decodeDbcs(const DbcsTable& t, const unsigned char* src, std::size_t size, char16_t* dst,
                        std::size_t capacity, bool stopOnInvalid) {
  std::size_t n = 0;
  DecodeResult r;
  // There are three write policies. With room for one unit per byte, no bound check is needed. A
  // capacity of 0 only counts. Otherwise writes stop at capacity while counting goes on, so 7
  // units into 4 slots write 4 and report 7.
  if (capacity >= size) {  // every byte gives at most one unit: no bound to check
    r = decodeWith(t, src, size, stopOnInvalid, [&](char16_t u) { dst[n++] = u; });
  } else if (capacity == 0) {
    r = decodeWith(t, src, size, stopOnInvalid, [&](char16_t) { ++n; });
  } else {
    r = decodeWith(t, src, size, stopOnInvalid, [&](char16_t u) {
      if (n < capacity) dst[n] = u;
      ++n;
    });
  }
  r.units = n;
  return r;
}

EncodeResult encodeDbcs(const DbcsTable& t, const char16_t* src, std::size_t size, char* dst, std::size_t capacity,
                        bool bestFit, std::string_view defaultChar) {
  EncodeResult r;
  std::size_t n = 0;
  // Bytes past capacity are counted but not written, so the bytes count is the full size needed.
  auto put = [&](unsigned char byte) {
    if (n < capacity) dst[n] = static_cast<char>(byte);
    ++n;
  };
  for (std::size_t i = 0; i < size;) {
    char16_t c = src[i];
    std::uint16_t code = DbcsTable::kUnmappable;
    if (c >= 0xD800 && c <= 0xDFFF) {
      // No code page here has supplementary characters: a pair, like a lone
      // surrogate, becomes one default character.
      bool pair = c <= 0xDBFF && i + 1 < size && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF;
      i += pair ? 2 : 1;
    } else {
      code = t.encode[c];
      // A best-fit code is dropped when best fit is off, so the character takes the default.
      if (code != DbcsTable::kUnmappable && !bestFit && t.bestFit[c]) code = DbcsTable::kUnmappable;
      ++i;
    }
    if (code == DbcsTable::kUnmappable) {
      r.usedDefault = true;
      // The default is written whole, one or two bytes, each time a character has no code.
      for (char d : defaultChar) put(static_cast<unsigned char>(d));
    } else if (code < 0x100) {
      put(static_cast<unsigned char>(code));
    } else {
      put(static_cast<unsigned char>(code >> 8));
      put(static_cast<unsigned char>(code & 0xFF));
    }
  }
  r.bytes = n;
  return r;
}

}  // namespace kv::win32::detail
