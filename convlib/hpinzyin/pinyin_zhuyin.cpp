/*
 * Builds each engine's two pair tables and answers conversions by looking syllables up in them.
 * pinyinKeyed_ serves pinyin input and zhuyinKeyed_ serves Zhuyin input; both get the same pairs
 * and are sorted once after loading. Tone digits and tone marks are split off before a lookup and
 * put back after it. EncodeSymbols makes the syllable code from Zhuyin symbols, and Decode reads
 * it back using the same index order of the symbol classes.
 */
#include "convlib/hpinzyin/pinyin_zhuyin.h"

#include <filesystem>
#include <system_error>

#include "convlib/helpers/reg_key_reader.h"
#include "convlib/helpers/text_lines.h"
#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "convlib/hpinzyin/zhuyin_symbols.h"
#include "platform/base/diagnostics.h"
#include "shared/host_file.h"
#include "shared/path_helpers.h"

namespace {

constexpr char16_t kUserPairFile[] = u"Template\\UserPH.Txt";
// A pair file is a few hundred lines; a far larger file is not one.
constexpr std::uintmax_t kMaxPairFileBytes = 16 * 1024 * 1024;
// Room for the built-in pairs with some to spare; a user file grows it.
constexpr LONG kPairRecords = 1024;
constexpr LONG kPairPoolUnits = 8192;

bool isBlankOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

// Code characters of the syllable code.
constexpr std::u16string_view kInitialCodes = u"0123456789ABCDEFGHIJK";
// Each code string matches its symbol class in zhuyin_symbols position by position (21 initials, 3
// medials, 13 finals), so an index found in a class picks the code at the same index.
constexpr std::u16string_view kMedialCodes = u"LMN";
constexpr std::u16string_view kFinalCodes = u"OPQRSTUVWXYZ#";
// Stands for an absent initial, medial or final, or for a symbol in no class; Decode skips it.
constexpr char16_t kMissingCode = u'@';

}  // namespace

CPinyinZhuyin::CPinyinZhuyin() {
  // Both tables receive pairs as {Zhuyin, pinyin}; one is searched on field 1 (pinyin), the other
  // on field 0 (Zhuyin).
  pinyinKeyed_.keyField = 1;
  zhuyinKeyed_.keyField = 0;
  for (CKeyValueTable* table : {&pinyinKeyed_, &zhuyinKeyed_}) table->SetCapacities(kPairRecords, kPairPoolUnits);

  std::u16string path = PathInCurrentDir(kUserPairFile);
  if (!FileExists(path)) path = CAppPathKey().GetAppPath() + u"\\DLLs\\" + kUserPairFile;
  // A found user file is the only source; the built-in pairs are used only when neither path
  // exists.
  if (FileExists(path)) {
    pairSource_ = path;
    LoadUserPairs(path);
  } else {
    LoadBuiltinPairs();
  }
}

bool CPinyinZhuyin::ParsePairLine(std::u16string_view line, std::u16string& zhuyin, std::u16string& pinyin) {
  size_t i = 0;
  while (i < line.size() && (isBlankOrTab(line[i]) || line[i] == u'[')) ++i;
  const size_t start = i;
  while (i < line.size() && line[i] != u' ' && line[i] != u',') ++i;
  zhuyin.assign(line.substr(start, i - start));
  while (i < line.size() && (isBlankOrTab(line[i]) || line[i] == u',')) ++i;
  pinyin.assign(line.substr(i));
  return !pinyin.empty();
}

