// KVHPinData through its interface, over small 1.0 and 2.1 tables written
// with the library's own table classes: loading and the choice of engine,
// search fields and the rule, the two text modes, toneless lookups, the key
// test, malformed files, and what a bad handle gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convlib/hpindata/kv_hpin_data.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;
using kv::com::Bstr;
using kv::win32::fromUtf8;
using kv::win32::toUtf8;

using Method = HRESULT (KVHPinData::*)(LONG, BSTR, VARIANT_BOOL, BSTR*);

// One syllable of a fixture table: its spellings without tone and the tones
// it has; fake-tone forms are "<hanyu>~<tone>".
struct Syllable {
  // Example: the third syllable spells ü three ways in Hanyu, "lv", "lyu" and "lu", and these
  // become separate fields of the table.
  std::u16string lv, lyu, lu, tongyong, wadeGiles, zhuyin;
  std::vector<int> tones;
};
// Indexed by tone minus one: tone 1 carries no mark and tone 5 the last mark.
const std::u16string kZhuyinMarks[5] = {u"", u"ˊ", u"ˇ", u"ˋ", u"˙"};

std::vector<Syllable> fixtureSyllables() {
  return {
      {u"ni", u"ni", u"ni", u"ni", u"ni", u"ㄋㄧ", {1, 2, 3, 4, 5}},
      {u"hao", u"hao", u"hao", u"hao", u"hao", u"ㄏㄠ", {1, 2, 3, 4, 5}},
      {u"lv", u"lyu", u"lu", u"lyu", u"lu", u"ㄌㄩ", {1, 2, 3, 4, 5}},
      {u"ma", u"ma", u"ma", u"ma", u"ma", u"ㄇㄚ", {2, 3}},  // no first tone
  };
}

// Gives one character, so it is only meant for single-digit tones.
std::u16string digit(int tone) { return std::u16string(1, static_cast<char16_t>(u'0' + tone)); }

// Writes one record per syllable and tone, 17 in all (5 + 5 + 5 + 2 for ma), each with 12 fields:
// the three Hanyu spellings, Tongyong, the "-m" form read by ToTWin, Wade-Giles, the "-y" form
// read by ToYLun, Zhuyin, the three fake-tone forms, and the tone digit.
void save21(const std::filesystem::path& path) {
  CHPinDataTBL21 table;
  for (const Syllable& s : fixtureSyllables()) {
    for (int t : s.tones) {
      const std::u16string d = digit(t);
      const std::u16string fields[12] = {s.lv + d,
                                         s.lyu + d,
                                         s.lu + d,
                                         s.tongyong + d,
                                         s.tongyong + u"-m" + d,
                                         s.wadeGiles + d,
                                         s.tongyong + u"-y" + d,
                                         s.zhuyin + kZhuyinMarks[t - 1],
                                         s.lv + u"~" + d,
                                         s.tongyong + u"~" + d,
                                         s.lu + u"~" + d,
                                         d};
      std::vector<std::u16string_view> views(std::begin(fields), std::end(fields));
      ASSERT_TRUE(table.Append(views));
    }
  }
  // Makes the Tables folder first so that Save has a folder to write into.
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(table.Save(fromUtf8(path.string()).c_str(), TRUE));
}

// The 1.0 table keeps ü as "yu" in its one Hanyu field, and marks its fields
// "(1.0)" so that a test sees which engine answered.
void save10(const std::filesystem::path& path) {
  // Nine fields per record; the tests rely on the "(1.0)" in the Tongyong field to show that this
  // table gave the answer.
  CHPinDataTBL10 table;
  for (const Syllable& s : fixtureSyllables()) {
    for (int t : s.tones) {
      const std::u16string d = digit(t);
      const std::u16string fields[9] = {s.lyu + d,
                                        s.tongyong + u"(1.0)" + d,
                                        s.tongyong + u"-m" + d,
                                        s.wadeGiles + d,
                                        s.tongyong + u"-y" + d,
                                        s.lv + u"~" + d,
                                        s.tongyong + u"~" + d,
                                        s.lu + u"~" + d,
                                        s.zhuyin + kZhuyinMarks[t - 1]};
      std::vector<std::u16string_view> views(std::begin(fields), std::end(fields));
      ASSERT_TRUE(table.Append(views));
    }
  }
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(table.Save(fromUtf8(path.string()).c_str(), TRUE));
}

