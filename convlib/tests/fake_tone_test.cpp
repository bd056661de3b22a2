// KVHPinFake through its interface: tone digits to marked vowels in both
// forms, where the mark goes, ü, the user tone file (short, long, unreadable,
// short rows), the way back through generated and loaded indexes, the key
// tests, the error box, and what a bad handle gets.
#include <gtest/gtest.h>

#include <string>

#include "convlib/hpinfake/kv_hpin_fake.h"
#include "convlib/keytable/key_value_table.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message_box.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;
using kv::com::Bstr;
using kv::win32::fromUtf8;
using kv::win32::toUtf8;

// Each test gets a new KVHPinFake and one handle from it. The helpers convert UTF-8 to BSTR and
// back and check that every call returns S_OK.
class FakeToneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KVHPinFake::createObject(&object_), S_OK);
    // Releasing first clears any existing handles, so handle_ is the object's only one.
    object_->ReleaseHdl();
    ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
  }
  void TearDown() override {
    // The handles go before the object's reference is dropped.
    object_->ReleaseHdl();
    object_->Release();
  }
  std::string fake(const std::string& text, VARIANT_BOOL toTonPin = VARIANT_FALSE) {
    Bstr out;
    EXPECT_EQ(object_->ToFakeTone(handle_, Bstr(fromUtf8(text)).get(), toTonPin, out.put()), S_OK);
    return toUtf8(out.str());
  }
  std::string charTone(const std::string& text) {
    Bstr out;
    EXPECT_EQ(object_->CharToHPinTone(handle_, Bstr(fromUtf8(text)).get(), out.put()), S_OK);
    return toUtf8(out.str());
  }
  std::string back(const std::string& text, bool byWord = false) {
    Bstr out;
    const Bstr in(fromUtf8(text));
    EXPECT_EQ(byWord ? object_->FakeToHPinByWord(handle_, in.get(), out.put())
                     : object_->FakeToHPin(handle_, in.get(), out.put()),
              S_OK);
    return toUtf8(out.str());
  }
  VARIANT_BOOL loadTable(const std::string& path) {
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a call that never writes its answer shows
    // up.
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->FakeLoadTBL(handle_, Bstr(fromUtf8(path)).get(), &ok), S_OK);
    return ok;
  }
  bool validDigits(const std::string& key) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->IsValidHPinKey(handle_, Bstr(fromUtf8(key)).get(), &ok), S_OK);
    // Only VARIANT_TRUE counts as valid; any other value reads as false.
    return ok == VARIANT_TRUE;
  }
  bool validFake(const std::string& key) {
    VARIANT_BOOL ok = 7;
    EXPECT_EQ(object_->IsValidToneKey(handle_, Bstr(fromUtf8(key)).get(), &ok), S_OK);
    return ok == VARIANT_TRUE;
  }
  void loadTones(const std::string& path) {
    EXPECT_EQ(object_->LoadUserDefined(handle_, Bstr(fromUtf8(path)).get()), S_OK);
  }
  SHORT errCode() {
    SHORT code = 7;
    EXPECT_EQ(object_->GetLastErrCode(handle_, &code), S_OK);
    return code;
  }

  KVHPinFake* object_ = nullptr;
  LONG handle_ = 0;
};

TEST_F(FakeToneTest, MarksTheRightVowel) {
  // The rows fix where the mark goes: on a or e first, on the o of ou, otherwise on the later
  // letter of iu/ui. v spells ü, which the tone-pinyin form writes as plain u, while a written ü
  // stays ü in both forms. Tone 5 and a bare nv carry no mark, a digit-less ma disappears, and
  // digit 6 leaves only the digit.
  struct Case {
    std::string in;
    VARIANT_BOOL toTonPin;
    std::string out;
  } cases[] = {
      {"ni3 hao3", VARIANT_FALSE, "nǐ hǎo"},
      {"liu2", VARIANT_FALSE, "liú"},
      {"gui4", VARIANT_FALSE, "guì"},
      {"lou2", VARIANT_FALSE, "lóu"},
      {"xiong1", VARIANT_FALSE, "xiōng"},
      {"lv3", VARIANT_FALSE, "lǚ"},
      {"lv3", VARIANT_TRUE, "lǔ"},
      {"lve4", VARIANT_FALSE, "lüè"},
      {"nv5", VARIANT_FALSE, "nü"},
      {"nv", VARIANT_FALSE, "nü"},
      {"lvan2", VARIANT_FALSE, "lüán"},
      {"ma5", VARIANT_FALSE, "ma"},
      {"ma", VARIANT_FALSE, ""},  // no tone digit: the syllable vanishes
      {"a", VARIANT_FALSE, "a"},  // a lone letter stays
      {"ma6", VARIANT_FALSE, "6"},
      {"MA1", VARIANT_FALSE, ""},  // capitals are no vowels
      {"ma1ma1", VARIANT_FALSE, "māmā"},
      {"ni3 , hao3", VARIANT_FALSE, "nǐ , hǎo"},
      {"(ni3)", VARIANT_FALSE, "(nǐ)"},
      {"  ", VARIANT_FALSE, "  "},
      {"hao3", 1, "hǎo"},  // only -1 is the tone-pinyin form
      // A written ü stays ü, marked where it carries the tone.
      {"lü3", VARIANT_FALSE, "lǚ"},
      {"lü3", VARIANT_TRUE, "lǚ"},
      {"nüe4", VARIANT_FALSE, "nüè"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fake(c.in, c.toTonPin), c.out);
  }
}