bool CPinyinZhuyin::LoadUserPairs(const std::u16string& path) {
  std::error_code ec;
  // Checked before reading, so an oversized or unreadable file is refused whole and both tables
  // stay as they are.
  const auto size = std::filesystem::file_size(kv::shared::toHostPath(path), ec);
  if (ec || size > kMaxPairFileBytes) {
    kv::diagnostic("convlib", "the user pair file is not readable or too large; no pairs are loaded");
    return false;
  }
  // Carries the engine and two scratch strings into the plain callback through its void pointer;
  // the strings are reused for every line.
  struct Sink {
    CPinyinZhuyin* self;
    std::u16string zhuyin, pinyin;
  } sink{this, {}, {}};
  auto onLine = [](WCHAR* line, void* data) -> int {
    auto* s = static_cast<Sink*>(data);
    if (CPinyinZhuyin::ParsePairLine(line, s->zhuyin, s->pinyin)) {
      s->self->pinyinKeyed_.AppendPair(s->zhuyin, s->pinyin);
      s->self->zhuyinKeyed_.AppendPair(s->zhuyin, s->pinyin);
    }
    return 1;
  };
  const bool read = ReadLines(path.c_str(), onLine, &sink) != 0;
  // Sorts whatever ReadLines returned, so every pair already appended is ordered for Find.
  pinyinKeyed_.SortAndUnique();
  zhuyinKeyed_.SortAndUnique();
  return read;
}

void CPinyinZhuyin::LoadBuiltinPairs() {
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) {
    pinyinKeyed_.AppendPair(pair.zhuyin, pair.pinyin);
    zhuyinKeyed_.AppendPair(pair.zhuyin, pair.pinyin);
  }
  pinyinKeyed_.SortAndUnique();
  zhuyinKeyed_.SortAndUnique();
}

std::u16string CPinyinZhuyin::PinyinSyllableToZhuyin(std::u16string_view syllable) const {
  if (syllable.empty()) return {};
  std::u16string key = zhuyin::LowerCase(syllable);
  // Example: "Ba3" is lower-cased to "ba3", tone 3 is split off and "ba" is looked up. Tone 1, or
  // no digit at all, adds no mark.
  const int tone = zhuyin::ToneOfDigit(key.back());
  if (tone) key.pop_back();
  const LONG record = pinyinKeyed_.Find(key);
  if (record < 0) return {};
  std::u16string out(pinyinKeyed_.Key(record));
  if (char16_t mark = zhuyin::MarkOfTone(tone)) out.push_back(mark);
  return out;
}

std::u16string CPinyinZhuyin::ZhuyinSyllableToPinyin(std::u16string_view syllable) const {
  if (syllable.empty()) return {};
  // A syllable with no mark reads as tone 1, so the pinyin always ends in a digit from 1 to 5.
  int tone = zhuyin::ToneOfMark(syllable.back());
  if (tone) syllable.remove_suffix(1);
  const LONG record = zhuyinKeyed_.Find(syllable);
  if (record < 0) return {};
  std::u16string out(zhuyinKeyed_.Value(record));
  out.push_back(static_cast<char16_t>(u'0' + (tone ? tone : 1)));
  return out;
}

