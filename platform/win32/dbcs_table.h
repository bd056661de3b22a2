// Flat conversion tables of the double-byte code pages 950 and 936, built
// once per process from ICU's windows-950-2000 and windows-936-2000 tables.
// Conversions then read plain arrays: fast, and safe from any thread (ICU
// converters are not thread-safe and are used only while a table is built).
// Internal to the code-page functions (codepage.cpp).
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/win32/types.h"

namespace kv::win32::detail {

struct DbcsTable {
  // Decoding. A lead byte starts a two-byte sequence; any other byte is a
  // character of its own (single). pairs[lead * 256 + trail] is the UTF-16
  // unit of a sequence, or one of the two markers below.
  static constexpr char16_t kIllegalTrail = 0x0000;  // only the lead is consumed
  static constexpr char16_t kUnassigned = 0xFFFD;    // both bytes are consumed
  std::array<bool, 256> lead{};
  std::array<char16_t, 256> single{};
  std::array<char16_t, 65536> pairs{};

  // Encoding of a BMP unit: a single byte (< 0x100), a two-byte code (lead in
  // the high byte), or kUnmappable. bestFit marks units whose code is a
  // best-fit approximation (À -> 'A'), not a round trip.
  static constexpr std::uint16_t kUnmappable = 0xFFFF;
  std::array<std::uint16_t, 65536> encode{};
  std::bitset<65536> bestFit;
};

// The table of 950 or 936 (built on first use), or nullptr for any other code
// page or when ICU lacks the table (reported once on standard error).
const DbcsTable* dbcsTable(UINT codePage);

struct DecodeResult {
  std::size_t units = 0;  // UTF-16 units of the whole input, even past `capacity`
  bool invalid = false;   // an undecodable sequence was met
};

// Decodes `src` into `dst` (at most `capacity` units are written; dst may be
// null with capacity 0 to measure). Undecodable sequences become U+FFFD; with
// stopOnInvalid the call returns at the first one.
DecodeResult decodeDbcs(const DbcsTable& table, const unsigned char* src, std::size_t size, char16_t* dst,
                        std::size_t capacity, bool stopOnInvalid);

struct EncodeResult {
  std::size_t bytes = 0;     // bytes of the whole output, even past `capacity`
  bool usedDefault = false;  // some character became the default character
};

// Encodes `src` into `dst` like decodeDbcs. A character without a code (a
// supplementary character or lone surrogate counts once) becomes
// `defaultChar`; best-fit codes are used only when `bestFit` is set.
EncodeResult encodeDbcs(const DbcsTable& table, const char16_t* src, std::size_t size, char* dst, std::size_t capacity,
                        bool bestFit, std::string_view defaultChar);

}  // namespace kv::win32::detail
