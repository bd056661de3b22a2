/*
 * Holds two separate syllable lookups. One is a built-in list of Zhuyin spellings, split into
 * indices 1..420 on first use; ZhuyinSpelling and SyllableIndexOfSpelling look it up in opposite
 * directions. The other is the process-wide CSyllableTable, which maps a data file and reads Big5
 * spelling records from it. Load must succeed before Spelling returns any text. Unload releases
 * the bytes and sets the count back to zero, so later lookups return empty.
 */
#include "engine/text/syllable_table.h"

#include <array>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"

namespace {

// The syllables in index order, ten a row, separated by blanks.
// clang-format off
constexpr const char16_t* kRows[] = {
    u"ㄓ ㄔ ㄕ ㄖ ㄗ ㄘ ㄙ ㄚ ㄓㄚ ㄔㄚ",  // 1-10
    u"ㄕㄚ ㄗㄚ ㄘㄚ ㄙㄚ ㄍㄚ ㄎㄚ ㄏㄚ ㄉㄚ ㄊㄚ ㄋㄚ",  // 11-20
    u"ㄌㄚ ㄅㄚ ㄆㄚ ㄇㄚ ㄈㄚ ㄛ ㄌㄛ ㄅㄛ ㄆㄛ ㄇㄛ",  // 21-30
    u"ㄈㄛ ㄜ ㄓㄜ ㄔㄜ ㄕㄜ ㄖㄜ ㄗㄜ ㄘㄜ ㄙㄜ ㄍㄜ",  // 31-40
    u"ㄎㄜ ㄏㄜ ㄉㄜ ㄊㄜ ㄋㄜ ㄌㄜ ㄞ ㄓㄞ ㄔㄞ ㄕㄞ",  // 41-50
    u"ㄗㄞ ㄘㄞ ㄙㄞ ㄍㄞ ㄎㄞ ㄏㄞ ㄉㄞ ㄊㄞ ㄋㄞ ㄌㄞ",  // 51-60
    u"ㄅㄞ ㄆㄞ ㄇㄞ ㄝ ㄓㄟ ㄕㄟ ㄗㄟ ㄙㄟ ㄍㄟ ㄏㄟ",  // 61-70
    u"ㄉㄟ ㄋㄟ ㄌㄟ ㄅㄟ ㄆㄟ ㄇㄟ ㄈㄟ ㄠ ㄓㄠ ㄔㄠ",  // 71-80
    u"ㄕㄠ ㄖㄠ ㄗㄠ ㄘㄠ ㄙㄠ ㄍㄠ ㄎㄠ ㄏㄠ ㄉㄠ ㄊㄠ",  // 81-90
    u"ㄋㄠ ㄌㄠ ㄅㄠ ㄆㄠ ㄇㄠ ㄡ ㄓㄡ ㄔㄡ ㄕㄡ ㄖㄡ",  // 91-100
    u"ㄗㄡ ㄘㄡ ㄙㄡ ㄍㄡ ㄎㄡ ㄏㄡ ㄉㄡ ㄊㄡ ㄋㄡ ㄌㄡ",  // 101-110
    u"ㄆㄡ ㄇㄡ ㄈㄡ ㄢ ㄓㄢ ㄔㄢ ㄕㄢ ㄖㄢ ㄗㄢ ㄘㄢ",  // 111-120
    u"ㄙㄢ ㄍㄢ ㄎㄢ ㄏㄢ ㄉㄢ ㄊㄢ ㄋㄢ ㄌㄢ ㄅㄢ ㄆㄢ",  // 121-130
    u"ㄇㄢ ㄈㄢ ㄣ ㄓㄣ ㄔㄣ ㄕㄣ ㄖㄣ ㄗㄣ ㄘㄣ ㄙㄣ",  // 131-140
    u"ㄍㄣ ㄎㄣ ㄏㄣ ㄋㄣ ㄅㄣ ㄆㄣ ㄇㄣ ㄈㄣ ㄤ ㄓㄤ",  // 141-150
    u"ㄔㄤ ㄕㄤ ㄖㄤ ㄗㄤ ㄘㄤ ㄙㄤ ㄍㄤ ㄎㄤ ㄏㄤ ㄉㄤ",  // 151-160
    u"ㄊㄤ ㄋㄤ ㄌㄤ ㄅㄤ ㄆㄤ ㄇㄤ ㄈㄤ ㄓㄥ ㄔㄥ ㄕㄥ",  // 161-170
    u"ㄖㄥ ㄗㄥ ㄘㄥ ㄙㄥ ㄍㄥ ㄎㄥ ㄏㄥ ㄉㄥ ㄊㄥ ㄋㄥ",  // 171-180
    u"ㄌㄥ ㄅㄥ ㄆㄥ ㄇㄥ ㄈㄥ ㄧ ㄐㄧ ㄑㄧ ㄒㄧ ㄉㄧ",  // 181-190
    u"ㄊㄧ ㄋㄧ ㄌㄧ ㄅㄧ ㄆㄧ ㄇㄧ ㄨ ㄓㄨ ㄔㄨ ㄕㄨ",  // 191-200
    u"ㄖㄨ ㄗㄨ ㄘㄨ ㄙㄨ ㄍㄨ ㄎㄨ ㄏㄨ ㄉㄨ ㄊㄨ ㄋㄨ",  // 201-210
    u"ㄌㄨ ㄅㄨ ㄆㄨ ㄇㄨ ㄈㄨ ㄩ ㄐㄩ ㄑㄩ ㄒㄩ ㄋㄩ",  // 211-220
    u"ㄌㄩ ㄧㄚ ㄐㄧㄚ ㄑㄧㄚ ㄒㄧㄚ ㄌㄧㄚ ㄧㄝ ㄐㄧㄝ ㄑㄧㄝ ㄒㄧㄝ",  // 221-230
    u"ㄉㄧㄝ ㄊㄧㄝ ㄋㄧㄝ ㄌㄧㄝ ㄅㄧㄝ ㄆㄧㄝ ㄇㄧㄝ ㄧㄞ ㄧㄠ ㄐㄧㄠ",  // 231-240
    u"ㄑㄧㄠ ㄒㄧㄠ ㄉㄧㄠ ㄊㄧㄠ ㄋㄧㄠ ㄌㄧㄠ ㄅㄧㄠ ㄆㄧㄠ ㄇㄧㄠ ㄧㄡ",  // 241-250
    u"ㄐㄧㄡ ㄑㄧㄡ ㄒㄧㄡ ㄉㄧㄡ ㄋㄧㄡ ㄌㄧㄡ ㄇㄧㄡ ㄧㄢ ㄐㄧㄢ ㄑㄧㄢ",  // 251-260
    u"ㄒㄧㄢ ㄉㄧㄢ ㄊㄧㄢ ㄋㄧㄢ ㄌㄧㄢ ㄅㄧㄢ ㄆㄧㄢ ㄇㄧㄢ ㄧㄣ ㄐㄧㄣ",  // 261-270
    u"ㄑㄧㄣ ㄒㄧㄣ ㄋㄧㄣ ㄌㄧㄣ ㄅㄧㄣ ㄆㄧㄣ ㄇㄧㄣ ㄧㄤ ㄐㄧㄤ ㄑㄧㄤ",  // 271-280
    u"ㄒㄧㄤ ㄋㄧㄤ ㄌㄧㄤ ㄧㄥ ㄐㄧㄥ ㄑㄧㄥ ㄒㄧㄥ ㄉㄧㄥ ㄊㄧㄥ ㄋㄧㄥ",  // 281-290
    u"ㄌㄧㄥ ㄅㄧㄥ ㄆㄧㄥ ㄇㄧㄥ ㄨㄚ ㄓㄨㄚ ㄔㄨㄚ ㄕㄨㄚ ㄍㄨㄚ ㄎㄨㄚ",  // 291-300
    u"ㄏㄨㄚ ㄨㄛ ㄓㄨㄛ ㄔㄨㄛ ㄕㄨㄛ ㄖㄨㄛ ㄗㄨㄛ ㄘㄨㄛ ㄙㄨㄛ ㄍㄨㄛ",  // 301-310
    u"ㄎㄨㄛ ㄏㄨㄛ ㄉㄨㄛ ㄊㄨㄛ ㄋㄨㄛ ㄌㄨㄛ ㄨㄞ ㄓㄨㄞ ㄔㄨㄞ ㄕㄨㄞ",  // 311-320
    u"ㄍㄨㄞ ㄎㄨㄞ ㄏㄨㄞ ㄨㄟ ㄓㄨㄟ ㄔㄨㄟ ㄕㄨㄟ ㄖㄨㄟ ㄗㄨㄟ ㄘㄨㄟ",  // 321-330
    u"ㄙㄨㄟ ㄍㄨㄟ ㄎㄨㄟ ㄏㄨㄟ ㄉㄨㄟ ㄊㄨㄟ ㄨㄢ ㄓㄨㄢ ㄔㄨㄢ ㄕㄨㄢ",  // 331-340
    u"ㄖㄨㄢ ㄗㄨㄢ ㄘㄨㄢ ㄙㄨㄢ ㄍㄨㄢ ㄎㄨㄢ ㄏㄨㄢ ㄉㄨㄢ ㄊㄨㄢ ㄋㄨㄢ",  // 341-350
    u"ㄌㄨㄢ ㄨㄣ ㄓㄨㄣ ㄔㄨㄣ ㄕㄨㄣ ㄖㄨㄣ ㄗㄨㄣ ㄘㄨㄣ ㄙㄨㄣ ㄍㄨㄣ",  // 351-360
    u"ㄎㄨㄣ ㄏㄨㄣ ㄉㄨㄣ ㄊㄨㄣ ㄌㄨㄣ ㄨㄤ ㄓㄨㄤ ㄔㄨㄤ ㄕㄨㄤ ㄍㄨㄤ",  // 361-370
    u"ㄎㄨㄤ ㄏㄨㄤ ㄨㄥ ㄓㄨㄥ ㄔㄨㄥ ㄖㄨㄥ ㄗㄨㄥ ㄘㄨㄥ ㄙㄨㄥ ㄍㄨㄥ",  // 371-380
    u"ㄎㄨㄥ ㄏㄨㄥ ㄉㄨㄥ ㄊㄨㄥ ㄋㄨㄥ ㄌㄨㄥ ㄩㄝ ㄐㄩㄝ ㄑㄩㄝ ㄒㄩㄝ",  // 381-390
    u"ㄋㄩㄝ ㄌㄩㄝ ㄩㄢ ㄐㄩㄢ ㄑㄩㄢ ㄒㄩㄢ ㄌㄩㄢ ㄩㄣ ㄐㄩㄣ ㄑㄩㄣ",  // 391-400
    u"ㄒㄩㄣ ㄌㄩㄣ ㄩㄥ ㄐㄩㄥ ㄑㄩㄥ ㄒㄩㄥ ㄦ ㄧㄛ ㄥ ㄟ",  // 401-410
    u"ㄇㄜ ㄈㄧㄠ ㄈㄨㄥ ㄉㄧㄚ ㄉㄣ ㄊㄟ ㄎㄟ ㄅ ㄆ ㄈ",  // 411-420
};
// clang-format on

struct Spellings {
  // Each entry views the static row literals, so the views stay valid for the program's life.
  // Entry 0 stays empty, so a syllable index is also the array index.
  std::array<std::u16string_view, kSyllableCount + 1> byIndex{};  // entry 0 unused