namespace {

// Each run of non-blank characters replaced by its conversion, each blank
// kept.
template <class Convert>
std::u16string convertText(std::u16string_view text, Convert&& convert) {
  std::u16string out;
  size_t i = 0;
  // Example: "ba3  qq" gives the conversion of "ba3", then two blanks, then nothing for an unknown
  // "qq"; blanks are never merged.
  while (i < text.size()) {
    if (text[i] == u' ') {
      out.push_back(u' ');
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    out += convert(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::u16string CPinyinZhuyin::ToZhuYin(std::u16string_view pinyin) const {
  return convertText(pinyin, [this](std::u16string_view s) { return PinyinSyllableToZhuyin(s); });
}

std::u16string CPinyinZhuyin::ToHanPin(std::u16string_view zhuyin) const {
  return convertText(zhuyin, [this](std::u16string_view s) { return ZhuyinSyllableToPinyin(s); });
}

std::u16string CPinyinZhuyin::EncodeSymbols(std::u16string_view symbols, char16_t toneDigit) {
  std::u16string body;
  for (char16_t c : symbols) {
    // Example: an initial at index 0 followed by a final at index 0 gives "0", then "@" for the
    // missing medial, then "O", making "0@O". A lone medial gives "@L", padded to "@L@".
    if (size_t at = zhuyin::kInitials.find(c); at != std::u16string_view::npos) {
      body.push_back(kInitialCodes[at]);
      continue;
    }
    if (body.empty()) body.push_back(kMissingCode);  // no initial
    if (size_t at = zhuyin::kMedials.find(c); at != std::u16string_view::npos) {
      body.push_back(kMedialCodes[at]);
      continue;
    }
    if (body.size() == 1) body.push_back(kMissingCode);  // no medial
    const size_t at = zhuyin::kFinals.find(c);
    body.push_back(at == std::u16string_view::npos ? kMissingCode : kFinalCodes[at]);
  }
  while (body.size() < 3) body.push_back(kMissingCode);
  // The loop above pads short bodies to three codes, so an empty input gives "@@@"; more symbols
  // give a longer body.
  return u"m" + body + toneDigit + u"fk88";
}

std::u16string CPinyinZhuyin::EncodeByZhuYin(std::u16string_view zhuyin) const {
  if (zhuyin.empty()) return {};
  const int tone = zhuyin::ToneOfMark(zhuyin.back());
  if (tone) zhuyin.remove_suffix(1);
  return EncodeSymbols(zhuyin, static_cast<char16_t>(u'0' + (tone ? tone : 1)));
}

std::u16string CPinyinZhuyin::EncodeByHanPin(std::u16string_view pinyin) const {
  // Unlike IsValidHPinKey, this lower-cases first. Only a digit from 1 to 5 is split off, so "ba6"
  // is looked up whole.
  std::u16string key = zhuyin::LowerCase(pinyin);
  char16_t digit = u'1';
  if (!key.empty() && zhuyin::ToneOfDigit(key.back())) {
    digit = key.back();
    key.pop_back();
  }
  const LONG record = pinyinKeyed_.Find(key);
  if (record < 0) return {};
  return EncodeSymbols(pinyinKeyed_.Key(record), digit);
}

std::u16string CPinyinZhuyin::Decode(std::u16string_view code) const {
  // Codes of five characters or fewer are refused. The body drops the first character and the last
  // four, keeping the symbol codes and the tone digit.
  if (code.size() <= 5) return {};
  const std::u16string body = zhuyin::LowerCase(code.substr(1, code.size() - 5));
  std::u16string out;
  // Example: "m0LO1fk88" gives the body "0lo1" after lower-casing. "0", "l" and "o" pick index 0
  // of the initials, medials and finals, and the last "1" is the tone, which adds no mark.
  for (size_t i = 0; i + 1 < body.size(); ++i) {
    const char16_t c = body[i];
    if (c >= u'0' && c <= u'9') {
      out.push_back(zhuyin::kInitials[c - u'0']);
    } else if (c >= u'a' && c <= u'k') {
      out.push_back(zhuyin::kInitials[10 + (c - u'a')]);
    } else if (c >= u'l' && c <= u'n') {
      out.push_back(zhuyin::kMedials[c - u'l']);
    } else if (c >= u'o' && c <= u'z') {
      out.push_back(zhuyin::kFinals[c - u'o']);
    } else if (c == u'#') {
      out.push_back(zhuyin::kFinals[12]);
    }
  }
  const char16_t last = body.back();
  // A tone digit 0 counts as tone 5.
  const int tone = last == u'0' ? 5 : zhuyin::ToneOfDigit(last);
  if (char16_t mark = zhuyin::MarkOfTone(tone)) out.push_back(mark);
  return out;
}

bool CPinyinZhuyin::IsValidHPinKey(std::u16string_view key) const {
  // Any decimal digit may end a key here, and the rest is matched with its case as given.
  if (key.empty() || key.back() < u'0' || key.back() > u'9') return false;
  key.remove_suffix(1);
  return pinyinKeyed_.Find(key) >= 0;
}

bool CPinyinZhuyin::IsValidZYinSymb(std::u16string_view text) const {
  bool valid = true;
  zhuyin::ForEachSyllable(text, [&](std::u16string_view syllable) {
    // One trailing tone mark is dropped before the lookup; once valid is false, the && skips all
    // later lookups.
    if (zhuyin::ToneOfMark(syllable.back())) syllable.remove_suffix(1);
    valid = valid && zhuyinKeyed_.Find(syllable) >= 0;
  });
  return valid;
}
