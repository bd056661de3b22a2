// The character and word passes of the reading rules.
#include "engine/text/reading_rules.h"

#include <algorithm>
#include <vector>

#include "engine/text/chinese_codes.h"
#include "engine/text/chinese_dictionary.h"
#include "engine/text/reading_rules_piece.h"
#include "engine/text/syllable_table.h"

namespace {

// Characters (mostly simplified forms) read one way wherever they stand:
// the character, its tone and its syllable.
struct FixedReadingRow {
  char16_t character;
  BYTE tone;
  const char16_t* syllable;
};
// clang-format off
constexpr FixedReadingRow kFixedReadingRows[] = {
    {u'儿', 2, u"ㄦ"},
    {u'吁', 4, u"ㄩ"},
    {u'朴', 2, u"ㄆㄨ"},
    {u'虫', 2, u"ㄔㄨㄥ"},
    {u'坏', 4, u"ㄏㄨㄞ"},
    {u'杠', 4, u"ㄍㄤ"},
    {u'踫', 4, u"ㄆㄥ"},
    {u'厂', 3, u"ㄔㄤ"},
    {u'宁', 2, u"ㄋㄧㄥ"},
    {u'优', 1, u"ㄧㄡ"},
    {u'忏', 4, u"ㄔㄢ"},
    {u'吨', 4, u"ㄉㄨㄣ"},
    {u'扰', 3, u"ㄖㄠ"},
    {u'岭', 3, u"ㄌㄧㄥ"},
    {u'怜', 2, u"ㄌㄧㄢ"},
    {u'构', 4, u"ㄍㄡ"},
    {u'泞', 4, u"ㄋㄧㄥ"},
    {u'肮', 1, u"ㄤ"},
    {u'虮', 3, u"ㄐㄧ"},
    {u'洁', 2, u"ㄐㄧㄝ"},
    {u'茧', 3, u"ㄐㄧㄢ"},
    {u'蚕', 2, u"ㄘㄢ"},
    {u'蚝', 2, u"ㄏㄠ"},
    {u'适', 4, u"ㄕ"},
    {u'堋', 2, u"ㄆㄥ"},
    {u'痒', 3, u"ㄧㄤ"},
    {u'离', 2, u"ㄌㄧ"},
    {u'羡', 4, u"ㄒㄧㄢ"},
    {u'触', 4, u"ㄔㄨ"},
    {u'蜡', 4, u"ㄌㄚ"},
};
// clang-format on
constexpr int kFixedReadingCount = static_cast<int>(std::size(kFixedReadingRows));

// The rows as the rules look them up, converted once.
const SpecialReading* FixedReadings() {
  static const std::vector<SpecialReading> table = [] {
    std::vector<SpecialReading> rows;
    for (const FixedReadingRow& row : kFixedReadingRows)
      rows.push_back({Big5CodeOf(row.character), row.tone, static_cast<WORD>(SyllableIndexOfSpelling(row.syllable))});
    return rows;
  }();
  return table.data();
}

struct CharacterRuleCodes {
  WORD me = Big5CodeOf(u'么');
  CodeSet beforeMe{u"什那怎甚這恁"};
  WORD pu = Big5CodeOf(u'仆');
  CodeSet puAfter{u"前屢顛"};
  CodeSet puBefore{u"倒比"};
  WORD hua = Big5CodeOf(u'划');
  CodeSet huaPairs{u"不來起來獨木"};  // three pairs of following characters
  CodeSet huaBefore{u"手水划舟拳酒船算槳龍"};
  WORD gan = Big5CodeOf(u'杆');
  CodeSet ganPair{u"面棍"};
  CodeSet ganBefore{u"菌秤"};
  CodeSet ganAfter{u"光杠筆槍"};
  WORD zheng = Big5CodeOf(u'症');
  WORD jie = Big5CodeOf(u'結');
  WORD pi = Big5CodeOf(u'辟');
  CodeSet piBefore{u"田地門室建除筑新謠蹊"};
  CodeSet piAfter{u"大另別透開精增墾獨"};
  WORD sheng = Big5CodeOf(u'胜');
  WORD tai = Big5CodeOf(u'太');
  WORD ju = Big5CodeOf(u'据');
  WORD jieBeforeJu = Big5CodeOf(u'拮');
  WORD shan = Big5CodeOf(u'膻');
  WORD zhong = Big5CodeOf(u'中');
};

struct WordRuleCodes {
  WORD jiao = Big5CodeOf(u'角');
  CodeSet thirdTone{u"亞場"};
  WORD ye = Big5CodeOf(u'液');
  WORD ai = Big5CodeOf(u'癌');
  CodeSet particles{u"呀哇耶哩唉哪嗯"};
  WORD ge = Big5CodeOf(u'個');
  CodeSet countsBeforeGe{u"一二三四五六七八九十零兩百千萬億兆半每"};
  WORD de = Big5CodeOf(u'得');
  WORD le = Big5CodeOf(u'了');
  CodeSet beforeDei{u"也才可就"};
  WORD hai = Big5CodeOf(u'還');
  WORD wei = Big5CodeOf(u'為');
  WORD tu = Big5CodeOf(u'圖');
  WORD di = Big5CodeOf(u'地');
  CodeSet doubled{u"狗鳥"};
};

// Syllables of the particles, in the order of WordRuleCodes::particles:
// ˙ㄧㄚ ˙ㄨㄚ ˙ㄧㄝ ˙ㄌㄧ ˙ㄞ ˙ㄋㄚ ˙ㄣ.
constexpr WORD kParticleSyllables[] = {222, 295, 227, 193, 47, 20, 133};

// ㄧ of 液 (the syllable only), ㄞ of 癌, ㄐㄧㄠ of 角.
constexpr WORD kYeSyllable = 186, kAiSyllable = 47, kJiaoSyllable = 240;
constexpr WORD kMeSyllable = 411, kPiSyllable = 195, kShengSyllable = 170;
constexpr WORD kDanSyllable = 125, kShanSyllable = 117;
constexpr WORD kDeSyllable = 43, kDeiSyllable = 71, kHaiSyllable = 56, kDiSyllable = 190;

bool InSet(PosTag tag, std::initializer_list<PosTag> set) { return std::find(set.begin(), set.end(), tag) != set.end(); }

// Tags after which 為 is read with the second tone, and after which 地 is
// the neutral particle (besides tags 30..44).
constexpr std::initializer_list<PosTag> kTagsBeforeWei = {PosTag::Pronoun, PosTag{32}, PosTag{33}};
constexpr std::initializer_list<PosTag> kTagsBeforeDi = {PosTag{5}, PosTag{8}, PosTag{9}};

void JoinReduplicatedWords(RulePiece& piece) {
  auto& u = piece.units;
  // 高 / 高興 / 興 is the reduplicated word 高高興興.
  for (int i = piece.first + 1; i <= piece.last - 2;) {
    const bool shape = u[i - 1].wordLength == 1 && u[i].wordLength == 2 && u[i].positionInWord == 1 &&
                       u[i + 2].wordLength == 1;
    const bool doubled = u[i - 1].code == u[i].code && u[i + 2].code == u[i + 1].code &&
                         u[i].code != kPlaceholderCode && u[i + 1].code != kPlaceholderCode;
    if (!shape || !doubled) {
      ++i;
      continue;
    }
    piece.Set(i - 1, u[i].syllableIndex, u[i].tone);
    piece.Set(i + 2, u[i + 1].syllableIndex, u[i + 1].tone);
    MarkPieceWord(u, i - 1, 4, WordTag(u[i]));
    i += 4;
  }
}

// 角 亞 場 液 癌 read their own way wherever they stand; sentence particles
// at the end of a word and 個 after a count are neutral.
void ReadFixedCharacters(RulePiece& piece, const WordRuleCodes& c) {
  auto& u = piece.units;
  for (int i = piece.first; i <= piece.last; ++i) {
    const WORD code = u[i].code;
    if (code == c.jiao) {
      piece.Set(i, kJiaoSyllable, 3);
    } else if (c.thirdTone.Contains(code)) {
      piece.SetTone(i, 3);
    } else if (code == c.ye) {
      u[i].syllableIndex = kYeSyllable;
    } else if (code == c.ai) {
      u[i].syllableIndex = kAiSyllable;
    }
  }

  // Sentence particles at the end of a word are neutral.
  for (int i = piece.first; i <= piece.last; ++i) {
    if (u[i].wordLength != 1 && u[i].positionInWord != u[i].wordLength) continue;
    for (std::size_t k = 0; k < c.particles.size(); ++k) {
      if (u[i].code == c.particles[k]) piece.Set(i, kParticleSyllables[k], 5);
    }
  }

  for (int i = piece.first; i < piece.last; ++i) {
    if (u[i + 1].code == c.ge && c.countsBeforeGe.Contains(u[i].code)) piece.SetTone(i + 1, 5);
  }
}

// 得 alone after 也 才 可 就 (or 還 read ㄏㄞ) is ㄉㄟˇ; before 了 alone it is
// ㄉㄜˊ, before a word that starts with 了 ㄉㄟˇ.
void ReadDe(RulePiece& piece, const WordRuleCodes& c) {
  auto& u = piece.units;
  for (int i = piece.first + 1; i <= piece.last; ++i) {
    if (u[i].code != c.de) continue;
    const TextUnit& before = u[i - 1];
    if (u[i].wordLength == 1 &&
        (c.beforeDei.Contains(before.code) || (before.code == c.hai && before.syllableIndex == kHaiSyllable))) {
      piece.Set(i, kDeiSyllable, 3);
    }
    if (piece.Has(i + 1) && u[i + 1].code == c.le) {
      if (u[i + 1].wordLength == 1) {
        piece.Set(i, kDeSyllable, 2);
      } else if (u[i + 1].positionInWord == 1) {
        piece.Set(i, kDeiSyllable, 3);
      }
    }
  }
}

// 為 alone takes the second tone after some tags, after 圖 and at the piece's
// end; 地 alone after a doubled character or some tags is the neutral
// particle, else ㄉㄧˋ.
void ReadWeiAndDi(RulePiece& piece, const WordRuleCodes& c) {
  auto& u = piece.units;
  for (int i = piece.first + 1; i <= piece.last; ++i) {
    if (u[i].code != c.wei || u[i].wordLength != 1) continue;
    if (InSet(WordTag(u[i - 1]), kTagsBeforeWei) || i == piece.last || u[i - 1].code == c.tu) piece.SetTone(i, 2);
  }

  for (int i = piece.first + 1; i <= piece.last; ++i) {
    if (u[i].code != c.di) continue;
    if (i - piece.first >= 2 && u[i - 2].code == u[i - 1].code) piece.Set(i, kDiSyllable, 5);
    if (u[i].wordLength == 1) {
      const PosTag tag = WordTag(u[i - 1]);
      if (InSet(tag, kTagsBeforeDi) || (TagNumber(tag) >= 30 && TagNumber(tag) <= 44)) {
        piece.Set(i, kDiSyllable, 5);
      } else {
        piece.SetTone(i, 4);
      }
    }
  }
}

// 狗狗 and 鳥鳥: third tone, then second.
void ReadDoubledAnimals(RulePiece& piece, const WordRuleCodes& c) {
  auto& u = piece.units;
  for (int i = piece.first; i < piece.last; ++i) {
    if (c.doubled.Contains(u[i].code) && u[i + 1].code == u[i].code) {
      piece.SetTone(i, 3);
      piece.SetTone(i + 1, 2);
    }
  }
}

}  // namespace

