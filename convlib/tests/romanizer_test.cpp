// KVHPinTPin through its interface: the five romanizations of the built-in
// table (every row the table is known by), tone digits, blank-separated
// texts, Tongyong input, key tests against the built-in pairs, table files
// and malformed ones, and what a bad handle gets.
#include <gtest/gtest.h>

#include <string>

#include "convlib/hpintpin/kv_hpin_tpin.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;
using kv::com::Bstr;
using kv::win32::fromUtf8;

using Method = HRESULT (KVHPinTPin::*)(LONG, BSTR, VARIANT_BOOL, BSTR*);

class RomanizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KVHPinTPin::createObject(&object_), S_OK);
    object_->ReleaseHdl();
    ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
  }
  void TearDown() override {
    object_->ReleaseHdl();
    object_->Release();
  }
  VARIANT_BOOL load(const std::string& path) {
    // Starts at 7, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer that is
    // never written shows up as 7 instead of passing as a real one.
    VARIANT_BOOL ok = 7;
    // A failed HRESULT is only an EXPECT, so the raw flag still comes back; the loader answers 1
    // on success rather than VARIANT_TRUE, which is why tests compare the result with 1.
    EXPECT_EQ(object_->LoadTBL(handle_, Bstr(fromUtf8(path)).get(), &ok), S_OK);
    return ok;
  }
  // The member pointer lets one helper drive all five conversions; withTone defaults to
  // VARIANT_TRUE, so single syllables come back with their tone digit.
  std::string call(Method method, const std::string& text, VARIANT_BOOL withTone = VARIANT_TRUE) {
    Bstr out;
    // Text goes in as UTF-8 and is widened into a BSTR, and the output is narrowed back, so
    // expectations are plain std::string; an empty output comes back as "".
    EXPECT_EQ((object_->*method)(handle_, Bstr(fromUtf8(text)).get(), withTone, out.put()), S_OK);
    return kv::win32::toUtf8(out.str());
  }
  bool valid(const std::string& key) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->IsValidKey(handle_, Bstr(fromUtf8(key)).get(), &ok), S_OK);
    // Only VARIANT_TRUE counts as valid; 1, 0 or an untouched 7 all read as false.
    return ok == VARIANT_TRUE;
  }

  KVHPinTPin* object_ = nullptr;
  LONG handle_ = 0;
};

// Columns are Hanyu, Tongyong, MPS2, Wade-Giles and Yale, each a toneless syllable.
struct Row {
  const char *hanyu, *tongyong, *mps2, *wadeGiles, *yale;
};
// Every row the suite's table is known by (the two "e" rows apart: which of
// them answers "e" is not fixed).
const Row kQuotedRows[] = {
    {"a", "a", "a", "a", "a"},
    {"o", "o", "o", "o", "o"},
    {"bo", "bo", "bo", "po", "bwo"},
    {"ci", "cih", "tsz", "tz'u", "tsz"},
    {"er", "er", "er", "erh", "er"},
    {"he", "he", "he", "he,ho", "he"},
    {"ju", "jyu", "jiu", "chu", "jyu"},
    {"lv", "lyu", "liu", "lu", "lyu"},
    {"nv", "nyu", "niu", "nu", "nyu"},
    {"qu", "cyu", "chiu", "ch'u", "chyu"},
    {"ri", "rih", "r", "jih", "r"},
    {"si", "sih", "sz", "ssu", "sz"},
    {"xi", "si", "shi", "hsi", "syi"},
    {"yi", "yi", "yi", "i", "yi"},
    {"zi", "zih", "tz", "tzu", "dz"},
    {"chi", "chih", "chr", "ch'ih", "chr"},
    {"ken", "ken", "ken", "k'e^n", "ken"},
    {"lve", "lyue", "liue", "lueh", "lywe"},
    {"lyu", "lyu", "liu", "lu", "lyu"},
    {"nve", "nyue", "niue", "nueh", "nywe"},
    {"nyu", "nyu", "niu", "nu", "nyu"},
    {"zhe", "jhe", "je", "che^", "je"},
    {"zhi", "jhih", "jr", "chih", "jr"},
    {"wen", "wun", "wen", "wen", "wen"},
    {"feng", "fong", "feng", "feng", "feng"},
    {"lvan", "lyuan", "liuan", "luen", "lywan"},
    {"reng", "reng", "reng", "je^ng", "reng"},
    {"weng", "wong", "weng", "weng", "weng"},
    {"yong", "yong", "yung", "yung", "yung"},
    {"lyuan", "lyuan", "liuan", "luen", "lywan"},
    {"jiong", "jyong", "jiung", "chiung", "jyung"},
    {"zhuang", "jhuang", "juang", "chuang", "jwang"},
};

