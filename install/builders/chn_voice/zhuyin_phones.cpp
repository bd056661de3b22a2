/*
 * Maps Zhuyin syllable spellings to the voice's numbered phones and to the spellings that other
 * tools use. SplitSyllable is the core: it cuts a spelling into an optional initial, an optional
 * medial and a rhyme, numbered with the initials first, then the medials, then the rhymes.
 * EspeakPhonemes and Pinyin both start from that split and use KindOf to sort its phones back into
 * initial, medial and rhyme. MakeSyllablePhoneTable writes the names "P<number>" of every
 * syllable's phones into the engine's table.
 */
#include "install/builders/chn_voice/zhuyin_phones.h"

#include <cstdio>
#include <cstring>

#include "engine/text/syllable_table.h"

namespace chnvoice {

namespace {

// Initials and rhymes each form an unbroken range of letters, so their numbers come from offsets;
// the three medials are matched one by one.
constexpr char16_t kFirstLetter = u'ㄅ';  // U+3105
constexpr char16_t kLastInitial = u'ㄙ';  // U+3119
constexpr char16_t kFirstRhymeLetter = u'ㄚ';
constexpr char16_t kLastRhymeLetter = u'ㄦ';
constexpr char16_t kMedialLetters[3] = {u'ㄧ', u'ㄨ', u'ㄩ'};

// Phones 15-21 are the initials ㄓ..ㄙ, which alone take an apical vowel; kZ separates the retroflex
// ones (15-18) from the dental ones (19-21). Phones 38-40 are ㄧ ㄨ ㄩ as a whole rhyme, and 41 and
// 42 are the two apical vowels.
constexpr int kZh = 15, kR = 18, kZ = 19, kS = 21;
constexpr int kRhymeO = 26;
constexpr int kWholeI = 38, kApicalRetroflex = 41, kApicalDental = 42;

// For example, ㄇ gives 3; a letter outside ㄅ..ㄙ gives 0, meaning no initial.
int InitialOf(char16_t c) { return c >= kFirstLetter && c <= kLastInitial ? c - kFirstLetter + 1 : 0; }
int RhymeOf(char16_t c) {
  return c >= kFirstRhymeLetter && c <= kLastRhymeLetter ? c - kFirstRhymeLetter + kFirstRhyme : 0;
}
int MedialOf(char16_t c) {
  for (int k = 0; k < 3; ++k) {
    if (kMedialLetters[k] == c) return kFirstMedial + k;
  }
  return 0;
}

// The cmn voice's consonants for the 21 initials (aspiration written "h",
// retroflex ".", alveolo-palatal ";").
constexpr const char* kEspeakInitials[kInitialCount + 1] = {"",     "p",  "ph", "m",  "f",   "t",    "th", "n",
                                                            "l",    "k",  "kh", "x",  "tS;", "tS;h", "S;", "ts.",
                                                            "ts.h", "s.", "z.", "ts", "tsh", "s"};
// Indexed by tones 1-4; EspeakPhonemes returns before using slot 0.
constexpr const char* kTones[5] = {"", "55", "35", "214", "51"};

struct FinalText {
  const char* glide;
  const char* nucleus;
  const char* coda;
};

// The rhymes ㄚ..ㄦ after no medial.
constexpr FinalText kPlainRhymes[13] = {{"", "A", ""},  {"", "o", ""},  {"", "@", ""},  {"", "E", ""},  {"", "ai", ""},
                                        {"", "ei", ""}, {"", "Au", ""}, {"", "ou", ""}, {"", "a", "n"}, {"", "@", "n"},
                                        {"", "A", "N"}, {"", "@", "N"}, {"", "@r", ""}};

// `alone` means there is no initial, and that case is spelled with a glide where the voice needs
// one.
FinalText FinalOf(int initial, int medial, int rhyme) {
  const bool alone = initial == 0;
  if (medial == 0) {
    // Retroflex 41 is "i." and dental 42 is "i[".
    if (rhyme >= kApicalRetroflex) return {"", rhyme == kApicalRetroflex ? "i." : "i[", ""};
    // ㄨ alone is "wu": the voice says it with its glide.
    if (rhyme == kWholeI + 1 && alone) return {"w", "u", ""};
    // A medial letter that makes up the whole rhyme: ㄧ is "i", ㄩ is "y", and ㄨ after an initial is
    // "u".
    if (rhyme >= kWholeI) return {"", rhyme == kWholeI ? "i" : rhyme == kWholeI + 1 ? "u" : "y", ""};
    return kPlainRhymes[rhyme - kFirstRhyme];
  }
  // The offset follows kPlainRhymes, so ㄢ is 8 and ㄥ is 11.
  const int r = rhyme - kFirstRhyme;  // 0 ㄚ .. 12 ㄦ
  if (medial == kFirstMedial) {       // ㄧ
    // After ㄧ, four rhymes take their own spelling (ㄧㄡ "iou", ㄧㄢ "jEn", ㄧㄣ "in", ㄧㄥ "iN"); every
    // other rhyme adds the glide "j" to the plain rhyme.
    switch (r) {
      case 7:
        return {"", "iou", ""};
      case 8:
        return {"j", "E", "n"};
      case 9:
        return {"", "i", "n"};
      case 11:
        return {"", "i", "N"};
      default:
        return {"j", kPlainRhymes[r].nucleus, kPlainRhymes[r].coda};
    }
  }
  if (medial == kFirstMedial + 1) {  // ㄨ
    switch (r) {
      case 1:
        // After ㄨ, a syllable with no initial takes the glide "w"; with an initial, the vowels
        // merge into one nucleus ("uo", "uai", "uei", "ong"), and ㄨㄥ alone becomes "w u@ N".
        return alone ? FinalText{"w", "o", ""} : FinalText{"", "uo", ""};
      case 4:
        return alone ? FinalText{"w", "ai", ""} : FinalText{"", "uai", ""};
      case 5:
        return alone ? FinalText{"w", "ei", ""} : FinalText{"", "uei", ""};
      case 11:
        return alone ? FinalText{"w", "u@", "N"} : FinalText{"", "ong", ""};
      default:
        return {"w", kPlainRhymes[r].nucleus, kPlainRhymes[r].coda};
    }
  }
  // After ㄩ only ㄝ, ㄢ, ㄣ and ㄥ have their own spelling; any other rhyme gives a bare "y".
  switch (r) {  // ㄩ
    case 3:
      return {"", "yE", ""};
    case 8:
      return {"", "yE", "n"};
    case 9:
      return {"", "y", "n"};
    case 11:
      return {"", "yu", "N"};
    default:
      return {"", "y", ""};
  }
}

}  // namespace

PhoneKind KindOf(int phone) {
  // Relies on the numbering order; phone 0 also counts as an initial.
  if (phone <= kInitialCount) return PhoneKind::Initial;
  if (phone < kFirstRhyme) return PhoneKind::Medial;
  return PhoneKind::Rhyme;
}

// Every medial and rhyme is voiced; among the initials only ㄇ, ㄋ, ㄌ (3, 7, 8) and ㄖ are.
bool IsVoiced(int phone) { return phone > kInitialCount || phone == 3 || phone == 7 || phone == 8 || phone == kR; }

std::string PhoneName(int phone) { return "P" + std::to_string(phone); }

int PhoneNumber(std::string_view name) {
  // The inverse of PhoneName: "P42" gives 42, while "P0", "P07", "P4x" or a number above
  // kPhoneCount give 0.
  if (name.size() < 2 || name.size() > 3 || name[0] != 'P') return 0;
  int n = 0;
  for (char c : name.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return name[1] != '0' && n >= 1 && n <= kPhoneCount ? n : 0;
}

bool SplitSyllable(std::u16string_view zhuyin, SyllablePhoneList& out) {
  out.phones.clear();
  if (zhuyin.empty()) return false;
  const int initial = InitialOf(zhuyin[0]);
  std::u16string_view rest = initial ? zhuyin.substr(1) : zhuyin;
  if (initial) out.phones.push_back(initial);
  if (rest.empty()) {
    // ㄓ ㄔ ㄕ ㄖ alone take the retroflex vowel 41, ㄗ ㄘ ㄙ the dental vowel 42.
    if (initial >= kZh && initial <= kS) {
      out.phones.push_back(initial < kZ ? kApicalRetroflex : kApicalDental);
      return true;
    }
    // ㄅ ㄆ ㄇ ㄈ alone are read by their letter names: bo, po, mo, fo.
    if (initial >= 1 && initial <= 4) {
      out.phones.push_back(kRhymeO);
      return true;
    }
    // Any other initial alone, such as ㄉ, has no rhyme, so the split fails.
    return false;
  }
  const int medial = MedialOf(rest[0]);
  if (medial && rest.size() == 1) {
    // The medial becomes a whole-syllable rhyme: ㄧ gives 38, ㄨ 39, ㄩ 40.
    out.phones.push_back(kWholeI + (medial - kFirstMedial));
    return true;
  }
  if (medial) {
    out.phones.push_back(medial);
    rest = rest.substr(1);
  }
  // Exactly one rhyme letter must remain, so ㄚㄇ, which has two letters left, is rejected.
  if (rest.size() != 1 || RhymeOf(rest[0]) == 0) return false;
  out.phones.push_back(RhymeOf(rest[0]));
  return true;
}

std::string EspeakPhonemes(std::u16string_view zhuyin, int tone) {
  SyllablePhoneList list;
  // The neutral tone (5) and spellings that cannot be split give an empty string.
  if (!SplitSyllable(zhuyin, list) || tone < 1 || tone > 4) return {};
  int initial = 0, medial = 0, rhyme = 0;
  for (int p : list.phones) {
    if (KindOf(p) == PhoneKind::Initial)
      initial = p;
    else if (KindOf(p) == PhoneKind::Medial)
      medial = p;
    else
      rhyme = p;
  }
  const FinalText f = FinalOf(initial, medial, rhyme);
  // ㄇㄚ in tone 1 gives "[[m'A55]]": the tone digits follow the nucleus and come before any coda.
  return std::string("[[") + kEspeakInitials[initial] + f.glide + "'" + f.nucleus + kTones[tone] + f.coda + "]]";
}

std::string Pinyin(std::u16string_view zhuyin) {
  static constexpr const char* kInitials[kInitialCount + 1] = {
      "", "b", "p", "m", "f", "d", "t", "n", "l", "g", "k", "h", "j", "q", "x", "zh", "ch", "sh", "r", "z", "c", "s"};
  static constexpr const char* kRhymes[13] = {"a",  "o",  "e",  "e",   "ai",  "ei", "ao",
                                              "ou", "an", "en", "ang", "eng", "er"};
  static constexpr const char* kIFinals[13] = {"ia", "io",  "",   "ie",   "iai", "", "iao",
                                               "iu", "ian", "in", "iang", "ing", ""};
  static constexpr const char* kUFinals[13] = {"ua", "uo", "", "", "uai", "ui", "", "", "uan", "un", "uang", "ong", ""};
  static constexpr const char* kVFinals[13] = {"", "", "", "ve", "", "", "", "", "van", "vn", "", "iong", ""};
  SyllablePhoneList list;
  if (!SplitSyllable(zhuyin, list)) return "?";
  int initial = 0, medial = 0, rhyme = 0;
  for (int p : list.phones) {
    if (KindOf(p) == PhoneKind::Initial)
      initial = p;
    else if (KindOf(p) == PhoneKind::Medial)
      medial = p;
    else
      rhyme = p;
  }
  std::string final;
  if (rhyme >= kApicalRetroflex)
    final = "i";
  else if (rhyme >= kWholeI)
    final = rhyme == kWholeI ? "i" : rhyme == kWholeI + 1 ? "u" : "v";
  else if (medial == 0)
    final = kRhymes[rhyme - kFirstRhyme];
  else if (medial == kFirstMedial)
    final = kIFinals[rhyme - kFirstRhyme];
  else if (medial == kFirstMedial + 1)
    final = kUFinals[rhyme - kFirstRhyme];
  else
    final = kVFinals[rhyme - kFirstRhyme];
  // After j, q and x, ü is written u, so ㄐㄩ turns "v" into "ju"; only the first letter changes, so
  // "van" becomes "uan".
  const bool jqx = initial >= 12 && initial <= 14;
  if (jqx && (final[0] == 'v')) final[0] = 'u';
  // Without an initial, for example "ian" becomes "yan", "ve" becomes "yue", and "ong" becomes
  // "weng".
  if (initial == 0) {
    // Zero-initial spellings: y- and w- forms.
    if (final == "i" || final == "in" || final == "ing") return "y" + final;
    if (final == "u") return "wu";
    if (final[0] == 'i') return final == "iu" ? "you" : final == "iong" ? "yong" : "y" + final.substr(1);
    if (final[0] == 'u') return final == "ui" ? "wei" : final == "un" ? "wen" : "w" + final.substr(1);
    if (final == "ong") return "weng";
    if (final[0] == 'v') return "yu" + final.substr(1);
  }
  return kInitials[initial] + final;
}

bool MakeSyllablePhoneTable(SyllablePhoneTable& table) {
  table = {};
  // Syllable k fills slot k-1; the first spelling that cannot be split stops the build with a
  // message.
  for (int k = 1; k <= kSyllableCount; ++k) {
    SyllablePhoneList list;
    if (!SplitSyllable(ZhuyinSpelling(k), list)) {
      std::fprintf(stderr, "build_chn_voice: syllable %d has a spelling the phone set cannot write.\n", k);
      return false;
    }
    SyllablePhones& s = table[k - 1];
    s.count = static_cast<WORD>(list.phones.size());
    for (std::size_t p = 0; p < list.phones.size(); ++p) {
      const std::string name = PhoneName(list.phones[p]);
      // Only the characters are copied; the zeroed table from the start of this function supplies
      // the terminator that readers of names[p].data() rely on.
      std::memcpy(s.names[p].data(), name.data(), name.size());
    }
  }
  return true;
}

}  // namespace chnvoice
