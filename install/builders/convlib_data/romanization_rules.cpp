/*
 * Romanizes a Hanyu pinyin syllable into Tongyong, MPS II, Wade-Giles and Yale. parse splits the
 * spelling into an initial and a full-form final and rejects spellings the tables cannot place.
 * Each system's function then combines table forms with its own adjustments, and Romanize runs
 * parse once before calling all four. MakeRomanizationRows turns the pair spellings into the
 * sorted row list, and CheckRomanizationRows tests that list against fixed expectations.
 * HanyuWithUmlaut respells ü syllables, and RomanizationRowsAsSource prints rows as initializer
 * text.
 */
#include "install/builders/convlib_data/romanization_rules.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace convlibdata {
namespace {

// A syllable as the rules see it: its Hanyu initial ("" for none) and its
// final in full form ("iou", "uei", "uen" rather than the contracted "iu",
// "ui", "un"; "v" for ü; "-i" for the empty rhyme of zhi ... si; "eh" for ê).
struct Syllable {
  std::string initial;
  std::string final;
};

// The two-letter initials come first, so the prefix match in parse takes "zh" for "zhang" before
// "z" can match.
constexpr std::string_view kInitials[] = {"zh", "ch", "sh", "b", "p", "m", "f", "d", "t", "n", "l",
                                          "g",  "k",  "h",  "j", "q", "x", "r", "z", "c", "s"};

// Syllables without an initial spelled with y or w, and their finals.
// clang-format off
const std::map<std::string_view, std::string_view> kYwSpellings = {
    {"yi", "i"}, {"ya", "ia"}, {"yo", "io"}, {"ye", "ie"}, {"yai", "iai"}, {"yao", "iao"}, {"you", "iou"},
    {"yan", "ian"}, {"yin", "in"}, {"yang", "iang"}, {"ying", "ing"}, {"yong", "iong"},
    {"yu", "v"}, {"yue", "ve"}, {"yuan", "van"}, {"yun", "vn"},
    {"wu", "u"}, {"wa", "ua"}, {"wo", "uo"}, {"wai", "uai"}, {"wei", "uei"}, {"wan", "uan"}, {"wen", "uen"},
    {"wang", "uang"}, {"weng", "ueng"},
};

// The forms of each final in the four systems: after an initial, and alone
// (a syllable without initial). Empty where the final never stands so.
struct FinalForms {
  // Besides giving the Tongyong spellings, an empty Tongyong field makes parse reject the final in
  // that position, so this pair decides which syllables exist.
  std::string_view tongyongAfter, tongyongAlone;
  std::string_view mps2After, mps2Alone;
  std::string_view wadeGilesAfter, wadeGilesAlone;
  std::string_view yaleAfter, yaleAlone;
};
// Keyed by full-form final; for example "uen" after an initial gives Tongyong "un" and MPS II
// "uen", and alone gives "wun" and "wen".
const std::map<std::string_view, FinalForms> kFinals = {
    //          Tongyong          MPS II            Wade-Giles         Yale
    {"a",    {"a",    "a",    "a",    "a",    "a",    "a",    "a",    "a"}},
    {"o",    {"o",    "o",    "o",    "o",    "o",    "o",    "o",    "o"}},
    {"e",    {"e",    "e",    "e",    "e",    "e",    "e",    "e",    "e"}},
    {"eh",   {"",     "e",    "",     "e",    "",     "eh",   "",     "eh"}},
    {"ai",   {"ai",   "ai",   "ai",   "ai",   "ai",   "ai",   "ai",   "ai"}},
    {"ei",   {"ei",   "ei",   "ei",   "ei",   "ei",   "ei",   "ei",   "ei"}},
    {"ao",   {"ao",   "ao",   "au",   "au",   "ao",   "ao",   "au",   "au"}},
    {"ou",   {"ou",   "ou",   "ou",   "ou",   "ou",   "ou",   "ou",   "ou"}},
    {"an",   {"an",   "an",   "an",   "an",   "an",   "an",   "an",   "an"}},
    {"en",   {"en",   "en",   "en",   "en",   "en",   "en",   "en",   "en"}},
    {"ang",  {"ang",  "ang",  "ang",  "ang",  "ang",  "ang",  "ang",  "ang"}},
    {"eng",  {"eng",  "eng",  "eng",  "eng",  "eng",  "eng",  "eng",  "eng"}},
    {"er",   {"",     "er",   "",     "er",   "",     "erh",  "",     "er"}},
    {"ong",  {"ong",  "",     "ung",  "",     "ung",  "",     "ung",  ""}},
    {"-i",   {"ih",   "",     "",     "",     "",     "",     "",     ""}},
    {"i",    {"i",    "yi",   "i",    "yi",   "i",    "i",    "i",    "yi"}},
    {"ia",   {"ia",   "ya",   "ia",   "ya",   "ia",   "ya",   "ya",   "ya"}},
    {"io",   {"",     "yo",   "",     "yo",   "",     "yo",   "",     "yo"}},
    {"ie",   {"ie",   "ye",   "ie",   "ye",   "ieh",  "yeh",  "ye",   "ye"}},
    {"iai",  {"",     "yai",  "",     "yai",  "",     "yai",  "",     "yai"}},
    {"iao",  {"iao",  "yao",  "iau",  "yau",  "iao",  "yao",  "yau",  "yau"}},
    {"iou",  {"iou",  "you",  "iou",  "you",  "iu",   "yu",   "you",  "you"}},
    {"ian",  {"ian",  "yan",  "ian",  "yan",  "ien",  "yen",  "yan",  "yan"}},
    {"in",   {"in",   "yin",  "in",   "yin",  "in",   "yin",  "in",   "yin"}},
    {"iang", {"iang", "yang", "iang", "yang", "iang", "yang", "yang", "yang"}},
    {"ing",  {"ing",  "ying", "ing",  "ying", "ing",  "ying", "ing",  "ying"}},
    {"iong", {"yong", "yong", "iung", "yung", "iung", "yung", "yung", "yung"}},
    {"u",    {"u",    "wu",   "u",    "wu",   "u",    "wu",   "u",    "wu"}},
    {"ua",   {"ua",   "wa",   "ua",   "wa",   "ua",   "wa",   "wa",   "wa"}},
    {"uo",   {"uo",   "wo",   "uo",   "wo",   "uo",   "wo",   "wo",   "wo"}},
    {"uai",  {"uai",  "wai",  "uai",  "wai",  "uai",  "wai",  "wai",  "wai"}},
    {"uei",  {"uei",  "wei",  "uei",  "wei",  "ui",   "wei",  "wei",  "wei"}},
    {"uan",  {"uan",  "wan",  "uan",  "wan",  "uan",  "wan",  "wan",  "wan"}},
    {"uen",  {"un",   "wun",  "uen",  "wen",  "un",   "wen",  "wun",  "wen"}},
    {"uang", {"uang", "wang", "uang", "wang", "uang", "wang", "wang", "wang"}},
    {"ueng", {"ong",  "wong", "ung",  "weng", "ung",  "weng", "ung",  "weng"}},
    {"v",    {"yu",   "yu",   "iu",   "yu",   "u",    "yu",   "yu",   "yu"}},
    {"ve",   {"yue",  "yue",  "iue",  "yue",  "ueh",  "yueh", "ywe",  "ywe"}},
    {"van",  {"yuan", "yuan", "iuan", "yuan", "uan",  "yuan", "ywan", "ywan"}},
    {"vn",   {"yun",  "yun",  "iun",  "yun",  "un",   "yun",  "yun",  "yun"}},
};

// The initials of each system, by Hanyu initial.
struct InitialForms {
  // One row for each Hanyu initial; Wade-Giles marks aspiration with an apostrophe, so p and b
  // both start with p, and p becomes "p'".
  std::string_view hanyu, tongyong, mps2, wadeGiles, yale;
};
// For example q gives Tongyong c, MPS II ch, Wade-Giles ch' and Yale ch; Yale syllables with x are
// built in yale() and do not use this row.
constexpr InitialForms kInitialForms[] = {
    {"b", "b", "b", "p", "b"},      {"p", "p", "p", "p'", "p"},     {"m", "m", "m", "m", "m"},
    {"f", "f", "f", "f", "f"},      {"d", "d", "d", "t", "d"},      {"t", "t", "t", "t'", "t"},
    {"n", "n", "n", "n", "n"},      {"l", "l", "l", "l", "l"},      {"g", "g", "g", "k", "g"},
    {"k", "k", "k", "k'", "k"},     {"h", "h", "h", "h", "h"},      {"j", "j", "j", "ch", "j"},
    {"q", "c", "ch", "ch'", "ch"},  {"x", "s", "sh", "hs", "sy"},   {"zh", "jh", "j", "ch", "j"},
    {"ch", "ch", "ch", "ch'", "ch"}, {"sh", "sh", "sh", "sh", "sh"}, {"r", "r", "r", "j", "r"},
    {"z", "z", "tz", "ts", "dz"},   {"c", "c", "ts", "ts'", "ts"},  {"s", "s", "s", "s", "s"},
};

// The empty rhyme (zhi, chi, shi, ri, zi, ci, si) in MPS II, Wade-Giles and
// Yale is spelled whole.
struct EmptyRhyme {
  // Used only when the final is "-i"; each field replaces the whole syllable, initial included.
  std::string_view initial, mps2, wadeGiles, yale;
};
constexpr EmptyRhyme kEmptyRhymes[] = {
    {"zh", "jr", "chih", "jr"}, {"ch", "chr", "ch'ih", "chr"}, {"sh", "shr", "shih", "shr"},
    {"r", "r", "jih", "r"},     {"z", "tz", "tzu", "dz"},      {"c", "tsz", "tz'u", "tsz"},
    {"s", "sz", "ssu", "sz"},
};

// Wade-Giles spellings the table writes its own way: ê marked only here, and
// both readings of he.
const std::map<std::string_view, std::string_view> kWadeGilesExceptions = {
    {"zhe", "che^"}, {"ken", "k'e^n"}, {"reng", "je^ng"}, {"he", "he,ho"},
};
// clang-format on

const InitialForms& initialForms(std::string_view hanyu) {
  // A linear search over 21 rows.
  for (const InitialForms& f : kInitialForms)
    if (f.hanyu == hanyu) return f;
  return kInitialForms[0];  // never reached: the parser knows only these
}

// Exact match against a short literal list.
bool isOneOf(std::string_view s, std::initializer_list<std::string_view> list) {
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Returns no value for any spelling that cannot be mapped to a row of kFinals that is valid in its
// position. All four spelling functions depend on the final being a kFinals key.
std::optional<Syllable> parse(std::string_view hanyu) {
  // ê has no letters that the rest of the parser knows, so it gets the "eh" final directly.
  if (hanyu == "ê") return Syllable{"", "eh"};
  // Syllables spelled with y or w have no initial, and their final is read from the table rather
  // than from the letters.
  if (auto yw = kYwSpellings.find(hanyu); yw != kYwSpellings.end()) return Syllable{"", std::string(yw->second)};
  Syllable s;
  // The first matching initial is taken, and it must leave at least one letter, so the final below
  // is never empty after an initial.
  for (std::string_view initial : kInitials) {
    if (hanyu.starts_with(initial) && hanyu.size() > initial.size()) {
      s.initial = initial;
      break;
    }
  }
  // With no initial, the whole spelling is the final.
  std::string final(hanyu.substr(s.initial.size()));
  if (s.initial.empty()) {
    // A syllable without an initial must start with a letter other than i, u or v; those forms are
    // spelled with y or w and were handled above.
    if (final.empty() || final[0] == 'i' || final[0] == 'u' || final[0] == 'v') return std::nullopt;
  } else if (final == "i" && isOneOf(s.initial, {"zh", "ch", "sh", "r", "z", "c", "s"})) {
    // After a retroflex or dental sibilant, i is the empty rhyme, so "zhi" becomes zh + "-i".
    final = "-i";
  } else if (isOneOf(s.initial, {"j", "q", "x"})) {
    // After j, q and x, u stands for ü: "ju" gets the final "v", and "quan" gets "van".
    if (final[0] == 'u') final[0] = 'v';
    // Only i and ü finals may follow j, q and x, so "ja" is rejected.
    if (final[0] != 'i' && final[0] != 'v') return std::nullopt;
  } else if (isOneOf(s.initial, {"l", "n"}) && (final.starts_with("yu") || final == "ue")) {
    // lyu, lyue, lyuan and the pairs' lue, nue: ü.
    final = final == "ue" ? "ve" : "v" + final.substr(2);
  }
  // ü follows only j, q, x, l and n (and no initial).
  if (final[0] == 'v' && !s.initial.empty() && !isOneOf(s.initial, {"j", "q", "x", "l", "n"})) return std::nullopt;
  // The contracted finals are expanded so each one has a single table key: "qiu" becomes q +
  // "iou", and "dui" becomes d + "uei".
  if (final == "iu") final = "iou";
  if (final == "ui") final = "uei";
  if (final == "un") final = "uen";
  // Any final not in the table is rejected, which keeps the kFinals.at call in Romanize from
  // throwing.
  auto forms = kFinals.find(final);
  if (forms == kFinals.end()) return std::nullopt;
  // A final with no form after an initial, such as "er", cannot have one; a final with no form
  // alone, such as "-i", needs one.
  if (!s.initial.empty() && forms->second.tongyongAfter.empty()) return std::nullopt;
  if (s.initial.empty() && forms->second.tongyongAlone.empty()) return std::nullopt;
  s.final = final;
  return s;
}

// "zhi" gives "jh" + "ih" = "jhih", and "feng" gives "fong" through the labial rule below.
std::string tongyong(const Syllable& s, const FinalForms& f) {
  if (s.initial.empty()) return std::string(f.tongyongAlone);
  std::string_view final = f.tongyongAfter;
  // eng is ong after the labials.
  if (s.final == "eng" && isOneOf(s.initial, {"b", "p", "m", "f"})) final = "ong";
  return std::string(initialForms(s.initial).tongyong) + std::string(final);
}

// Returns null for any final other than "-i", so callers can test and use it in one step.
const EmptyRhyme* emptyRhyme(const Syllable& s) {
  if (s.final != "-i") return nullptr;
  for (const EmptyRhyme& e : kEmptyRhymes)
    if (e.initial == s.initial) return &e;
  return nullptr;
}

// A syllable without an initial uses the alone form; "ci" is spelled whole as "tsz".
std::string mps2(const Syllable& s, const FinalForms& f) {
  if (s.initial.empty()) return std::string(f.mps2Alone);
  if (const EmptyRhyme* e = emptyRhyme(s)) return std::string(e->mps2);
  return std::string(initialForms(s.initial).mps2) + std::string(f.mps2After);
}

// The exception lookup runs before every other rule, so "he" always becomes "he,ho" even though g,
// k and h would otherwise give "ho".
std::string wadeGiles(const Syllable& s, const FinalForms& f, std::string_view hanyu) {
  if (auto e = kWadeGilesExceptions.find(hanyu); e != kWadeGilesExceptions.end()) return std::string(e->second);
  if (s.initial.empty()) return std::string(f.wadeGilesAlone);
  if (const EmptyRhyme* e = emptyRhyme(s)) return std::string(e->wadeGiles);
  // The rules below replace the final taken from the table, so at most the last one that applies
  // is kept.
  const bool velar = isOneOf(s.initial, {"g", "k", "h"});
  std::string final(f.wadeGilesAfter);
  if (s.final == "e" && velar) final = "o";                               // ko, k'o, ho
  if (s.final == "uo" && !velar && s.initial != "sh") final = "o";        // to, lo, cho, but kuo, shuo
  // The table's form after an initial is "ui", so "gui" becomes "kuei" while "dui" stays "tui".
  if (s.final == "uei" && isOneOf(s.initial, {"g", "k"})) final = "uei";  // kuei, k'uei
  // "lvan" gives "l" + "uen" = "luen", the row the checks expect.
  if (s.final == "van" && s.initial == "l") final = "uen";                // lüen
  return std::string(initialForms(s.initial).wadeGiles) + final;
}

// "bo" gives "bwo"; "xi" gives "syi", and "xue" turns "ywe" into "we", giving "sywe".
std::string yale(const Syllable& s, const FinalForms& f) {
  if (s.initial.empty()) return std::string(f.yaleAlone);
  if (const EmptyRhyme* e = emptyRhyme(s)) return std::string(e->yale);
  std::string final(f.yaleAfter);
  if (s.final == "o" && isOneOf(s.initial, {"b", "p", "m", "f"})) final = "wo";  // bwo
  if (s.initial == "x") {
    // sy + the final without its own y: syi, sya, syu, sywe.
    if (final.starts_with('y')) final.erase(0, 1);
    return "sy" + final;
  }
  return std::string(initialForms(s.initial).yale) + final;
}

}  // namespace

// The ê row is stored with the Hanyu "e", so it differs from the plain e row only in its other
// fields; Wade-Giles receives that stored "e", which has no exception.
std::optional<Romanization> Romanize(std::string_view hanyu) {
  std::optional<Syllable> s = parse(hanyu);
  if (!s) return std::nullopt;
  const FinalForms& f = kFinals.at(s->final);
  Romanization r;
  r.hanyu = hanyu == "ê" ? "e" : std::string(hanyu);
  r.tongyong = tongyong(*s, f);
  r.mps2 = mps2(*s, f);
  r.wadeGiles = wadeGiles(*s, f, r.hanyu);
  r.yale = yale(*s, f);
  return r;
}

// Only l or n with a ü final is respelled; any other spelling, or one that does not parse, comes
// back unchanged. "lyue" parses to l + "ve", giving "lve", "lyue" or "lue".
std::string HanyuWithUmlaut(std::string_view hanyu, UmlautSpelling spelling) {
  std::optional<Syllable> s = parse(hanyu);
  if (!s || !isOneOf(s->initial, {"l", "n"}) || !isOneOf(s->final, {"v", "ve", "van", "vn"})) return std::string(hanyu);
  const std::string rest = s->final.substr(1);
  switch (spelling) {
    case UmlautSpelling::V:
      return s->initial + "v" + rest;
    case UmlautSpelling::Yu:
      return s->initial + "yu" + rest;
    case UmlautSpelling::U:
      break;
  }
  return s->initial + "u" + rest;
}

// Keeps the first copy of each pair spelling that is not left out, then adds the four extra
// spellings only when they are missing. Spellings that fail to romanize are dropped without
// notice.
std::vector<Romanization> MakeRomanizationRows(const std::vector<ZhuyinPinyinPair>& pairs) {
  // Pair syllables that the published tables give no row of their own, and
  // syllables of those tables (with lve and nve, the other spelling of the
  // pairs' lue and nue) that the pairs may lack.
  static const std::set<std::string_view> kLeftOut = {"biang", "cei", "chua", "din", "fiao", "fueng",
                                                      "kei",   "lo",  "nun",  "rua", "tei"};
  std::set<std::string> seen;
  std::vector<std::string> spellings;
  for (const ZhuyinPinyinPair& p : pairs)
    if (!kLeftOut.contains(p.pinyin) && seen.insert(p.pinyin).second) spellings.push_back(p.pinyin);
  for (std::string_view extra : {"dia", "zhei", "lve", "nve"})
    if (seen.insert(std::string(extra)).second) spellings.emplace_back(extra);
  // The flag marks the ê row, whose stored Hanyu "e" cannot tell it apart from the plain e row
  // when sorting.
  std::vector<std::pair<Romanization, bool>> rows;  // with "is the ê row"
  for (const std::string& s : spellings) {
    std::optional<Romanization> r = Romanize(s);
    if (r) rows.emplace_back(*r, false);
  }
  if (std::optional<Romanization> eh = Romanize("ê")) rows.emplace_back(*eh, true);
  // Sorts by length, then by letters; with ê compared as "o~", the one-letter rows come out a, e,
  // o, then ê, which is the start CheckRomanizationRows requires.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    const std::string& x = a.first.hanyu;
    const std::string& y = b.first.hanyu;
    if (x.size() != y.size()) return x.size() < y.size();
    // "o" stands between the two "e" rows: compare the ê row as "o~".
    const std::string xs = a.second ? "o~" : x;
    const std::string ys = b.second ? "o~" : y;
    return xs < ys;
  });
  std::vector<Romanization> out;
  out.reserve(rows.size());
  for (auto& [r, eh] : rows) out.push_back(std::move(r));
  return out;
}

