// Test helpers for the Chinese front end: a small dictionary written with the
// engine's own writer and loaded the way the voice manager loads it, and
// sentences of units written compactly ("一|天" with tones "14").
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/chinese_codes.h"
#include "engine/text/chinese_dictionary.h"
#include "engine/text/dictionary_writer.h"
#include "engine/text/syllable_table.h"
#include "engine/text/text_unit_store.h"
#include "platform/win32/paths.h"

namespace zh {

// A reading written as Zhuyin and tone: R(u"ㄋㄧ", 3) is ㄋㄧˇ.
inline WORD R(std::u16string_view zhuyin, int tone) {
  const int index = SyllableIndexOfSpelling(zhuyin);
  EXPECT_NE(index, 0) << "not a syllable of the engine";
  return MakeReading(tone, index);
}
inline int S(std::u16string_view zhuyin) { return SyllableIndexOfSpelling(zhuyin); }
inline WORD C(char16_t ch) { return Big5CodeOf(ch); }

// Builds a dictionary and a part-of-speech model and loads them into a
// dictionary object of the test's own.
class FixtureDictionary {
 public:
  FixtureDictionary() : start_(kPosTagCount, 0.0), transitions_(kPosTagCount * kPosTagCount, 0.0) {}

  // A character: its readings (the one read alone first) and its tags (the
  // model's numbers, as the file holds them).
  void Character(char16_t ch, std::vector<WORD> readings, std::vector<BYTE> tags = {0}, BYTE frequency = 50) {
    DicCharacter& c = characters_[C(ch)];
    c.readings = std::move(readings);
    c.frequency = frequency;
    c.tags.clear();
    for (BYTE tag : tags) {
      c.tags.push_back(DicTagOption{TagOfNumber(tag), tags.size() > 1 ? c.readings[0] : WORD{0}, 0.0f});
    }
  }
  // A word of two to five characters; its readings join its characters'.
  void Word(std::u16string_view text, std::vector<WORD> readings, std::vector<BYTE> tags = {0}, BYTE frequency = 50) {
    DicWord w;
    for (std::size_t i = 0; i < text.size(); ++i) {
      DicCharacter& c = characters_[C(text[i])];
      if (std::find(c.readings.begin(), c.readings.end(), readings[i]) == c.readings.end()) {
        c.readings.push_back(readings[i]);
      }
      w.codes.push_back(C(text[i]));
    }
    w.readings = std::move(readings);
    w.frequency = frequency;
    for (BYTE tag : tags) w.tags.push_back(TagOfNumber(tag));
    words_.push_back(std::move(w));
  }
  void StartScore(int tag, double score) { start_[tag] = score; }  // by tag number
  void TransitionScore(int previous, int current, double score) {
    transitions_[previous * kPosTagCount + current] = score;
  }

  // Writes mDic.dat and mPOS_PROB.dat into `folder` (a Windows path) and
  // loads them into `dictionary`.
  void Load(CChineseDictionary& dictionary, const std::string& folder = "C:\\EngineData") {
    const std::filesystem::path host = kv::win32::hostPathA(folder);
    std::filesystem::create_directories(host);
    DictionaryContents contents;
    int top = 0;
    for (const auto& [code, c] : characters_) top = std::max(top, CharIndex(code));
    contents.characters.resize(top + 1);
    // Every character needs a reading; the first record is what codes below
    // the hanzi area read.
    for (DicCharacter& c : contents.characters) c.readings = {MakeReading(1, 186)};
    for (const auto& [code, c] : characters_) contents.characters[CharIndex(code)] = c;
    contents.words = words_;
    std::string error;
    ASSERT_TRUE(WriteDictionaryFile(host / kDicFileName, contents, nullptr, &error)) << error;
    ASSERT_TRUE(WritePosModelFile(host / kPosFileName, start_, transitions_, &error)) << error;
    ASSERT_TRUE(dictionary.Load(folder));
  }

 private:
  std::map<WORD, DicCharacter> characters_;
  std::vector<DicWord> words_;
  std::vector<double> start_;
  std::vector<double> transitions_;
};

// One double-byte unit per character of `words`, '|' separating words
// (each unit carries its word's length and its position); tones from the
// digits of `tones` (0 where it is short), syllable index 0.
inline CTextUnitStore Sentence(std::u16string_view words, std::string_view tones = "") {
  CTextUnitStore store;
  UnitAttributes attributes{};
  std::vector<TextUnit> units;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= words.size(); ++i) {
    if (i < words.size() && words[i] != u'|') {
      TextUnit unit = MakeTextUnit(attributes, static_cast<std::int32_t>(units.size()));
      unit.code = C(words[i]);
      unit.doubleByte = unit.code > 0xFF ? 1 : 0;
      const std::size_t n = units.size();
      if (n < tones.size()) unit.tone = static_cast<std::uint8_t>(tones[n] - '0');
      units.push_back(unit);
      continue;
    }
    const std::size_t length = units.size() - start;
    for (std::size_t k = start; k < units.size(); ++k) {
      units[k].wordLength = static_cast<std::uint8_t>(length);
      units[k].positionInWord = static_cast<std::uint8_t>(k - start + 1);
    }
    start = units.size();
  }
  for (const TextUnit& unit : units) store.Append(unit);
  return store;
}

// Plain text as the fragment walker puts it into a store (one sentence).
inline CTextUnitStore TextSentence(std::u16string_view text) {
  CTextUnitStore store;
  UnitAttributes attributes{};
  std::int32_t position = 0;
  bool end = false, advance = false;
  store.AddText(text.data(), &position, static_cast<std::int32_t>(text.size()), 0, attributes, &end, &advance);
  return store;
}

inline std::string Tones(const CTextUnitStore& store) {
  std::string tones;
  for (const TextUnit& u : store.Units()) tones += static_cast<char>('0' + u.tone);
  return tones;
}
inline std::string SpokenTones(const CTextUnitStore& store) {
  std::string tones;
  for (const TextUnit& u : store.Units()) tones += static_cast<char>('0' + u.spokenTone);
  return tones;
}
// Word lengths of the words in order: "21" for 你好 / 嗎.
inline std::string Words(const CTextUnitStore& store) {
  std::string words;
  const auto& units = store.Units();
  for (std::size_t i = 0; i < units.size();) {
    const int length = std::max<int>(units[i].wordLength, 1);
    words += static_cast<char>('0' + length);
    i += length;
  }
  return words;
}

}  // namespace zh