class PinyinDataTest : public ::testing::Test {
 protected:
  // The handle is whatever CreateHdl returns; it is not assumed to be 0. Both tables are written
  // again for every test.
  void SetUp() override {
    ASSERT_EQ(KVHPinData::createObject(&object_), S_OK);
    object_->ReleaseHdl();
    ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
    save21(hostPath("C:\\Tables\\data21.tbl"));
    save10(hostPath("C:\\Tables\\data10.tbl"));
  }
  void TearDown() override {
    object_->ReleaseHdl();
    object_->Release();
  }
  VARIANT_BOOL load(const std::string& path) {
    // Starts at 7 so that a result LoadTBL never writes matches neither 0 nor 1.
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->LoadTBL(handle_, Bstr(fromUtf8(path)).get(), &ok), S_OK);
    return ok;
  }
  // Wraps a conversion method: the UTF-8 input goes in as a BSTR and the BSTR answer comes back as
  // UTF-8, with tones kept unless withTone says otherwise.
  std::string call(Method method, const std::string& text, VARIANT_BOOL withTone = VARIANT_TRUE) {
    Bstr out;
    EXPECT_EQ((object_->*method)(handle_, Bstr(fromUtf8(text)).get(), withTone, out.put()), S_OK);
    return toUtf8(out.str());
  }

  KVHPinData* object_ = nullptr;
  LONG handle_ = 0;
};

TEST_F(PinyinDataTest, NothingUntilATableIsLoaded) {
  EXPECT_EQ(call(&KVHPinData::ToTPin, "lv3"), "");
  // A missing file still reports 1 from LoadTBL, yet no conversion becomes possible.
  EXPECT_EQ(load("C:\\Tables\\missing.tbl"), 1);
  EXPECT_EQ(call(&KVHPinData::ToTPin, "lv3"), "");
}

// By default the search field is the "lv" Hanyu field. Text is split on blanks: one trailing blank
// is kept, and a run of two blanks comes out as one.
TEST_F(PinyinDataTest, TwoPointOneTableConvertsToEveryField) {
  ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
  struct Case {
    Method method;
    std::string in;
    std::string out;
  } cases[] = {
      {&KVHPinData::ToHPin, "lv3", "lv3"},
      {&KVHPinData::ToTPin, "lv3", "lyu3"},
      {&KVHPinData::ToTWin, "lv3", "lyu-m3"},
      {&KVHPinData::ToWJay, "lv3", "lu3"},
      {&KVHPinData::ToYLun, "lv3", "lyu-y3"},
      {&KVHPinData::ToZYin, "lv3", "ㄌㄩˇ"},
      {&KVHPinData::ToHFak, "lv3", "lv~3"},
      {&KVHPinData::ToTFak, "lv3", "lyu~3"},
      {&KVHPinData::ToUFak, "lv3", "lu~3"},
      {&KVHPinData::ToTPin, "lyu3", ""},  // looked up unchanged
      {&KVHPinData::ToTPin, "ni3 hao3", "ni3 hao3"},
      {&KVHPinData::ToTPin, "ni3 ", "ni3 "},
      {&KVHPinData::ToTPin, "ni3  hao3", "ni3 hao3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(call(c.method, c.in), c.out);
  }
}

TEST_F(PinyinDataTest, ToneListsWithoutTone) {
  ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
  // Without tone, each syllable becomes the space-separated forms of all its tones, and syllables
  // are joined by "#"; the 4 in "hao4" does not narrow the list.
  EXPECT_EQ(call(&KVHPinData::ToZYin, "ni hao4", VARIANT_FALSE),
            "ㄋㄧ ㄋㄧˊ ㄋㄧˇ ㄋㄧˋ ㄋㄧ˙#ㄏㄠ ㄏㄠˊ ㄏㄠˇ ㄏㄠˋ ㄏㄠ˙");
  // The 2.1 engine stops at the first missing tone: ma has no first tone.
  EXPECT_EQ(call(&KVHPinData::ToTPin, "ma", VARIANT_FALSE), "");
  // From Zhuyin, a trailing mark goes and all five tones are tried.
  ASSERT_EQ(object_->SetCmpIDToZYin(handle_), S_OK);
  // The search now uses the Zhuyin field; the neutral mark is dropped, and only tones 2 and 3, the
  // ones ma has, appear.
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ㄇㄚ˙", VARIANT_FALSE), "ma2 ma3");
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ㄋㄧˇ"), "ni3");
}

TEST_F(PinyinDataTest, RuleChoosesTheHanyuField) {
  ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
  ASSERT_EQ(object_->SetCmpIDToZYin(handle_), S_OK);
  struct Case {
    LONG rule;
    std::string out;
  } cases[] = {{HPinRule_NULL, "lv3"}, {HPinRule_LV, "lv3"}, {HPinRule_LYU, "lyu3"}, {HPinRule_LU, "lu3"}, {7, "lv3"}};
  for (const Case& c : cases) {
    ASSERT_EQ(object_->SetHPinRuleID(handle_, c.rule), S_OK);
    EXPECT_EQ(call(&KVHPinData::ToHPin, "ㄌㄩˇ"), c.out) << c.rule;
  }
  // Under LU the third field answers whatever the check-space flag says.
  ASSERT_EQ(object_->SetHPinRuleID(handle_, HPinRule_LU), S_OK);
  ASSERT_EQ(object_->SetCheckSpace(handle_, VARIANT_FALSE), S_OK);
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ㄌㄩˇ"), "lu3");
  // Searching by Hanyu follows the rule too.
  ASSERT_EQ(object_->SetCmpIDToHPin(handle_), S_OK);
  EXPECT_EQ(call(&KVHPinData::ToZYin, "lu3"), "ㄌㄩˇ");
}

TEST_F(PinyinDataTest, CheckSpaceOffReadsRunsOfFakeTones) {
  ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
  ASSERT_EQ(object_->SetCmpIDToHFak(handle_), S_OK);
  // Searching by the Hanyu fake-tone field: while the flag is on, "ni~3hao~3" is looked up as a
  // single word and has no match.
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ni~3hao~3"), "");  // one word while the flag is on
  ASSERT_EQ(object_->SetCheckSpace(handle_, 1), S_OK);    // only -1 turns it on
  // With the flag off, runs of fake-tone syllables are read without blanks, and the trailing "!"
  // passes through.
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ni~3hao~3!"), "ni3hao3!");
  ASSERT_EQ(object_->SetCheckSpace(handle_, VARIANT_TRUE), S_OK);
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ni~3 hao~3"), "ni3 hao3");
}

TEST_F(PinyinDataTest, OnePointZeroTableAndTheChoiceOfEngine) {
  ASSERT_EQ(load("C:\\Tables\\data10.tbl"), 1);
  // The 1.0 engine looks lv up as lyu outside its Zhuyin field.
  EXPECT_EQ(call(&KVHPinData::ToTPin, "lv3"), "lyu(1.0)3");
  // Unlike the 2.1 engine, the 1.0 engine skips ma's missing tones instead of stopping, so tones 2
  // and 3 still come back.
  EXPECT_EQ(call(&KVHPinData::ToTPin, "ma", VARIANT_FALSE), "ma(1.0)2 ma(1.0)3");  // all five tried
  ASSERT_EQ(object_->SetCmpIDToZYin(handle_), S_OK);
  EXPECT_EQ(call(&KVHPinData::ToHPin, "ㄋㄧˇ"), "ni3");
  // A 2.1 table loaded afterwards takes over.
  ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
  EXPECT_EQ(call(&KVHPinData::ToTPin, "lv3"), "lyu3");
}

TEST_F(PinyinDataTest, MalformedFilesLeaveBothTablesEmpty) {
  const std::string good = convlibtest::readBytes(hostPath("C:\\Tables\\data21.tbl"));
  struct Bad {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"other header", "KV -HPINTPIN 1.0" + good.substr(32)},
      {"cut short", good.substr(0, good.size() - 7)},
      {"header only", good.substr(0, 30)},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    // The good table is loaded first in each round, so the empty answer after the failed load
    // shows the good table was dropped as well.
    ASSERT_EQ(load("C:\\Tables\\data21.tbl"), 1);
    writeBytes(hostPath("C:\\Tables\\bad.tbl"), b.bytes);
    EXPECT_EQ(load("C:\\Tables\\bad.tbl"), 0);
    EXPECT_EQ(call(&KVHPinData::ToTPin, "ni3"), "");
  }
}

