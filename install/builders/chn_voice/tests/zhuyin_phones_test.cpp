/*
 * Tests the Zhuyin-to-phone split, the pinyin spelling, the engine's round trip of the syllable
 * phone table, the voicing classes, and the eSpeak NG phoneme text. The split, table and voicing
 * tests need nothing outside the process. The last test runs espeak-ng twice per case, once on the
 * generated phoneme text and once on the pinyin, and compares the two outputs.
 */
#include "install/builders/chn_voice/zhuyin_phones.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "engine/synth/model_writer.h"
#include "engine/text/syllable_table.h"
#include "install/builders/chn_voice/syllable_recordings.h"

namespace {

using chnvoice::PhoneName;

// Joins the phone names of a split with single spaces, so ㄋㄧㄢ gives "P7 P22 P33"; a spelling the
// split rejects gives "(none)", which lets the rejected cases share the table with the good ones.
std::string Names(std::u16string_view zhuyin) {
  chnvoice::SyllablePhoneList list;
  if (!chnvoice::SplitSyllable(zhuyin, list)) return "(none)";
  std::string out;
  for (int p : list.phones) out += (out.empty() ? "" : " ") + PhoneName(p);
  return out;
}

TEST(ZhuyinPhonesTest, SplitsSyllablesIntoInitialMedialAndRhyme) {
  struct Case {
    std::u16string_view zhuyin;
    const char* phones;
    const char* pinyin;
  } cases[] = {
      {u"ㄇㄚ", "P3 P25", "ma"},         {u"ㄓ", "P15 P41", "zhi"},   {u"ㄙ", "P21 P42", "si"},
      {u"ㄋㄧㄢ", "P7 P22 P33", "nian"}, {u"ㄧ", "P38", "yi"},        {u"ㄨㄥ", "P23 P36", "weng"},
      {u"ㄍㄨㄥ", "P9 P23 P36", "gong"}, {u"ㄩㄝ", "P24 P28", "yue"}, {u"ㄦ", "P37", "er"},
      {u"ㄅ", "P1 P26", "bo"},           {u"ㄐㄩ", "P12 P40", "ju"},  {u"ㄝ", "P28", "e"},
      {u"ㄚㄇ", "(none)", "?"},          {u"ㄉ", "(none)", "?"},      {u"", "(none)", "?"},
  };
  // The last three cases are rejections, and each must also spell "?": ㄚㄇ has a letter left after
  // its rhyme, ㄉ is an initial that may not stand alone, and the string is empty.
  for (const Case& c : cases) {
    EXPECT_EQ(Names(c.zhuyin), c.phones) << c.pinyin;
    EXPECT_EQ(chnvoice::Pinyin(c.zhuyin), c.pinyin);
  }
}

TEST(ZhuyinPhonesTest, S2PNamesFitTheLabelsAndEventIds) {
  SyllablePhoneTable table{};
  ASSERT_TRUE(chnvoice::MakeSyllablePhoneTable(table));
  for (int k = 0; k < kSyllableCount; ++k) {
    ASSERT_GE(table[k].count, 1) << k + 1;
    ASSERT_LE(table[k].count, 3) << k + 1;
    for (WORD p = 0; p < table[k].count; ++p) {
      const std::string name = table[k].names[p].data();
      // "P" plus at most two digits, the same length limit that PhoneNumber accepts.
      EXPECT_LE(name.size(), 3u) << k + 1;
      // The engine's event id of a phone is the number after its first letter.
      const int id = std::stoi(name.substr(1));
      EXPECT_GE(id, 1);
      EXPECT_LT(id, 50);
    }
  }
  // The engine reads the file back unchanged.
  SyllablePhoneTable read{};
  // The bytes written for the table are parsed back by the engine's own parser, and every count
  // and name must come out equal.
  ASSERT_TRUE(ParseSyllablePhones(SyllablePhoneBytes(table), read));
  for (int k = 0; k < kSyllableCount; ++k) {
    ASSERT_EQ(read[k].count, table[k].count);
    for (WORD p = 0; p < table[k].count; ++p) EXPECT_EQ(read[k].names[p], table[k].names[p]);
  }
}

TEST(ZhuyinPhonesTest, VoicingFollowsTheEngineClasses) {
  // The engine's voicing smoother counts these as unvoiced, every other
  // Mandarin phone as voiced.
  const int unvoiced[] = {1, 2, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 20, 21};
  // Every phone from 1 to kPhoneCount is checked, so any phone that is not in the list is expected
  // to be voiced.
  for (int p = 1; p <= chnvoice::kPhoneCount; ++p) {
    const bool listed = std::find(std::begin(unvoiced), std::end(unvoiced), p) != std::end(unvoiced);
    EXPECT_EQ(chnvoice::IsVoiced(p), !listed) << PhoneName(p);
  }
}

std::string EspeakPhonemeOutput(const std::string& text) {
  const std::string command = "espeak-ng -q -x -v cmn " + chnvoice::ShellQuote(text) + " 2>/dev/null";
  // pclose closes the stream when the pointer goes out of scope. A failed popen leaves a null
  // pointer, the loop reads nothing and the result is empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(ZhuyinPhonesTest, PhonemesSayWhatEspeakSaysForPinyinItKnows) {
  // eSpeak NG's cmn dictionary spells these pinyin syllables itself; the
  // phoneme text written for their Zhuyin must come out the same.
  struct Case {
    std::u16string_view zhuyin;
    int tone;
    const char* pinyin;
  } cases[] = {
      {u"ㄓ", 1, "zhi1"},    {u"ㄔ", 1, "chi1"},    {u"ㄕ", 4, "shi4"},       {u"ㄞ", 1, "ai1"},
      {u"ㄓㄠ", 1, "zhao1"}, {u"ㄕㄡ", 1, "shou1"}, {u"ㄔㄥ", 1, "cheng1"},   {u"ㄨ", 1, "wu1"},
      {u"ㄨㄚ", 1, "wa1"},   {u"ㄨㄛ", 3, "wo3"},   {u"ㄓㄨㄞ", 4, "zhuai4"}, {u"ㄔㄨㄟ", 1, "chui1"},
      {u"ㄨㄤ", 2, "wang2"}, {u"ㄨㄥ", 1, "weng1"}, {u"ㄓㄨㄥ", 1, "zhong1"}, {u"ㄩㄝ", 4, "yue4"},
      {u"ㄦ", 2, "er2"},     {u"ㄥ", 1, "eng1"},    {u"ㄟ", 4, "ei4"},
  };
  for (const Case& c : cases) {
    const std::string ours = EspeakPhonemeOutput(chnvoice::EspeakPhonemes(c.zhuyin, c.tone));
    // Without espeak-ng both outputs would be empty and would compare equal, so an empty result
    // must fail first.
    ASSERT_FALSE(ours.empty()) << c.pinyin;
    EXPECT_EQ(ours, EspeakPhonemeOutput(c.pinyin)) << c.pinyin;
  }
}

}  // namespace