// Unlike ToFakeTone, the mark lands on the letter just before the digit (hao3 gives haǒ).
// Syllables with v or ü stay exactly as typed, and digit 5 is dropped without a mark.
TEST_F(FakeToneTest, CharToHPinToneMarksWhereTheDigitStands) {
  EXPECT_EQ(charTone("hao3"), "haǒ");
  EXPECT_EQ(charTone("lv3 lü3"), "lv3 lü3");
  EXPECT_EQ(charTone("a1e2i3o4u5"), "āéǐòu");
}

// The file starts with a UTF-8 mark and mixes CRLF with LF line ends. ma2 takes the first
// character of row 1, and lv3 takes its character from row 5.
TEST_F(FakeToneTest, UserToneFileRows) {
  // Six rows replace all six; row 0 here marks tone 1 with capitals.
  writeBytes(hostPath("C:\\Data\\Tone.txt"),
             "\xEF\xBB\xBF"
             "AEIOU\r\nÁÉÍÓÚ\nǍĚǏǑǓ\nÀÈÌÒÙ\naeiou\nÜǗǙǛ\n");
  loadTones("C:\\Data\\Tone.txt");
  EXPECT_EQ(fake("ma1 ma2 lv3"), "mA mÁ lǙ");
  EXPECT_EQ(errCode(), 0);

  // Five rows keep row 5.
  writeBytes(hostPath("C:\\Data\\Five.txt"), "āēīōū\nxxxxx\nǎěǐǒǔ\nàèìòù\naeiou\n");
  // Rows 0 to 4 are replaced and row 5 stays from the previous file, so ma2 now gives the x of row
  // 1 and lv3 still gives Ǚ.
  loadTones("C:\\Data\\Five.txt");
  EXPECT_EQ(fake("ma2 lv3"), "mx lǙ");

  // Four rows bring the built-in rows back.
  writeBytes(hostPath("C:\\Data\\Four.txt"), "1\n2\n3\n4\n");
  // Even the ü row loaded two files ago returns to its built-in form.
  loadTones("C:\\Data\\Four.txt");
  EXPECT_EQ(fake("ma2 lv3"), "má lǚ");
}

TEST_F(FakeToneTest, ShortUserRowsFallBackToTheBuiltInCharacters) {
  // Of ma1, mi1, mu2, lv3 and nv4, only ma1 uses a position that a one-character row reaches,
  // giving A; the others show built-in marks.
  writeBytes(hostPath("C:\\Data\\Short.txt"), "A\nB\nC\nD\nE\nF\n");
  loadTones("C:\\Data\\Short.txt");
  // Position 0 of each row comes from the file, the rest are built in.
  EXPECT_EQ(fake("ma1 mi1 mu2 lv3 nv4"), "mA mī mú lǚ nǜ");
}

TEST_F(FakeToneTest, UnreadableToneFileKeepsConversionsWhole) {
  // A missing file records kToneFileMissing but keeps the built-in rows. The reverse indexes still
  // get generated, even though FakeLoadTBL reports false for an empty path.
  loadTones("C:\\Data\\Missing.txt");
  EXPECT_EQ(errCode(), CFakeTonePinyin::kToneFileMissing);
  EXPECT_EQ(fake("ni3 hao3 ma5"), "nǐ hǎo ma");
  EXPECT_EQ(loadTable(""), VARIANT_FALSE);  // generated all the same
  EXPECT_TRUE(validDigits("ma1"));
}

