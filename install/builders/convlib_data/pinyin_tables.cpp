/*
 * Turns the library's built-in Zhuyin-pinyin pairs into two table files. MakePinyinDataRecords
 * keeps one pinyin spelling per Zhuyin, romanizes it through Romanize and HanyuWithUmlaut, and
 * makes one twelve-field record for each tone 1 to 5. It also derives the marked-vowel forms
 * through CFakeTonePinyin. The two writers share saveTable, which first sizes the table from the
 * total field lengths, then appends every row and saves.
 */
#include "install/builders/convlib_data/pinyin_tables.h"

#include <map>

#include "convlib/hpindata/pinyin_data.h"
#include "convlib/hpinfake/fake_tone_pinyin.h"
#include "convlib/hpintpin/romanizer.h"
#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "platform/win32/codepage.h"

namespace convlibdata {
namespace {

// Indexed by tone minus one: tone 1 has no mark, and tone 5 gets the neutral-tone dot.
constexpr std::u16string_view kZhuyinMarks[5] = {u"", u"\u02CA", u"\u02C7", u"\u02CB", u"\u02D9"};

std::u16string wide(const std::string& ascii) { return kv::win32::fromUtf8(ascii); }

// Appends the records and saves the table; false with `error` set.
template <class Table, class Rows, class Fields>
bool saveTable(Table& table, const Rows& rows, Fields fieldsOf, const std::filesystem::path& path, std::string* error) {
  // The first pass counts each field's length plus one unit, so the table can be given its full
  // capacity before anything is appended.
  LONG units = 0;
  for (const auto& row : rows)
    for (const std::u16string& f : fieldsOf(row)) units += static_cast<LONG>(f.size()) + 1;
  // One spare record and one spare unit are added beyond the counted totals.
  table.SetCapacities(static_cast<LONG>(rows.size()) + 1, units + 1);
  for (const auto& row : rows) {
    const auto fields = fieldsOf(row);
    std::vector<std::u16string_view> views(fields.begin(), fields.end());
    if (!table.Append(views)) {
      if (error) *error = "cannot hold the records (table code " + std::to_string(table.GetLastError()) + ")";
      return false;
    }
  }
  const std::u16string target = kv::win32::fromUtf8(std::filesystem::absolute(path).string());
  // Any save failure is reported with the table's own error code.
  if (!table.Save(target.c_str(), TRUE)) {
    if (error) *error = path.string() + ": cannot be written (table code " + std::to_string(table.GetLastError()) + ")";
    return false;
  }
  return true;
}

}  // namespace

std::vector<ZhuyinPinyinPair> LibraryPairs() {
  std::vector<ZhuyinPinyinPair> pairs;
  for (const ZhuyinPair& p : BuiltinZhuyinPairs())
    pairs.push_back({std::u16string(p.zhuyin), kv::win32::toUtf8(p.pinyin)});
  return pairs;
}

std::vector<PinyinDataRecord> MakePinyinDataRecords(std::string* error) {
  // One spelling per syllable: the pairs write ㄌㄩ twice (lv, lyu), and so
  // on; the first of each Zhuyin serves, the rules give the other forms.
  std::map<std::u16string, std::string> syllables;
  // emplace keeps the first pinyin seen for a Zhuyin, so ㄌㄩ keeps lv and drops lyu; the map also
  // orders the syllables by Zhuyin.
  for (const ZhuyinPinyinPair& p : LibraryPairs()) syllables.emplace(p.zhuyin, p.pinyin);
  const CFakeTonePinyin marks;
  std::vector<PinyinDataRecord> records;
  for (const auto& [zhuyin, pinyin] : syllables) {
    // A single unromanizable spelling discards every record built so far.
    const std::optional<Romanization> r = Romanize(pinyin);
    if (!r) {
      if (error) *error = "no romanization of " + pinyin;
      return {};
    }
    // Only l and n with a ü final differ across these three; for any other syllable all three
    // equal the input spelling.
    const std::u16string lv = wide(HanyuWithUmlaut(pinyin, UmlautSpelling::V));
    const std::u16string lyu = wide(HanyuWithUmlaut(pinyin, UmlautSpelling::Yu));
    const std::u16string lu = wide(HanyuWithUmlaut(pinyin, UmlautSpelling::U));
    // Five tones for each syllable, so 415 syllables give 2,075 records.
    for (int tone = 1; tone <= 5; ++tone) {
      const std::u16string digit(1, static_cast<char16_t>(u'0' + tone));
      // For lv in tone 3 the first three fields are "lv3", "lyu3" and "lu3", and field 7 is ㄌㄩ
      // with the third-tone mark.
      PinyinDataRecord rec = {
          lv + digit,
          lyu + digit,
          lu + digit,
          wide(r->tongyong) + digit,
          wide(r->mps2) + digit,
          wide(r->wadeGiles) + digit,
          wide(r->yale) + digit,
          zhuyin + std::u16string(kZhuyinMarks[tone - 1]),
          marks.ConvertSyllable(lv + digit, false),
          marks.ConvertSyllable(wide(r->tongyong) + digit, false),
          marks.ConvertSyllable(lv + digit, true),
          digit,
      };
      // Fields 8 to 10 are the CFakeTonePinyin conversions, and an empty result from any of them
      // is treated as failure.
      for (int f : {8, 9, 10}) {
        if (rec[static_cast<size_t>(f)].empty()) {
          if (error) *error = "no fake-tone form of " + pinyin + std::to_string(tone);
          return {};
        }
      }
      records.push_back(std::move(rec));
    }
  }
  return records;
}

bool WritePinyinDataTable(const std::vector<PinyinDataRecord>& records, const std::filesystem::path& path,
                          std::string* error) {
  CHPinDataTBL21 table;
  // A record is already an array of twelve fields, so the field function returns it unchanged.
  return saveTable(
      table, records, [](const PinyinDataRecord& r) { return r; }, path, error);
}

bool WriteRomanizationTable(const std::vector<Romanization>& rows, const std::filesystem::path& path,
                            std::string* error) {
  CRomanizationTable table;
  // Each row becomes five fields in the order Hanyu, Tongyong, MPS II, Wade-Giles, Yale.
  return saveTable(
      table, rows,
      [](const Romanization& r) {
        return std::array<std::u16string, 5>{wide(r.hanyu), wide(r.tongyong), wide(r.mps2), wide(r.wadeGiles),
                                             wide(r.yale)};
      },
      path, error);
}

}  // namespace convlibdata
