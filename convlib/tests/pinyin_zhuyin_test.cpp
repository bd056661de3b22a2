// The pinyin and Zhuyin engine over the built-in pairs and over user pair
// files: conversions, tests, keyboard keys, syllable codes, and KVHPinZYin's
// answers for a handle it does not hold.
#include "convlib/hpinzyin/pinyin_zhuyin.h"

#include <gtest/gtest.h>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "convlib/hpinzyin/kv_hpin_zyin.h"
#include "convlib/hpinzyin/zhuyin_symbols.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/registry.h"
#include "platform/win32/special_folders.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;

struct TextCase {
  std::u16string input;
  std::u16string expected;
};

// With no user file, the engine uses its built-in pairs and PairSource is empty.
TEST(PinyinZhuyin, ConvertsTextSyllableBySyllable) {
  CPinyinZhuyin engine;
  EXPECT_TRUE(engine.PairSource().empty());
  // An unknown syllable or tone 6 empties that syllable, so a one-syllable text comes out empty.
  // Capital letters are accepted here, runs of blanks are kept, and a TAB does not separate
  // syllables.
  const TextCase toZhuyin[] = {
      {u"ni3 hao3", u"ㄋㄧˇ ㄏㄠˇ"},
      {u"Zhong1 guo2", u"ㄓㄨㄥ ㄍㄨㄛˊ"},
      {u"zhong", u"ㄓㄨㄥ"},
      {u"xx", u""},
      {u"ba3  ma", u"ㄅㄚˇ  ㄇㄚ"},
      {u"ba6", u""},
      {u"ma5 lv4 lyu4", u"ㄇㄚ˙ ㄌㄩˋ ㄌㄩˋ"},
      {u"lue4 nue4", u"ㄌㄩㄝˋ ㄋㄩㄝˋ"},
      {u"ba3\tma", u""},
      {u"", u""},
  };
  for (const auto& c : toZhuyin) EXPECT_EQ(engine.ToZhuYin(c.input), c.expected) << "input " << c.input.size();
  // A syllable without a mark reads as tone 1, ü comes out as "v", and the mark "ˉ" is not
  // accepted.
  const TextCase toPinyin[] = {
      {u"ㄋㄧˇ ㄏㄠˇ", u"ni3 hao3"},
      {u"ㄓㄨㄥ ㄍㄨㄛˊ", u"zhong1 guo2"},
      {u"ㄇㄚ˙", u"ma5"},
      {u"ㄦ", u"er1"},
      {u"ㄓ", u"zhi1"},
      {u"ㄅㄚˉ", u""},
      {u"ㄌㄩ ㄋㄩ ㄌㄩㄢ", u"lv1 nv1 lvan1"},
  };
  for (const auto& c : toPinyin) EXPECT_EQ(engine.ToHanPin(c.input), c.expected) << "input " << c.input.size();
}

TEST(PinyinZhuyin, TestsPinyinKeysAndZhuyinTexts) {
  CPinyinZhuyin engine;
  // The key test is stricter than conversion: it needs lower case and a digit from 1 to 9.
  EXPECT_FALSE(engine.IsValidHPinKey(u"ba"));
  EXPECT_TRUE(engine.IsValidHPinKey(u"ba1"));
  EXPECT_TRUE(engine.IsValidHPinKey(u"ba9"));
  EXPECT_FALSE(engine.IsValidHPinKey(u"Ba1"));
  EXPECT_FALSE(engine.IsValidHPinKey(u""));
  EXPECT_TRUE(engine.IsValidZYinSymb(u"ㄅㄚˇ ㄇㄚ"));
  EXPECT_TRUE(engine.IsValidZYinSymb(u"ㄅㄚˇ   ㄇㄚ"));
  EXPECT_FALSE(engine.IsValidZYinSymb(u"ㄅㄚˇˇ"));
  EXPECT_TRUE(engine.IsValidZYinSymb(u""));
  EXPECT_TRUE(engine.IsValidZYinSymb(u"   "));
  // Every syllable must be one the pairs list; ㄉㄣ is not, while an empty or all-blank text has no
  // syllable to fail.
  EXPECT_FALSE(engine.IsValidZYinSymb(u"ㄉㄣ"));
  EXPECT_TRUE(engine.IsValidZYinSymb(u"ㄈㄧㄠˋ ㄧㄞˊ ㄈㄨㄥ"));
}

