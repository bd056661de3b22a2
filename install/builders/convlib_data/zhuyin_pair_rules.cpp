/*
 * Builds the conversion library's Zhuyin–pinyin pair table from a set of toneless ASCII pinyin
 * syllables. SyllableInventory gathers the letters of every kMandarin and kHanyuPinlu reading.
 * MakeZhuyinPairs adjusts that set, converts each syllable with ZhuyinOfPinyin, expands ü after l
 * and n into its spellings and sorts the rows. CheckZhuyinPairs then tests the made rows, and
 * PairsAsSource prints them as initialisers. The tables here are read-only, so the functions share
 * no changing state.
 */
#include "install/builders/convlib_data/zhuyin_pair_rules.h"

#include <algorithm>
#include <map>

#include "platform/win32/codepage.h"

namespace convlibdata {
namespace {

// Initials, two-letter ones first so that "zh" is not read as "z".
struct Initial {
  std::string_view letters;
  std::u16string_view zhuyin;
};
// clang-format off
constexpr Initial kInitials[] = {
    {"zh", u"ㄓ"}, {"ch", u"ㄔ"}, {"sh", u"ㄕ"},
    {"b", u"ㄅ"}, {"p", u"ㄆ"}, {"m", u"ㄇ"}, {"f", u"ㄈ"}, {"d", u"ㄉ"}, {"t", u"ㄊ"}, {"n", u"ㄋ"},
    {"l", u"ㄌ"}, {"g", u"ㄍ"}, {"k", u"ㄎ"}, {"h", u"ㄏ"}, {"j", u"ㄐ"}, {"q", u"ㄑ"}, {"x", u"ㄒ"},
    {"r", u"ㄖ"}, {"z", u"ㄗ"}, {"c", u"ㄘ"}, {"s", u"ㄙ"},
};

// Finals after an initial (and, but for those beginning with i, u or ü, on
// their own).
const std::map<std::string_view, std::u16string_view> kFinals = {
    {"a", u"ㄚ"}, {"o", u"ㄛ"}, {"e", u"ㄜ"}, {"ai", u"ㄞ"}, {"ei", u"ㄟ"}, {"ao", u"ㄠ"}, {"ou", u"ㄡ"},
    {"an", u"ㄢ"}, {"en", u"ㄣ"}, {"ang", u"ㄤ"}, {"eng", u"ㄥ"}, {"er", u"ㄦ"}, {"ong", u"ㄨㄥ"},
    {"i", u"ㄧ"}, {"ia", u"ㄧㄚ"}, {"io", u"ㄧㄛ"}, {"ie", u"ㄧㄝ"}, {"iai", u"ㄧㄞ"}, {"iao", u"ㄧㄠ"},
    {"iu", u"ㄧㄡ"}, {"ian", u"ㄧㄢ"}, {"in", u"ㄧㄣ"}, {"iang", u"ㄧㄤ"}, {"ing", u"ㄧㄥ"}, {"iong", u"ㄩㄥ"},
    {"u", u"ㄨ"}, {"ua", u"ㄨㄚ"}, {"uo", u"ㄨㄛ"}, {"uai", u"ㄨㄞ"}, {"ui", u"ㄨㄟ"}, {"uan", u"ㄨㄢ"},
    {"un", u"ㄨㄣ"}, {"uang", u"ㄨㄤ"}, {"ueng", u"ㄨㄥ"},
    {"v", u"ㄩ"}, {"ve", u"ㄩㄝ"}, {"van", u"ㄩㄢ"}, {"vn", u"ㄩㄣ"},
};

// Syllables without an initial that begin with y or w: the final they spell.
const std::map<std::string_view, std::string_view> kYwSpellings = {
    {"yi", "i"}, {"ya", "ia"}, {"yo", "io"}, {"ye", "ie"}, {"yai", "iai"}, {"yao", "iao"}, {"you", "iu"},
    {"yan", "ian"}, {"yin", "in"}, {"yang", "iang"}, {"ying", "ing"}, {"yong", "iong"},
    {"yu", "v"}, {"yue", "ve"}, {"yuan", "van"}, {"yun", "vn"},
    {"wu", "u"}, {"wa", "ua"}, {"wo", "uo"}, {"wai", "uai"}, {"wei", "ui"}, {"wan", "uan"}, {"wen", "un"},
    {"wang", "uang"}, {"weng", "ueng"},
};
// clang-format on

bool isRetroflexOrSibilant(std::string_view initial) {
  // These initials take the bare Zhuyin letter for a following i: zhi is ㄓ and si is ㄙ, with no ㄧ.
  return initial == "zh" || initial == "ch" || initial == "sh" || initial == "r" || initial == "z" || initial == "c" ||
         initial == "s";
}

// Syllables of the suite's table that the readings lack, and one it leaves out.
constexpr std::string_view kAddedSyllables[] = {"fueng", "yai", "lvan"};
constexpr std::string_view kDroppedSyllables[] = {"den"};

// The ASCII spellings of a syllable in the table: ü after l and n twice.
std::vector<std::string> spellingsOf(const std::string& syllable) {
  // For example, lvan gives lvan and lyuan, and lv gives lv and lyu. lve gives only lue, and nve
  // gives only nue.
  if (syllable.size() >= 2 && (syllable[0] == 'l' || syllable[0] == 'n') && syllable[1] == 'v') {
    const std::string rest = syllable.substr(2);
    if (rest == "e") return {syllable.substr(0, 1) + "ue"};
    return {syllable, syllable.substr(0, 1) + "yu" + rest};
  }
  return {syllable};
}

}  // namespace

std::optional<std::u16string> ZhuyinOfPinyin(std::string_view pinyin) {
  // y and w are not initials, so these spellings are tried first. For example, you → iu → ㄧㄡ.
  // Every value here is a key of kFinals, so at() always finds it.
  if (auto yw = kYwSpellings.find(pinyin); yw != kYwSpellings.end()) return std::u16string(kFinals.at(yw->second));
  // The first initial that matches is the only one tried. Because the two-letter initials are
  // listed first, shan takes sh and is never read as s plus han.
  for (const Initial& initial : kInitials) {
    if (!pinyin.starts_with(initial.letters)) continue;
    std::string final(pinyin.substr(initial.letters.size()));
    // An initial alone, such as m, has no Zhuyin, and neither has an initial before er.
    if (final.empty() || final == "er") return std::nullopt;
    if (final == "i" && isRetroflexOrSibilant(initial.letters)) return std::u16string(initial.zhuyin);
    const bool palatal = initial.letters == "j" || initial.letters == "q" || initial.letters == "x";
    if (palatal) {
      // After j, q and x the u is ü; only finals of i and ü follow them.
      if (final[0] == 'u') final[0] = 'v';
      // For example, ju becomes jv and gives ㄐㄩ, and jiong gives ㄐㄩㄥ. ja falls out here.
      if (final[0] != 'i' && final[0] != 'v') return std::nullopt;
    }
    auto f = kFinals.find(final);
    if (f == kFinals.end()) return std::nullopt;
    // Other initials take any final, so fiao gives ㄈㄧㄠ and fueng gives ㄈㄨㄥ.
    return std::u16string(initial.zhuyin) + std::u16string(f->second);
  }
  // Without an initial, finals in i, u or ü must be spelt with y or w, so bare i, u and v get
  // nothing. hm and wong reach here too and miss kFinals.
  if (pinyin.empty() || pinyin[0] == 'i' || pinyin[0] == 'u' || pinyin[0] == 'v') return std::nullopt;
  auto f = kFinals.find(pinyin);
  // Rejecting ㄨ drops a bare ong. Syllables such as a → ㄚ and er → ㄦ pass.
  if (f == kFinals.end() || f->second.front() == u'ㄨ') return std::nullopt;
  return std::u16string(f->second);
}

// The set keeps each syllable once, so ni found in both fields counts once.
std::set<std::string> SyllableInventory(const UnihanReadings& readings) {
  std::set<std::string> syllables;
  for (const auto& [code, list] : readings.mandarin)
    for (const PinyinSyllable& s : list) syllables.insert(s.letters);
  for (const auto& [code, list] : readings.pinlu)
    for (const auto& [s, count] : list) syllables.insert(s.letters);
  return syllables;
}

std::vector<ZhuyinPinyinPair> MakeZhuyinPairs(const std::set<std::string>& inventory) {
  std::set<std::string> syllables = inventory;
  for (std::string_view s : kAddedSyllables) syllables.insert(std::string(s));
  // Dropping comes after adding, so den stays out whatever the inventory holds.
  for (std::string_view s : kDroppedSyllables) syllables.erase(std::string(s));
  std::vector<ZhuyinPinyinPair> pairs;
  for (const std::string& syllable : syllables) {
    std::optional<std::u16string> zhuyin = ZhuyinOfPinyin(syllable);
    if (!zhuyin) continue;
    // Each extra spelling adds a row with the same Zhuyin, which is how the row count can exceed
    // the count of distinct Zhuyin in the check.
    for (std::string& spelling : spellingsOf(syllable)) pairs.push_back({*zhuyin, std::move(spelling)});
  }
  // In byte order a prefix sorts first, so lyu lands just before lyuan.
  std::sort(pairs.begin(), pairs.end(),
            [](const ZhuyinPinyinPair& a, const ZhuyinPinyinPair& b) { return a.pinyin < b.pinyin; });
  // The one break in the order: lyuan before lyu.
  auto lyu = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.pinyin == "lyu"; });
  auto lyuan = std::find_if(pairs.begin(), pairs.end(), [](const auto& p) { return p.pinyin == "lyuan"; });
  // The two rows are swapped only when they are adjacent; otherwise the order is left as it is.
  if (lyu != pairs.end() && lyuan != pairs.end() && lyuan == lyu + 1) std::iter_swap(lyu, lyuan);
  return pairs;
}