void ApplyCharacterRules(CTextUnitStore& store, int first, int last) {
  RulePiece piece(store, first, last);
  if (piece.Empty()) return;
  static const CharacterRuleCodes c;

  for (int i = piece.first; i <= piece.last; ++i) {
    const int row = FindSpecialReading(piece.Code(i), FixedReadings(), kFixedReadingCount);
    if (row >= 0) piece.Set(i, FixedReadings()[row].syllable, FixedReadings()[row].tone);
  }

  for (int i = piece.first; i <= piece.last; ++i) {
    const WORD code = piece.Code(i);
    const WORD before = piece.Code(i - 1);
    const WORD next = piece.Code(i + 1);
    const WORD afterNext = piece.Code(i + 2);
    if (code == c.me) {
      if (c.beforeMe.Contains(before)) piece.Set(i, kMeSyllable, 5);
    } else if (code == c.pu) {
      if (c.puAfter.Contains(before)) continue;
      if (c.puBefore.Contains(next)) {
        ++i;
        continue;
      }
      piece.SetTone(i, 2);
    } else if (code == c.hua) {
      bool pair = false;
      for (std::size_t k = 0; k + 1 < c.huaPairs.size(); k += 2) {
        pair = pair || (next != 0 && next == c.huaPairs[k] && afterNext == c.huaPairs[k + 1]);
      }
      if (pair) {
        i += 2;
      } else if (c.huaBefore.Contains(next)) {
        ++i;
      } else {
        piece.SetTone(i, 4);
      }
    } else if (code == c.gan) {
      if (next != 0 && next == c.ganPair[0] && afterNext == c.ganPair[1]) {
        piece.SetTone(i, 3);
        i += 2;
      } else if (c.ganBefore.Contains(next)) {
        piece.SetTone(i, 3);
        ++i;
      } else if (c.ganAfter.Contains(before)) {
        piece.SetTone(i, 3);
      }
    } else if (code == c.zheng) {
      if (next != 0 && next == c.jie) {
        piece.SetTone(i, 1);
        ++i;
      }
    } else if (code == c.pi) {
      if (c.piBefore.Contains(next)) {
        piece.Set(i, kPiSyllable, 4);
        ++i;
      } else if (c.piAfter.Contains(before)) {
        piece.Set(i, kPiSyllable, 4);
      }
    } else if (code == c.sheng) {
      if (next != 0 && next == c.tai) {
        piece.Set(i, kShengSyllable, 1);
        ++i;
      } else {
        piece.Set(i, kShengSyllable, 4);
      }
    } else if (code == c.ju) {
      if (before != c.jieBeforeJu) piece.SetTone(i, 4);
    } else if (code == c.shan) {
      if (next != 0 && next == c.zhong) {
        piece.Set(i, kDanSyllable, 4);
        ++i;
      } else {
        piece.Set(i, kShanSyllable, 1);
      }
    }
  }
}

void ApplyWordRules(CTextUnitStore& store, int first, int last) {
  RulePiece piece(store, first, last);
  if (piece.Empty()) return;
  static const WordRuleCodes c;
  JoinReduplicatedWords(piece);
  ReadFixedCharacters(piece, c);
  ReadDe(piece, c);
  ReadWeiAndDi(piece, c);
  ReadDoubledAnimals(piece, c);
}