// Checks the row count, a set of fully quoted rows, the first and last rows, spellings that must
// or must not be present, and where circumflexes may appear. It stops at the first mismatch.
bool CheckRomanizationRows(const std::vector<Romanization>& rows, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  // 411 rows of the published syllables and the two pair spellings lue, nue.
  if (rows.size() != 413) return fail("the table has " + std::to_string(rows.size()) + " rows, not 413");
  // clang-format off
  const Romanization kQuoted[] = {
      {"a", "a", "a", "a", "a"},          {"e", "e", "e", "e", "e"},
      {"o", "o", "o", "o", "o"},          {"e", "e", "e", "eh", "eh"},
      {"bo", "bo", "bo", "po", "bwo"},     {"ci", "cih", "tsz", "tz'u", "tsz"},
      {"er", "er", "er", "erh", "er"},     {"he", "he", "he", "he,ho", "he"},
      {"ju", "jyu", "jiu", "chu", "jyu"},  {"lv", "lyu", "liu", "lu", "lyu"},
      {"nv", "nyu", "niu", "nu", "nyu"},   {"qu", "cyu", "chiu", "ch'u", "chyu"},
      {"ri", "rih", "r", "jih", "r"},      {"si", "sih", "sz", "ssu", "sz"},
      {"xi", "si", "shi", "hsi", "syi"},   {"yi", "yi", "yi", "i", "yi"},
      {"zi", "zih", "tz", "tzu", "dz"},    {"chi", "chih", "chr", "ch'ih", "chr"},
      {"ken", "ken", "ken", "k'e^n", "ken"}, {"lve", "lyue", "liue", "lueh", "lywe"},
      {"lyu", "lyu", "liu", "lu", "lyu"},  {"nve", "nyue", "niue", "nueh", "nywe"},
      {"nyu", "nyu", "niu", "nu", "nyu"},  {"zhe", "jhe", "je", "che^", "je"},
      {"zhi", "jhih", "jr", "chih", "jr"}, {"wen", "wun", "wen", "wen", "wen"},
      {"feng", "fong", "feng", "feng", "feng"}, {"lvan", "lyuan", "liuan", "luen", "lywan"},
      {"reng", "reng", "reng", "je^ng", "reng"}, {"weng", "wong", "weng", "weng", "weng"},
      {"yong", "yong", "yung", "yung", "yung"}, {"lyuan", "lyuan", "liuan", "luen", "lywan"},
      {"jiong", "jyong", "jiung", "chiung", "jyung"}, {"zhuang", "jhuang", "juang", "chuang", "jwang"},
  };
  // clang-format on
  for (const Romanization& q : kQuoted) {
    // The whole row must match, all five fields, not just the Hanyu spelling.
    if (std::find(rows.begin(), rows.end(), q) == rows.end())
      return fail("no row " + q.hanyu + " " + q.tongyong + " " + q.mps2 + " " + q.wadeGiles + " " + q.yale);
  }
  auto hanyuAt = [&](size_t i) { return rows[i].hanyu; };
  if (hanyuAt(0) != "a" || hanyuAt(1) != "e" || hanyuAt(2) != "o" || hanyuAt(3) != "e" || rows[3].wadeGiles != "eh")
    return fail("the table does not begin a, e, o, e");
  const size_t n = rows.size();
  // The count check above makes these indexes valid; the six-letter spellings sort last, in letter
  // order.
  if (hanyuAt(n - 3) != "chuang" || hanyuAt(n - 2) != "shuang" || hanyuAt(n - 1) != "zhuang")
    return fail("the table does not end chuang, shuang, zhuang");
  std::set<std::string> hanyu;
  for (const Romanization& r : rows) hanyu.insert(r.hanyu);
  for (const char* present : {"yai", "yo", "dia", "nou", "shei", "zhei", "lue", "nue"})
    if (!hanyu.contains(present)) return fail(std::string("no row ") + present);
  for (const char* absent : {"chua", "fiao", "fueng", "kei", "lo", "nun", "rua", "tei"})
    if (hanyu.contains(absent)) return fail(std::string("a row ") + absent);
  // Circumflexes come only from the Wade-Giles exceptions, so any other row that has one is
  // rejected.
  for (const Romanization& r : rows) {
    const size_t carets = std::count(r.wadeGiles.begin(), r.wadeGiles.end(), '^');
    if (carets && r.hanyu != "zhe" && r.hanyu != "ken" && r.hanyu != "reng") return fail("a circumflex in " + r.hanyu);
  }
  return true;
}

// Prints one u"" initializer per row, in row order, with the fields inserted as they are.
std::string RomanizationRowsAsSource(const std::vector<Romanization>& rows) {
  std::string out;
  for (const Romanization& r : rows) {
    out += "{u\"" + r.hanyu + "\", u\"" + r.tongyong + "\", u\"" + r.mps2 + "\", u\"" + r.wadeGiles + "\", u\"" +
           r.yale + "\"},\n";
  }
  return out;
}

}  // namespace convlibdata