  Spellings() {
    // The index carries across rows, so the k-th word (0-based) of row r (0-based) gets 10*r + k +
    // 1. For example, the third word of the second row becomes index 13.
    int index = 1;
    for (const char16_t* row : kRows) {
      std::u16string_view rest(row);
      // The bound on index stops writing past the array if the rows ever held more than 420 words.
      while (!rest.empty() && index <= kSyllableCount) {
        const std::size_t blank = rest.find(u' ');
        byIndex[index++] = rest.substr(0, blank);
        // With no blank left, the substring up to npos was the row's last word, so rest becomes
        // empty and the next row starts.
        rest = blank == std::u16string_view::npos ? std::u16string_view() : rest.substr(blank + 1);
      }
    }
  }
};

const Spellings& spellings() {
  // Built on the first call only; C++ runs the initializer once even when several threads make
  // that first call.
  static const Spellings table;
  return table;
}

}  // namespace

std::u16string_view ZhuyinSpelling(int syllableIndex) {
  if (syllableIndex < 1 || syllableIndex > kSyllableCount) return {};
  return spellings().byIndex[syllableIndex];
}

int SyllableIndexOfSpelling(std::u16string_view spelling) {
  if (spelling.empty()) return 0;
  const auto& table = spellings().byIndex;
  // A linear scan from index 1 up. The first match wins, so a spelling listed twice would always
  // give its lower index.
  for (int i = 1; i <= kSyllableCount; ++i) {
    if (table[i] == spelling) return i;
  }
  return 0;
}