TEST(PinyinZhuyin, EncodesAndDecodesSyllableCodes) {
  CPinyinZhuyin engine;
  // The code from ㄅㄚˇ equals the code from ba3, so both encoders yield one code per syllable and
  // tone; a shortened code decodes to empty.
  EXPECT_EQ(engine.EncodeByZhuYin(u"ㄅㄚˇ"), u"m0@O3fk88");
  EXPECT_EQ(engine.EncodeByZhuYin(u"ㄧ"), u"m@L@1fk88");
  EXPECT_EQ(engine.EncodeByZhuYin(u"ㄓ"), u"mE@@1fk88");
  EXPECT_EQ(engine.EncodeByZhuYin(u"ㄦ˙"), u"m@@#5fk88");
  EXPECT_EQ(engine.EncodeByZhuYin(u""), u"");
  EXPECT_EQ(engine.EncodeByHanPin(u"ba3"), u"m0@O3fk88");
  EXPECT_EQ(engine.EncodeByHanPin(u"Zhuang4"), u"mEMY4fk88");
  EXPECT_EQ(engine.EncodeByHanPin(u"xx"), u"");
  EXPECT_EQ(engine.Decode(u"m0@O3fk88"), u"ㄅㄚˇ");
  EXPECT_EQ(engine.Decode(u"m0@O"), u"");
  EXPECT_EQ(engine.Decode(u"mfk88"), u"");
  // A code whose tone position holds 0 decodes to the neutral mark.
  EXPECT_EQ(engine.Decode(u"m@@#0fk88"), u"ㄦ˙");
  // Decode undoes both encoders for every syllable and tone.
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) {
    for (std::u16string mark : {u"", u"ˊ", u"ˇ", u"ˋ", u"˙"}) {
      const std::u16string syllable = std::u16string(pair.zhuyin) + mark;
      ASSERT_EQ(engine.Decode(engine.EncodeByZhuYin(syllable)), syllable);
    }
    ASSERT_EQ(engine.Decode(engine.EncodeByHanPin(std::u16string(pair.pinyin) + u"4")),
              std::u16string(pair.zhuyin) + u"ˋ");
  }
}

TEST(PinyinZhuyin, MapsKeyboardKeys) {
  // Each case must map both ways; blanks and "|" pass through unchanged.
  const TextCase cases[] = {{u"ㄅㄚˇ", u"183"}, {u"ㄓㄨㄥ ㄍㄨㄛˊ", u"5j/ eji6"}, {u"ㄦ˙|", u"-7|"}};
  for (const auto& c : cases) {
    EXPECT_EQ(zhuyin::SymbolsToKeys(c.input), c.expected);
    EXPECT_EQ(zhuyin::KeysToSymbols(c.expected), c.input);
  }
  // Characters outside the layout pass unchanged; the keys are lower case.
  EXPECT_EQ(zhuyin::SymbolsToKeys(u"Aㄦ"), u"A-");
  EXPECT_EQ(zhuyin::KeysToSymbols(u"Q"), u"Q");
  EXPECT_EQ(zhuyin::KeysToSymbols(u"q|"), u"ㄆ|");
}

class UserPairFile : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    file_ = hostPath("C:\\Template\\UserPH.Txt");
  }
  // Later engines of the same process see the built-in pairs again.
  void TearDown() override {
    std::filesystem::remove_all(hostPath("C:\\Template"));
    std::filesystem::remove_all(hostPath("C:\\Suite"));
  }
  std::filesystem::path file_;
  std::u16string zhuyinOut_, pinyinOut_;
};

TEST_F(UserPairFile, ReplacesTheBuiltInPairsAndSkipsMalformedLines) {
  // UTF-16 with its mark; a bracketed header, blank and odd lines.
  const std::u16string text =
      u"\uFEFF[UserPH]\r\n"
      u"ㄅㄚ ba\r\n"
      u"  [ㄇㄚ,, \tma\r\n"
      u"\r\n\r\n"
      u"ㄈㄚ\tfa\r\n"  // a TAB ends no Zhuyin: no pinyin, skipped
      u", nozhuyin\r\n"
      u"ㄌㄩ lv\aㄌㄩ lyu\r\n"
      u"ㄋㄧ ni \n";
  std::string bytes;
  // Writes each UTF-16 unit low byte first.
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  writeBytes(file_, bytes);

  CPinyinZhuyin engine;
  EXPECT_EQ(engine.PairSource(), u"C:\\Template\\UserPH.Txt");
  // The header line is skipped; leading blanks, "[" and commas are stripped from the ma line, so
  // ma maps; fiao has no pair and empties only that syllable.
  EXPECT_EQ(engine.ToZhuYin(u"ba3 ma fiao"), u"ㄅㄚˇ ㄇㄚ ");  // fiao only if the file lists it
  EXPECT_EQ(engine.ToZhuYin(u"fa"), u"");
  EXPECT_EQ(engine.ToZhuYin(u"nozhuyin"), u"");  // stored with an empty Zhuyin
  EXPECT_EQ(engine.ToHanPin(u"ㄌㄩ"), u"lv1");
  EXPECT_EQ(engine.ToZhuYin(u"ni"), u"");  // the pinyin keeps its trailing blank
  EXPECT_FALSE(engine.IsValidZYinSymb(u"ㄋㄚ"));
  // Six pairs: ba, ma, the empty-Zhuyin nozhuyin, lv and lyu, and ni; the fa line is skipped, and
  // the \a in the lv line starts a second pair.
  EXPECT_EQ(engine.PinyinTable().GetCount(), 6);

  // A leading "[" is dropped, but "]" stays in the Zhuyin; the comma ends the Zhuyin, and the
  // pinyin keeps its trailing blank.
  CPinyinZhuyin::ParsePairLine(u"[ㄅㄚ], ba ", zhuyinOut_, pinyinOut_);
  EXPECT_EQ(zhuyinOut_, u"ㄅㄚ]");
  EXPECT_EQ(pinyinOut_, u"ba ");
}

