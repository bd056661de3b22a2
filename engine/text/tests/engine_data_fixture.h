// Test helpers: a small Chinese dictionary made with the project's writers,
// and a data folder in the test's machine root holding the engine's five
// shared data files and a voice folder with its two model folders.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/dictionary_writer.h"
#include "engine/text/lexicon_writer.h"
#include "engine/synth/tests/small_voice.h"
#include "engine/text/syllable_table.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace enginetest {

// The Big5 code of one character, lead byte high.
inline WORD Code(char16_t ch) {
  const std::string b = kv::win32::toMultiByte(std::u16string(1, ch), CP_BIG5);
  return b.size() == 2 ? static_cast<WORD>((static_cast<BYTE>(b[0]) << 8) | static_cast<BYTE>(b[1]))
                       : 0;
}

inline std::vector<WORD> Codes(std::u16string_view text) {
  std::vector<WORD> codes;
  for (char16_t ch : text) codes.push_back(Code(ch));
  return codes;
}

// A reading value from a spelling and a tone.
inline WORD R(std::u16string_view zhuyin, int tone) {
  return MakeReading(tone, SyllableIndexOfSpelling(zhuyin));
}

// Builds DictionaryContents over every Big5 character index.
class DictionaryBuilder {
 public:
  DictionaryBuilder() { contents_.characters.resize(kBig5CharIndexCount); }

  DictionaryBuilder& Char(char16_t ch, std::vector<WORD> readings, BYTE frequency = 10,
                          std::vector<DicTagOption> tags = {}) {
    auto& c = contents_.characters[CharIndex(Code(ch))];
    c.readings = std::move(readings);
    c.frequency = frequency;
    c.tags = std::move(tags);
    return *this;
  }
  DictionaryBuilder& Word(std::u16string_view text, std::vector<WORD> readings,
                          BYTE frequency = 100, std::vector<BYTE> tags = {14}) {
    contents_.words.push_back(
        DicWord{Codes(text), std::move(readings), frequency, std::move(tags)});
    return *this;
  }
  const DictionaryContents& Contents() const { return contents_; }
  DictionaryContents& Contents() { return contents_; }

 private:
  DictionaryContents contents_;
};

// The fixture dictionary most tests use: 行 is polyphonic, 的 has two tags
// with their own readings, 中國 has five tags (through the tag list).
inline DictionaryBuilder SampleDictionary() {
  DictionaryBuilder b;
  b.Char(u'銀', {R(u"ㄧㄣ", 2)})
      .Char(u'行', {R(u"ㄏㄤ", 2), R(u"ㄒㄧㄥ", 2), R(u"ㄏㄤ", 4), R(u"ㄒㄧㄥ", 4)}, 40)
      .Char(u'人', {R(u"ㄖㄣ", 2)})
      .Char(u'好', {R(u"ㄏㄠ", 3), R(u"ㄏㄠ", 4)})
      .Char(u'的', {R(u"ㄉㄜ", 5), R(u"ㄉㄧ", 2), R(u"ㄉㄧ", 4)}, 255,
            {{46, R(u"ㄉㄜ", 5), 0.5f}, {14, R(u"ㄉㄧ", 2), -1.5f}})
      .Char(u'中', {R(u"ㄓㄨㄥ", 1), R(u"ㄓㄨㄥ", 4)}, 200, {{16}})
      .Char(u'國', {R(u"ㄍㄨㄛ", 2)})
      .Char(u'華', {R(u"ㄏㄨㄚ", 2), R(u"ㄏㄨㄚ", 4)})
      .Char(u'民', {R(u"ㄇㄧㄣ", 2)})
      .Char(u'一', {R(u"ㄧ", 1)}, 90, {{23}})
      .Char(u'二', {R(u"ㄦ", 4)}, 90, {{23}})
      .Char(u'三', {R(u"ㄙㄢ", 1)}, 90, {{23}})
      .Char(u'四', {R(u"ㄙ", 4)}, 90, {{23}})
      .Char(u'五', {R(u"ㄨ", 3)}, 90, {{23}});
  b.Word(u"銀行", {R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 2)}, 250)
      .Word(u"行人", {R(u"ㄒㄧㄥ", 2), R(u"ㄖㄣ", 2)}, 120)
      .Word(u"行行好", {R(u"ㄒㄧㄥ", 2), R(u"ㄒㄧㄥ", 2), R(u"ㄏㄠ", 3)}, 5)
      .Word(u"中國", {R(u"ㄓㄨㄥ", 1), R(u"ㄍㄨㄛ", 2)}, 0, {14, 15, 16, 17, 18})
      .Word(u"中華", {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2)}, 80, {15, 14, 16, 20})
      .Word(u"中華民國", {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2), R(u"ㄇㄧㄣ", 2), R(u"ㄍㄨㄛ", 2)}, 60,
            {15})
      .Word(u"一二三", {R(u"ㄧ", 1), R(u"ㄦ", 4), R(u"ㄙㄢ", 1)}, 10, {23})
      .Word(u"一二三四五", {R(u"ㄧ", 1), R(u"ㄦ", 4), R(u"ㄙㄢ", 1), R(u"ㄙ", 4), R(u"ㄨ", 3)}, 3,
            {23});
  return b;
}

// A part-of-speech model whose start score of tag t is t and whose
// transition score from p to c is p × 100 + c.
inline void SamplePosScores(std::vector<double>& start, std::vector<double>& transitions) {
  start.assign(kPosTagCount, 0);
  transitions.assign(kPosTagCount * kPosTagCount, 0);
  for (int t = 0; t < kPosTagCount; ++t) start[t] = t;
  for (int p = 0; p < kPosTagCount; ++p) {
    for (int c = 0; c < kPosTagCount; ++c) transitions[p * kPosTagCount + c] = p * 100 + c;
  }
}

// The data folder the engine reads, as the voice token's path gives it.
inline const std::string kDataFolder = "C:\\Program Files\\Korvale\\TTS";
inline const std::string kVoicePath = kDataFolder + "\\Alice";

inline std::filesystem::path HostFile(const std::string& name) {
  return kv::win32::hostPathA(kDataFolder + "\\" + name);
}

inline void MakeDataFolder() {
  std::error_code ec;
  std::filesystem::create_directories(kv::win32::hostPathA(kDataFolder), ec);
}

// Writes the five shared data files (a two-word English lexicon and a
// two-letter alphabet) and the voice's model folders; returns false (with a
// message) when a writer refuses.
inline bool WriteDataFolder(const DictionaryContents& contents, std::string* error) {
  MakeDataFolder();
  if (!synthtest::WriteSmallVoiceFolder(kv::win32::hostPathA(kVoicePath))) {
    if (error) *error = "cannot write the voice's model folders";
    return false;
  }
  std::vector<double> start;
  std::vector<double> transitions;
  SamplePosScores(start, transitions);
  std::vector<EnglishEntry> lexicon(2);
  lexicon[0] = EnglishEntry{"a", {6}};
  lexicon[1] = EnglishEntry{"bank", {18, 4, 45, 41}};
  std::vector<EnglishEntry> alphabet(2);
  alphabet[0] = EnglishEntry{"a", {27}};
  alphabet[1] = EnglishEntry{"b", {18, 37}};
  return WriteEngineSyllableFile(HostFile("mSyllableInfo.dat"), error) &&
         WriteDictionaryFile(HostFile("mDic.dat"), contents, nullptr, error) &&
         WritePosModelFile(HostFile("mPOS_PROB.dat"), start, transitions, error) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishLexicon.dat"), lexicon, error) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishAlphabet.dat"), alphabet, error);
}

}  // namespace enginetest