CSyllableTable& CSyllableTable::Instance() {
  static CSyllableTable table;  // released when the engine is unloaded
  return table;
}

bool CSyllableTable::Load(const std::string& folder) {
  // Load, IsLoaded and Unload take this lock in turn. A Load after a successful one returns true
  // without opening the file again.
  std::lock_guard g(lock_);
  if (loaded_) return true;
  const auto path = DataFilePath(folder, '/', kSyllableFileName);
  if (!data_.Load(kSyllableMappingName, path)) return false;
  const auto bytes = data_.Bytes();
  // The count is the little-endian 16-bit value at offset 0. A file under 2 bytes counts as 0 and
  // is rejected below.
  const std::size_t count = bytes.size() >= 2 ? kv::loadLe16(bytes.data()) : 0;
  const char* problem = nullptr;
  if (count == 0) {
    problem = "no syllable records";
  } else if (bytes.size() < 2 + count * kSyllableRecordSize) {
    problem = "shorter than its record count says";
  }
  if (problem) {
    kv::diagnostic("engine", path.string() + ": " + problem);
    // Releasing on failure leaves data_ empty and loaded_ false, so a later Load starts over.
    data_.Release();
    return false;
  }
  count_ = static_cast<WORD>(count);
  loaded_ = true;
  return true;
}

bool CSyllableTable::IsLoaded() const {
  std::lock_guard g(lock_);
  return loaded_;
}

void CSyllableTable::Unload() {
  std::lock_guard g(lock_);
  data_.Release();
  // Setting count_ to 0 makes Spelling reject every index after an unload.
  count_ = 0;
  loaded_ = false;
}

std::string_view CSyllableTable::Spelling(int syllableIndex) const {
  // count_ is 0 while the table is unloaded, so this range check alone rejects every index then.
  if (syllableIndex < 1 || syllableIndex > count_) return {};
  // Record k starts at byte 2 + (k-1)*20; for example, index 3 starts at byte 42.
  const auto* record = reinterpret_cast<const char*>(data_.Bytes().data()) + 2 +
                       static_cast<std::size_t>(syllableIndex - 1) * kSyllableRecordSize;
  std::size_t length = 0;
  while (length < kSyllableRecordSize && record[length] != '\0') ++length;
  return {record, length};
}
