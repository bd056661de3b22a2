// The tone pass of the reading rules (不, 一, measure readings, surnames) and
// the spoken tones.
#include <algorithm>
#include <array>

#include "engine/text/chinese_codes.h"
#include "engine/text/chinese_dictionary.h"
#include "engine/text/reading_rules.h"
#include "engine/text/reading_rules_piece.h"

namespace {

struct ToneRuleCodes {
  WORD bu = Big5CodeOf(u'不');
  WORD yi = Big5CodeOf(u'一');
  WORD ge = Big5CodeOf(u'個');
  WORD water = Big5CodeOf(u'水');
  // 一 keeps its first tone before these.
  CodeSet firstToneBefore{u"一二三四五六七八九十比和是為點"};
  // ... and after these (第一, 統一, 萬一).
  CodeSet firstToneAfter{u"一二三四五六七八九十大之合式決其為高偶唯國第統逐單無週萬圖獨點"};
  CodeSet counts{u"一二三四五六七八九十零百千萬億兆"};
  // Pairs of characters.
  CodeSet titles{u"先生小姐太太伯伯嬸嬸叔叔阿姨爺爺奶奶哥哥姊姊弟弟妹妹醫生老師經理博士"};
  std::array<SpecialReading, 12> surnames{{
      {Big5CodeOf(u'沈'), 3, 136},  // ㄕㄣˇ
      {Big5CodeOf(u'曾'), 1, 172},  // ㄗㄥ
      {Big5CodeOf(u'單'), 4, 117},  // ㄕㄢˋ
      {Big5CodeOf(u'華'), 4, 301},  // ㄏㄨㄚˋ
      {Big5CodeOf(u'仇'), 2, 252},  // ㄑㄧㄡˊ
      {Big5CodeOf(u'任'), 2, 137},  // ㄖㄣˊ
      {Big5CodeOf(u'解'), 4, 230},  // ㄒㄧㄝˋ
      {Big5CodeOf(u'區'), 1, 96},   // ㄡ
      {Big5CodeOf(u'樂'), 4, 387},  // ㄩㄝˋ
      {Big5CodeOf(u'晁'), 2, 80},   // ㄔㄠˊ
      {Big5CodeOf(u'尉'), 4, 216},  // ㄩˋ
      {Big5CodeOf(u'朴'), 2, 213},  // ㄆㄨˊ
  }};
  // 石 and 擔 as measures (ㄉㄢˋ).
  std::array<SpecialReading, 2> measures{{{Big5CodeOf(u'石'), 4, 125}, {Big5CodeOf(u'擔'), 4, 125}}};

  // Titles are matched only as aligned pairs at even offsets, so two characters spanning two
  // titles never match.
  bool IsTitle(WORD a, WORD b) const {
    for (std::size_t k = 0; k + 1 < titles.size(); k += 2) {
      if (a == titles[k] && b == titles[k + 1]) return true;
    }
    return false;
  }
};

// Builds the codes once on first use and shares them across all calls.
const ToneRuleCodes& Codes() {
  static const ToneRuleCodes codes;
  return codes;
}

}  // namespace

void ApplyToneRules(CTextUnitStore& store, int first, int last) {
  RulePiece piece(store, first, last);
  if (piece.Empty()) return;
  const ToneRuleCodes& c = Codes();
  auto& u = piece.units;

  for (int i = piece.first; i <= piece.last; ++i) {
    const bool isLast = i == piece.last;
    if (u[i].code == c.bu) {
      // 不 becomes second tone before a fourth tone and fourth tone otherwise. At the piece's end
      // it keeps its tone.
      if (!isLast) piece.SetTone(i, u[i + 1].tone == 4 ? 2 : 4);
      continue;
    }
    if (u[i].code != c.yi) continue;
    if (isLast) {
      piece.SetTone(i, 1);
    } else {
      // This default is overridden by the checks below: first tone before numerals and the listed
      // characters, or after the listed characters.
      piece.SetTone(i, u[i + 1].tone == 4 ? 2 : 4);
      if (c.firstToneBefore.Contains(u[i + 1].code)) piece.SetTone(i, 1);
    }
    if (i != piece.first) {
      const TextUnit& before = u[i - 1];
      const bool alone = u[i].wordLength == 1;
      const bool startsLongerWord = u[i].positionInWord == 1 && u[i].wordLength >= 2;
      // Keeps the first tone after 第, 統 and the like, unless 一 itself starts a longer word.
      if (c.firstToneAfter.Contains(before.code) && (before.positionInWord == 1 || alone) && !startsLongerWord) {
        piece.SetTone(i, 1);
      } else if (u[i].wordLength == 4 && (u[i].positionInWord == 2 || u[i].positionInWord == 4)) {
        piece.SetTone(i, 1);
      }
    }
    // Before 個 the second tone wins over every earlier choice.
    if (!isLast && u[i + 1].code == c.ge) piece.SetTone(i, 2);
  }

  const int measureCount = static_cast<int>(c.measures.size());
  for (int i = piece.first; i < piece.last; ++i) {
    if (!c.counts.Contains(u[i].code)) continue;
    const int row = FindSpecialReading(u[i + 1].code, c.measures.data(), measureCount);
    if (row < 0) continue;
    // 石 or 擔 after a count takes the measure reading only when it stands alone or is followed by
    // 水.
    if (u[i + 1].wordLength == 1 || piece.Code(i + 2) == c.water) {
      piece.Set(i + 1, c.measures[row].syllable, c.measures[row].tone);
    }
  }

  const int surnameCount = static_cast<int>(c.surnames.size());
  for (int i = piece.first; i <= piece.last - 2;) {
    const int row = FindSpecialReading(u[i].code, c.surnames.data(), surnameCount);
    // After a match the scan resumes at the title's second character.
    if (row >= 0 && c.IsTitle(u[i + 1].code, u[i + 2].code)) {
      piece.Set(i, c.surnames[row].syllable, c.surnames[row].tone);
      i += 2;
    } else {
      ++i;
    }
  }
}

// Copies the tones first, then walks right to left comparing the original tones. Example: 3,3,3
// becomes 2,2,3.
void SetSpokenTones(std::span<TextUnit> units, int index) {
  const int count = static_cast<int>(units.size());
  if (index < 0 || index >= count) return;
  if (units[index].spokenTone >= 1 && units[index].spokenTone <= 6) return;
  const int rest = units[index].wordLength - units[index].positionInWord;
  // The clamp keeps a wordLength running past the span inside it. A unit after the word start
  // handles only the rest of its word.
  const int end = std::clamp(index + rest, index, count - 1);
  for (int i = index; i <= end; ++i) units[i].spokenTone = units[i].tone;
  for (int i = end - 1; i >= index; --i) {
    if (units[i].tone == 3 && units[i + 1].tone == 3) units[i].spokenTone = 2;
  }
}