bool CheckZhuyinPairs(const std::vector<ZhuyinPinyinPair>& pairs, std::string* error) {
  // error may be null. The lambda returns false, so every test can return it.
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (pairs.size() != 418) return fail("the table has " + std::to_string(pairs.size()) + " rows, not 418");
  std::vector<std::u16string> zhuyin;
  for (const auto& p : pairs) zhuyin.push_back(p.zhuyin);
  std::sort(zhuyin.begin(), zhuyin.end());
  // After sorting and removing duplicates, a Zhuyin string's position in code-unit order is its
  // syllable number.
  zhuyin.erase(std::unique(zhuyin.begin(), zhuyin.end()), zhuyin.end());
  if (zhuyin.size() != 415) return fail(std::to_string(zhuyin.size()) + " distinct Zhuyin, not 415");
  struct Number {
    int number;
    std::u16string_view zhuyin;
  };
  // clang-format off
  constexpr Number kNumbers[] = {
      {0, u"ㄅㄚ"}, {1, u"ㄅㄛ"}, {9, u"ㄅㄧ"}, {115, u"ㄋㄧ"}, {199, u"ㄏㄠ"}, {255, u"ㄒㄩㄥ"}, {256, u"ㄓ"},
      {378, u"ㄚ"}, {389, u"ㄦ"}, {390, u"ㄧ"}, {401, u"ㄨ"}, {410, u"ㄩ"}, {414, u"ㄩㄥ"},
  };
  // clang-format on
  for (const Number& n : kNumbers) {
    // The size test above guarantees 415 entries, so every index up to 414 is in range.
    if (zhuyin[static_cast<size_t>(n.number)] != n.zhuyin)
      return fail("syllable number " + std::to_string(n.number) + " is " +
                  kv::win32::toUtf8(zhuyin[static_cast<size_t>(n.number)]) + ", not " + kv::win32::toUtf8(n.zhuyin));
  }
  // clang-format off
  const ZhuyinPinyinPair kRows[] = {
      {u"ㄓ", "zhi"}, {u"ㄦ", "er"}, {u"ㄐㄩㄥ", "jiong"}, {u"ㄩㄥ", "yong"}, {u"ㄨㄥ", "weng"}, {u"ㄌㄛ", "lo"},
      {u"ㄧㄛ", "yo"}, {u"ㄌㄩㄝ", "lue"}, {u"ㄋㄩㄝ", "nue"}, {u"ㄈㄧㄠ", "fiao"}, {u"ㄈㄨㄥ", "fueng"}, {u"ㄧㄞ", "yai"},
  };
  // clang-format on
  for (const auto& row : kRows) {
    // The defaulted == compares both Zhuyin and pinyin, so a row spelt differently counts as
    // missing.
    if (std::find(pairs.begin(), pairs.end(), row) == pairs.end())
      return fail("the row " + kv::win32::toUtf8(row.zhuyin) + " " + row.pinyin + " is missing");
  }
  // Earlier tests guarantee 418 rows, so front() and back() have elements.
  if (pairs.front() != ZhuyinPinyinPair{u"ㄚ", "a"} || pairs.back() != ZhuyinPinyinPair{u"ㄗㄨㄛ", "zuo"})
    return fail("the table does not run from a to zuo");
  // Testing the Zhuyin ㄉㄣ catches den under any pinyin spelling.
  for (const auto& p : pairs)
    if (p.zhuyin == u"ㄉㄣ") return fail("den is in the table");
  return true;
}

std::string PairsAsSource(const std::vector<ZhuyinPinyinPair>& pairs) {
  std::string text;
  // The pinyin is ASCII and goes into the u"" literal as it is. The Zhuyin is written out in
  // UTF-8.
  for (const auto& p : pairs) text += "{u\"" + kv::win32::toUtf8(p.zhuyin) + "\", u\"" + p.pinyin + "\"},\n";
  return text;
}

}  // namespace convlibdata