TEST_F(PinyinDataTest, KeyTestNeedsNoTable) {
  struct Case {
    std::string key;
    VARIANT_BOOL valid;
  } cases[] = {{"lv3", VARIANT_TRUE}, {"lyu3", VARIANT_TRUE}, {"lue4", VARIANT_TRUE}, {"ma0", VARIANT_TRUE},
               {"ma9", VARIANT_TRUE}, {"ma", VARIANT_FALSE},  {"", VARIANT_FALSE},    {"xx1", VARIANT_FALSE}};
  for (const Case& c : cases) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->IsValidKey(handle_, Bstr(fromUtf8(c.key)).get(), &ok), S_OK);
    EXPECT_EQ(ok, c.valid) << c.key;
  }
}

TEST_F(PinyinDataTest, InvalidHandleGetsNeutralValues) {
  // Adding 1000 gives a handle that this object does not hold.
  const LONG bad = handle_ + 1000;
  VARIANT_BOOL ok = 7;
  EXPECT_EQ(object_->LoadTBL(bad, Bstr(u"").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(object_->IsValidKey(bad, Bstr(u"ma1").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  Bstr out;
  EXPECT_EQ(object_->ToZYin(bad, Bstr(u"ma1").get(), VARIANT_TRUE, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(object_->SetCmpIDToZYin(bad), S_FALSE);
  EXPECT_EQ(object_->SetCheckSpace(bad, VARIANT_TRUE), S_FALSE);
}

}  // namespace