TEST_F(RomanizerTest, BuiltInTableGivesEveryKnownRow) {
  // An empty path selects the built-in table.
  ASSERT_EQ(load(""), 1);
  for (const Row& r : kQuotedRows) {
    SCOPED_TRACE(r.hanyu);
    // Tone 3 is appended to every key and expected back on every output, e.g. "qu3" must give
    // Wade-Giles "ch'u3" and Yale "chyu3".
    const std::string key = std::string(r.hanyu) + "3";
    // ToHPin reads Hanyu and writes Hanyu, so each key comes back unchanged.
    EXPECT_EQ(call(&KVHPinTPin::ToHPin, key), key);
    EXPECT_EQ(call(&KVHPinTPin::ToTPin, key), std::string(r.tongyong) + "3");
    EXPECT_EQ(call(&KVHPinTPin::ToTWin, key), std::string(r.mps2) + "3");
    EXPECT_EQ(call(&KVHPinTPin::ToWJay, key), std::string(r.wadeGiles) + "3");
    EXPECT_EQ(call(&KVHPinTPin::ToYLun, key), std::string(r.yale) + "3");
  }
  // Two built-in rows spell "e", so either Wade-Giles answer is accepted.
  const std::string e = call(&KVHPinTPin::ToWJay, "e2");
  EXPECT_TRUE(e == "e2" || e == "eh2") << e;
}

