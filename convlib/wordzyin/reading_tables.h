// The table files of the word-to-Zhuyin and Zhuyin-to-word classes: two
// fields (key, readings), keyed on field 0 in code-unit order, the library's
// scramble key.
//   "KV-W2PHON 1.0" (B2P.TBL): key = the UTF-16 code of one character in
//     decimal ("20320"); readings = items "<syllable number>-<tone digit>"
//     separated by "," ("115-3,115-2").
//   "KV-P2B 1.0": key = a Zhuyin syllable as written; readings = the
//     candidate characters one after another.
// Records are stored in key order: readers search without sorting.
#pragma once

#include <string>
#include <string_view>

#include "shared/table_store.h"

inline constexpr std::u16string_view kWordToZhuyinHeader = u"KV-W2PHON 1.0";
inline constexpr std::u16string_view kZhuyinToWordHeader = u"KV-P2B 1.0";

class CReadingTable : public CTableFile<2> {
 public:
  explicit CReadingTable(std::u16string_view header) : CTableFile<2>(TableOrder::Keyed), header_(header) {}
  std::u16string_view GetHeader() const override { return header_; }

 private:
  std::u16string_view header_;
};

// One reading item of a word-to-Zhuyin record.
std::u16string MakeReadingItem(int syllableNumber, int tone);
// The key of a character in a word-to-Zhuyin table.
std::u16string CharacterKey(char16_t unit);