TEST_F(FakeToneTest, WayBackThroughGeneratedIndexes) {
  // Before any FakeLoadTBL there are no indexes, so keys are invalid and by-word conversion
  // returns its input.
  EXPECT_FALSE(validDigits("ma1"));  // nothing before FakeLoadTBL
  EXPECT_EQ(back("mā", true), "mā");
  // A path that fails to load still generates the indexes, and every check below relies on them.
  EXPECT_EQ(loadTable("C:\\no table"), VARIANT_FALSE);
  struct Case {
    std::string key;
    bool valid;
  } digitKeys[] = {{"ma1", true}, {"lyu3", true}, {"ma", false}, {"ma6", false}, {"", false}};
  // ma1 and lyu3 are keys; a syllable with no digit, digit 6 and the empty key are not.
  for (const Case& c : digitKeys) EXPECT_EQ(validDigits(c.key), c.valid) << c.key;
  EXPECT_TRUE(validFake("mā"));
  EXPECT_FALSE(validFake("ma1"));
  EXPECT_EQ(back("mā", true), "ma1");
  EXPECT_EQ(back("nǐ hǎo"), "ni3 hao3");
  // Text that is no key passes through, and the double space is kept.
  EXPECT_EQ(back("nǐ  xyz"), "ni3  xyz");
  const std::string nu = back("nü", true);
  // nü carries no mark, so it may come back as tone 1 or as neutral tone 5.
  EXPECT_TRUE(nu == "nv1" || nu == "nv5") << nu;
  LONG index = 7;
  EXPECT_EQ(object_->FakeHPinIndex(handle_, Bstr(u"mā").get(), &index), S_OK);
  EXPECT_GE(index, 0);
  EXPECT_EQ(object_->FakeHPinIndex(handle_, Bstr(u"ma1").get(), &index), S_OK);
  // -1 means not found, since digit forms are not keys of the marked index.
  EXPECT_EQ(index, -1);
  // The indexes are fixed now: a later call changes nothing.
  EXPECT_EQ(loadTable(""), VARIANT_TRUE);
}

TEST_F(FakeToneTest, KeyTableFileFillsBothIndexes) {
  CKeyValueTable table;
  ASSERT_TRUE(table.AppendPair(u"zz\u00E1", u"zza2"));  // stored out of order on purpose
  ASSERT_TRUE(table.AppendPair(u"b\u00E1", u"ba2"));
  const std::filesystem::path file = hostPath("C:\\Data\\fake.tbl");
  std::filesystem::create_directories(file.parent_path());
  ASSERT_TRUE(table.Save(fromUtf8(file.string()).c_str(), FALSE));
  // The file's two records replace generation: lookups work whatever their order in the file, and
  // generated keys such as ma1 are gone.
  EXPECT_EQ(loadTable(file.string()), VARIANT_TRUE);
  EXPECT_EQ(back("bá zzá"), "ba2 zza2");
  EXPECT_TRUE(validDigits("zza2"));  // the digit index is keyed on the same records
  EXPECT_FALSE(validDigits("ma1"));
  EXPECT_TRUE(validFake("bá"));
}

TEST_F(FakeToneTest, MalformedKeyTableFileFallsBackToGeneration) {
  // The load still reports false, but ma1 being valid shows that the generated indexes took over.
  writeBytes(hostPath("C:\\Data\\bad.tbl"), "not a table");
  EXPECT_EQ(loadTable("C:\\Data\\bad.tbl"), VARIANT_FALSE);
  EXPECT_TRUE(validDigits("ma1"));
}

TEST_F(FakeToneTest, ShowLastErrCodeShowsOneBox) {
  // The recorder captures boxes instead of showing them. Each call yields one MB_OK box whose text
  // depends on the code, with a catch-all text for codes it doesn't know.
  kv::win32::MessageBoxRecorder boxes;
  struct Case {
    SHORT code;
    std::u16string text;
  } cases[] = {{-1, u"Tone.txt Not Exist"}, {-2, u"ToHPin Load Table Failure"}, {5, u"Unknown ErrCode"}};
  for (const Case& c : cases) EXPECT_EQ(object_->ShowLastErrCode(handle_, c.code), S_OK);
  ASSERT_EQ(boxes.count(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(boxes.boxes()[i].text, cases[i].text);
    EXPECT_EQ(boxes.boxes()[i].type, MB_OK);
  }
}

TEST_F(FakeToneTest, InvalidHandleGetsNeutralValues) {
  // handle_ + 1000 names no handle. Each call answers S_FALSE and overwrites its out value with 0,
  // VARIANT_FALSE, -1 or an empty string, and no box appears.
  const LONG bad = handle_ + 1000;
  kv::win32::MessageBoxRecorder boxes;
  EXPECT_EQ(object_->ShowLastErrCode(bad, -1), S_FALSE);
  EXPECT_EQ(boxes.count(), 0u);
  SHORT code = 7;
  EXPECT_EQ(object_->GetLastErrCode(bad, &code), S_FALSE);
  EXPECT_EQ(code, 0);
  VARIANT_BOOL ok = 7;
  EXPECT_EQ(object_->IsValidHPinKey(bad, Bstr(u"ma1").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  EXPECT_EQ(object_->FakeLoadTBL(bad, Bstr(u"").get(), &ok), S_FALSE);
  EXPECT_EQ(ok, VARIANT_FALSE);
  LONG index = 7;
  EXPECT_EQ(object_->FakeHPinIndex(bad, Bstr(u"mā").get(), &index), S_FALSE);
  EXPECT_EQ(index, -1);
  Bstr out;
  EXPECT_EQ(object_->FakeToHPin(bad, Bstr(u"mā").get(), out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
}

}  // namespace