TEST_F(UserPairFile, EmptyOrUnreadableFileLeavesNoPairs) {
  // An empty file yields no pairs at all; the engine does not fall back to the built-in pairs.
  writeBytes(file_, "");
  CPinyinZhuyin empty;
  EXPECT_EQ(empty.ToZhuYin(u"ba"), u"");
  EXPECT_FALSE(empty.IsValidHPinKey(u"ba1"));
  EXPECT_TRUE(empty.IsValidZYinSymb(u""));

  std::filesystem::remove(file_);
  std::filesystem::create_directories(file_);  // a folder of that name
  CPinyinZhuyin folder;
  EXPECT_EQ(folder.ToZhuYin(u"ba"), u"");
}

TEST_F(UserPairFile, IsFoundUnderTheInstallationFolder) {
  // With the AppPath value set, the engine finds the file at AppPath\DLLs\Template\UserPH.Txt,
  // since TearDown has already removed C:\Template.
  ASSERT_TRUE(
      kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n\n"
                                    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Ovlex 1.1\\Path]\n"
                                    "\"AppPath\"=\"C:\\\\Suite\"\n",
                                    nullptr));
  // UTF-8 with its mark: ㄅㄚ bah.
  writeBytes(hostPath("C:\\Suite\\DLLs\\Template\\UserPH.Txt"), "\xEF\xBB\xBF\xE3\x84\x85\xE3\x84\x9A bah\r\n");
  CPinyinZhuyin engine;
  EXPECT_EQ(engine.PairSource(), u"C:\\Suite\\DLLs\\Template\\UserPH.Txt");
  // "bah" exists only in this file, so the conversion proves the file's pairs are the ones in use.
  EXPECT_EQ(engine.ToZhuYin(u"bah2"), u"ㄅㄚˊ");
  EXPECT_EQ(engine.PinyinTable().GetCount(), 1);
}

TEST(HPinZYinClass, BadHandleFailsEveryTest) {
  KVHPinZYin* object = nullptr;
  ASSERT_EQ(KVHPinZYin::createObject(&object), S_OK);
  object->ReleaseHdl();
  LONG count = 0;
  ASSERT_EQ(object->AllocHdl(1, &count), S_OK);
  kv::com::Bstr key(u"ba1"), out;
  VARIANT_BOOL ok = 99;
  // Handle 0 was allocated above, so the key test succeeds here, while handle 3 is not held and
  // fails every test.
  EXPECT_EQ(object->IsValidHPinKey(0, key.get(), &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  for (auto test : {&KVHPinZYin::IsValidHPinKey, &KVHPinZYin::IsValidZYinKey, &KVHPinZYin::IsValidZYinSymb}) {
    ok = 99;
    EXPECT_EQ((object->*test)(3, key.get(), &ok), S_FALSE);
    EXPECT_EQ(ok, VARIANT_FALSE);
  }
  EXPECT_EQ(object->ToZhuYin(3, key.get(), out.put()), S_FALSE);
  // Even on failure ToZhuYin writes a non-null empty text.
  ASSERT_NE(out.get(), nullptr);
  EXPECT_EQ(out.str(), u"");
  BSTR version = nullptr;
  // GetVersion takes no handle and answers whatever the handle state.
  object->GetVersion(&version);
  EXPECT_EQ(kv::com::bstrView(version), u"1.01");
  SysFreeString(version);
  object->ReleaseHdl();
  object->Release();
}

}  // namespace
