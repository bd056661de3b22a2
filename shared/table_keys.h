// The scramble keys of the suite's table files and the table kinds the suite
// ships, so that every reader, writer and the kvtbl tool agree on them.
// A pool unit is stored exclusive-or'ed with every character of its class's
// key in turn.
#pragma once

#include <span>
#include <string_view>

// The library key: the dictionary and user tables, the key table, the pinyin
// data and word/Zhuyin tables, the syllable table.
inline constexpr std::u16string_view kTableScrambleKey = u"\u8A9E\u97F3\u8868\u6A94";
// The romanization tables of the conversion library (5 characters).
inline constexpr std::u16string_view kRomanizationScrambleKey = u"\u8A9E\u97F3\u8868\u6A94\u62FC";
// The speech wrapper's user dictionary, whose table object holds its key.
inline constexpr std::u16string_view kTtsUserDicScrambleKey = u"\u97F3\u8B80\u5B57\u5178";

// What a class stores between the records and the pool.
enum class TableExtras {
  None,
  Index,              // R entries {int32 reserved, int32 record number}
  HeaderCopyAndIndex  // the header again, scrambled, then the index
};

struct TableKind {
  std::u16string_view header;
  int fields;
  std::u16string_view scrambleKey;
  TableExtras extras;
};

// The kinds of table file the suite reads, longest header first. Tables with
// the empty header (the key table, the plain ten-field table) are told apart
// by their field count only.
std::span<const TableKind> KnownTableKinds();