TEST_F(RomanizerTest, ConversionsOfSyllablesAndTexts) {
  ASSERT_EQ(load("C:\\no such table.tbl"), 1);  // a missing file selects the built-in rows
  // With tone off, every tone 1 to 5 of each syllable is listed with blanks and syllables are
  // split by '#', as "zhi1 shi4" shows; an unknown syllable such as "xx" leaves an empty slot
  // between blanks, doubled blanks collapse, a leading blank is dropped and a trailing one kept.
  struct Case {
    Method method;
    std::string in;
    VARIANT_BOOL withTone;
    std::string out;
  } cases[] = {
      {&KVHPinTPin::ToWJay, "qu4", VARIANT_TRUE, "ch'u4"},
      {&KVHPinTPin::ToYLun, "bo2", VARIANT_TRUE, "bwo2"},
      {&KVHPinTPin::ToTWin, "zhi", VARIANT_TRUE, "jr"},
      {&KVHPinTPin::ToWJay, "he1", 1, "he,ho1"},         // any non-zero value means with tone
      {&KVHPinTPin::ToTPin, "Zhi1", VARIANT_TRUE, ""},   // no case folding
      {&KVHPinTPin::ToHPin, "jhih3", VARIANT_TRUE, ""},  // input read as Hanyu
      {&KVHPinTPin::ToTPin, "zhi1 shi4", VARIANT_TRUE, "jhih1 shih4"},
      {&KVHPinTPin::ToTPin, "zhi1 shi4", VARIANT_FALSE, "jhih1 jhih2 jhih3 jhih4 jhih5#shih1 shih2 shih3 shih4 shih5"},
      {&KVHPinTPin::ToTPin, "ba1  ma1", VARIANT_TRUE, "ba1 ma1"},
      {&KVHPinTPin::ToTPin, "ba1 ", VARIANT_TRUE, "ba1 "},
      {&KVHPinTPin::ToTPin, "ba1 xx ma1", VARIANT_TRUE, "ba1  ma1"},
      {&KVHPinTPin::ToTPin, " ba1", VARIANT_TRUE, "ba1"},
      {&KVHPinTPin::ToTPin, "", VARIANT_TRUE, ""},
      // The pairs' ü-e spellings convert like the table's.
      {&KVHPinTPin::ToTPin, "lue4", VARIANT_TRUE, "lyue4"},
      {&KVHPinTPin::ToWJay, "nue4", VARIANT_TRUE, "nueh4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(call(c.method, c.in, c.withTone), c.out);
  }
}

TEST_F(RomanizerTest, TongyongInputAfterSetCmpIDToTPin) {
  ASSERT_EQ(load(""), 1);
  // SetCmpIDToTPin makes the object read input as Tongyong until SetCmpIDToHPin switches it back,
  // so "jhih3" converts here and gives "" after the switch.
  EXPECT_EQ(object_->SetCmpIDToTPin(handle_), S_OK);
  EXPECT_EQ(call(&KVHPinTPin::ToHPin, "jhih3"), "zhi3");
  EXPECT_EQ(call(&KVHPinTPin::ToYLun, "fong2"), "feng2");
  EXPECT_EQ(object_->SetCmpIDToHPin(handle_), S_OK);
  EXPECT_EQ(call(&KVHPinTPin::ToHPin, "jhih3"), "");
  EXPECT_EQ(call(&KVHPinTPin::ToTPin, "feng2"), "fong2");
}

TEST_F(RomanizerTest, NothingBeforeATableIsLoaded) {
  // With no table loaded, every conversion answers an empty string.
  EXPECT_EQ(call(&KVHPinTPin::ToTPin, "ba1"), "");
  EXPECT_EQ(object_->SetCmpIDToTPin(handle_), S_OK);  // an empty table sorts too
  EXPECT_EQ(call(&KVHPinTPin::ToHPin, "ba1"), "");
}

// No table is loaded here, so IsValidKey answers from the built-in pairs alone.
TEST_F(RomanizerTest, KeysAreTestedAgainstTheBuiltInPairs) {
  struct Case {
    std::string key;
    bool valid;
  } cases[] = {{"lue3", true}, {"lyu3", true}, {"lv3", true}, {"lve3", false}, {"ma0", true},
               {"ma9", true},  {"ma", false},  {"", false},   {"3", false},    {"Ma1", false}};
  // A key needs a trailing digit, and any digit 0 to 9 passes; "lve3" is rejected although "lve"
  // is a table row, while the pairs' "lue3" passes, and case matters ("Ma1").
  for (const Case& c : cases) EXPECT_EQ(valid(c.key), c.valid) << c.key;
}

TEST_F(RomanizerTest, TableFilesAndMalformedOnes) {
  // The table is written with the library's own class, so the file has exactly the layout LoadTBL
  // reads.
  CRomanizationTable table;
  ASSERT_TRUE(table.Append({u"ba", u"ba-t", u"ba-m", u"pa", u"ba-y"}));
  ASSERT_TRUE(table.Append({u"zhi", u"jhih", u"jr", u"chih", u"jr"}));
  const std::filesystem::path good = hostPath("C:\\Tables\\rom.tbl");
  // The folder is created first so Save has somewhere to write.
  std::filesystem::create_directories(good.parent_path());
  ASSERT_TRUE(table.Save(fromUtf8(good.string()).c_str(), TRUE));
  ASSERT_EQ(load(good.string()), 1);
  // ToTWin takes the third column of each row: "ba" gives "ba-m" and "zhi" gives "jr".
  EXPECT_EQ(call(&KVHPinTPin::ToTWin, "ba3 zhi1"), "ba-m3 jr1");
  EXPECT_EQ(call(&KVHPinTPin::ToTWin, "ma3"), "");  // only the file's rows

  // The good file's bytes are the base for each malformed variant: the opening bytes swapped for
  // another header, the first half only, and nothing.
  const std::string bytes = convlibtest::readBytes(good);
  struct Bad {
    const char* name;
    std::string bytes;
  } bad[] = {
      {"other header", "KV-HPINDATA 1.0" + bytes.substr(16 * 2)},
      {"cut short", bytes.substr(0, bytes.size() / 2)},
      {"empty", ""},
  };
  // Each variant overwrites the same file; a failed load answers 0 and leaves an empty table, not
  // the good one loaded before, so "ba3", which converted above, now gives "".
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    writeBytes(hostPath("C:\\Tables\\bad.tbl"), b.bytes);
    EXPECT_EQ(load("C:\\Tables\\bad.tbl"), 0);
    EXPECT_EQ(call(&KVHPinTPin::ToTWin, "ba3"), "");  // the table stays empty
  }
}

TEST_F(RomanizerTest, InvalidHandleGetsNeutralValues) {
  // Adding 1000 to the one handle created gives a handle that was never issued.
  const LONG bad = handle_ + 1000;
  VARIANT_BOOL ok = 7;
  // On a bad handle each method answers S_FALSE with a neutral value: 0 from LoadTBL,
  // VARIANT_FALSE from IsValidKey, an empty string from a conversion.
  EXPECT_EQ(object_->LoadTBL(bad, Bstr(u"").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(object_->IsValidKey(bad, Bstr(u"ma1").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  Bstr out;
  EXPECT_EQ(object_->ToTPin(bad, Bstr(u"ba1").get(), VARIANT_TRUE, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(object_->SetCmpIDToTPin(bad), S_FALSE);
}

}  // namespace
