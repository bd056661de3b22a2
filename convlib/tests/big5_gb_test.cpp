// KVBig5GB and KVCodePg through their interfaces: traditional/simplified
// conversion with the replacement list (麽 cases), replacement files of each
// encoding and malformed lines, the symbol tests over the code-page tables,
// and the Chinese code and word tests.
#include <gtest/gtest.h>

#include <string>

#include "convlib/big5gb/big5_gb_converter.h"
#include "convlib/big5gb/kv_big5_gb.h"
#include "convlib/tests/convlib_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;
using kv::com::Bstr;

// Each test gets a fresh KVBig5GB object and one handle of its own, released again in TearDown.
class Big5GBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(KVBig5GB::createObject(&object_), S_OK);
    object_->ReleaseHdl();
    // ASSERT in SetUp stops the test at once, so no test body runs with handle_ left at 0.
    ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
  }
  void TearDown() override {
    object_->ReleaseHdl();
    // Drops the reference that createObject handed over.
    object_->Release();
  }
  // The handle overload lets a test convert through a second handle; the Bstr out starts empty and
  // receives the result.
  std::u16string toGBK2(std::u16string_view text, LONG handle) {
    Bstr out;
    EXPECT_EQ(object_->ToGBK2(handle, Bstr(text).get(), out.put()), S_OK);
    return out.str();
  }
  std::u16string toGBK2(std::u16string_view text) { return toGBK2(text, handle_); }
  std::u16string toBig5(std::u16string_view text) {
    Bstr out;
    EXPECT_EQ(object_->ToBig5(handle_, Bstr(text).get(), out.put()), S_OK);
    return out.str();
  }
  // The path is written Windows-style and converted from UTF-8; tests write the file with
  // writeBytes(hostPath(...)) under the same name first.
  void load(const std::string& windowsPath) {
    EXPECT_EQ(object_->LoadUserDefined(handle_, Bstr(kv::win32::fromUtf8(windowsPath)).get()), S_OK);
  }

  KVBig5GB* object_ = nullptr;
  LONG handle_ = 0;
};

TEST_F(Big5GBTest, FreshHandleTurnsMoIntoItsSimplifiedForm) {
  // The empty text converts to the empty text.
  EXPECT_EQ(toGBK2(u"什麽時候發現"), u"什么时候发现");
  EXPECT_EQ(toGBK2(u""), u"");
  // The traditional direction never applies the list.
  EXPECT_EQ(toBig5(u"什么时候发现麽"), u"什麼時候發現麽");
}

TEST_F(Big5GBTest, ReplacementFileReplacesTheBuiltInPair) {
  // UTF-8 with its mark, CR LF and BEL line ends, lines the format skips.
  writeBytes(hostPath("C:\\Data\\pairs.txt"),
             "\xEF\xBB\xBF"
             "后,後\r\n"
             "\r\n"
             "no comma here\a"
             ",x\n"
             "x,\n"
             "AB,CD,EF\n");
  load("C:\\Data\\pairs.txt");
  // Loading a file replaces the built-in pair, so 麽 now passes through, while 來 still converts;
  // the three-part line still turns the trailing A into C.
  EXPECT_EQ(toGBK2(u"後來麽A"), u"後来麽C");
}

// Pairs apply in file order, each to the output of the ones before: in the chain case A,B turns AB
// into BB and then B,C turns BB into CC; back and forth gives BB, then AA.
TEST_F(Big5GBTest, PairsApplyInOrder) {
  struct Case {
    const char* name;
    std::string file;  // UTF-8 bytes after the mark
    std::u16string in, out;
  } cases[] = {
      {"chain", "A,B\nB,C\n", u"AB", u"CC"}, {"back and forth", "A,B\nB,A\n", u"AB", u"AA"},
      {"same unit", "A,A\n", u"A", u"A"},    {"three parts", "A,B,C\n", u"ABC", u"BBC"},
      {"empty file", "", u"麽", u"麽"},
  };
  // Each case loads over the same handle; the empty file leaves no pair in force, so 麽 is not
  // turned into 么.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(hostPath("C:\\Data\\p.txt"), "\xEF\xBB\xBF" + c.file);
    load("C:\\Data\\p.txt");
    EXPECT_EQ(toGBK2(c.in), c.out);
  }
}

TEST_F(Big5GBTest, ReplacementFileInEachEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"UTF-16LE", std::string("\xFF\xFE\x0E\x54,\x00\x8C\x5F\n\x00", 10)},  // 后,後
      {"UTF-8", "\xEF\xBB\xBF\xE5\x90\x8E,\xE5\xBE\x8C\n"},
      {"Big5", "\xA6\x5A,\xAB\xE1\n"},  // 后,後 in code page 950
  };
  // Every encoding must yield the same pair, so 後 stays 後 in the GB direction for all three files.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(hostPath("C:\\Data\\enc.txt"), c.bytes);
    load("C:\\Data\\enc.txt");
    EXPECT_EQ(toGBK2(u"後"), u"後");
  }
}

TEST_F(Big5GBTest, UnreadableFileKeepsTheListInForce) {
  struct Case {
    const char* name;
    std::string path;
  } cases[] = {{"missing", "C:\\Data\\none.txt"}, {"folder", "C:\\Data"}};
  // Writing a file first makes sure C:\Data exists, so the folder case names a real folder rather
  // than a second missing path.
  writeBytes(hostPath("C:\\Data\\other.txt"), "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A load that fails leaves the current list, here the built-in 麽 pair, in force.
    load(c.path);
    EXPECT_EQ(toGBK2(u"麽"), u"么");
  }
  // An empty name does nothing either.
  load("");
  EXPECT_EQ(toGBK2(u"麽"), u"么");
}

TEST_F(Big5GBTest, HandlesKeepTheirOwnLists) {
  LONG second = 0;
  ASSERT_EQ(object_->CreateHdl(&second), S_OK);
  writeBytes(hostPath("C:\\Data\\p.txt"), "A,B\n");
  load("C:\\Data\\p.txt");
  // Loading through handle_ changes only that handle's list: the second handle leaves A alone and
  // still turns 麽 into 么.
  EXPECT_EQ(toGBK2(u"A麽", handle_), u"B麽");
  EXPECT_EQ(toGBK2(u"A麽", second), u"A么");
}

TEST_F(Big5GBTest, SymbolTestsReadTheCodePageTables) {
  using Test = HRESULT (KVBig5GB::*)(LONG, LONG, VARIANT_BOOL*);
  // Each case calls one of the six symbol tests through a member pointer with a code value.
  struct Case {
    const char* name;
    Test test;
    LONG code;
    VARIANT_BOOL expected;
  } cases[] = {
      {"Big5 ideographic space", &KVBig5GB::IsFullSymbolBig5, 0xA140, VARIANT_TRUE},
      {"Big5 full-width comma", &KVBig5GB::IsFullSymbolBig5, 0xA141, VARIANT_TRUE},
      {"Big5 Zhuyin", &KVBig5GB::IsFullSymbolBig5, 0xA374, VARIANT_TRUE},
      {"Big5 Han character", &KVBig5GB::IsFullSymbolBig5, 0xA440, VARIANT_FALSE},
      {"Big5 box drawing", &KVBig5GB::IsFullSymbolBig5, 0xF9F9, VARIANT_TRUE},
      {"Big5 past the end", &KVBig5GB::IsFullSymbolBig5, 0xF9FF, VARIANT_FALSE},
      {"Big5 undefined trail", &KVBig5GB::IsFullSymbolBig5, 0xA17F, VARIANT_FALSE},
      {"Big5 comma breaks", &KVBig5GB::IsBreakSymbolBig5, 0xA141, VARIANT_TRUE},
      {"Big5 full stop breaks", &KVBig5GB::IsBreakSymbolBig5, 0xA143, VARIANT_TRUE},
      {"Big5 Han does not break", &KVBig5GB::IsBreakSymbolBig5, 0xA440, VARIANT_FALSE},
      {"Big5 past the end breaks not", &KVBig5GB::IsBreakSymbolBig5, 0xF9FF, VARIANT_FALSE},
      {"GB 2312 first symbol", &KVBig5GB::IsFullSymbolGBK2, 0x2121, VARIANT_TRUE},
      {"GB 2312 low 16 bits only", &KVBig5GB::IsFullSymbolGBK2, 0x12121, VARIANT_TRUE},
      {"GB 2312 Han row", &KVBig5GB::IsFullSymbolGBK2, 0x3021, VARIANT_FALSE},
      {"GBK comma row", &KVBig5GB::IsBreakSymbolGBK2, 0xA1A2, VARIANT_TRUE},
      {"GBK row outside", &KVBig5GB::IsBreakSymbolGBK2, 0xA2A2, VARIANT_FALSE},
      {"GBK undefined code", &KVBig5GB::IsBreakSymbolGBK2, 0xA1FF, VARIANT_FALSE},
      {"Unicode em dash", &KVBig5GB::IsFullSymbolUnicode, 0x2014, VARIANT_TRUE},
      {"Unicode past the range", &KVBig5GB::IsFullSymbolUnicode, 0x2900, VARIANT_FALSE},
      {"Unicode full-width comma", &KVBig5GB::IsBreakSymbolUnicode, 0xFF0C, VARIANT_TRUE},
      {"Unicode replacement character", &KVBig5GB::IsBreakSymbolUnicode, 0xFFFD, VARIANT_TRUE},
      {"Unicode noncharacter", &KVBig5GB::IsBreakSymbolUnicode, 0xFFFE, VARIANT_FALSE},
      {"Unicode ditto mark", &KVBig5GB::IsBreakSymbolUnicode, 0x3003, VARIANT_FALSE},
      {"Unicode corner bracket", &KVBig5GB::IsBreakSymbolUnicode, 0x300C, VARIANT_TRUE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 7 is neither VARIANT_TRUE nor VARIANT_FALSE, so a test that never writes its result fails
    // the check below.
    VARIANT_BOOL got = 7;
    // The GB 2312 case 0x12121 answering true shows that only the low 16 bits of the code are
    // read.
    EXPECT_EQ((object_->*c.test)(handle_, c.code, &got), S_OK);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(Big5GBTest, InvalidHandleGetsNeutralValues) {
  // A handle 1000 past the one made in SetUp is one the object never gave out.
  const LONG bad = handle_ + 1000;
  VARIANT_BOOL truth = 7;
  EXPECT_EQ(object_->IsFullSymbolBig5(bad, 0xA140, &truth), S_FALSE);
  // The out values fall back to neutral ones on a bad handle: VARIANT_FALSE here and the empty
  // text below.
  EXPECT_EQ(truth, VARIANT_FALSE);
  Bstr out;
  EXPECT_EQ(object_->ToGBK2(bad, Bstr(u"麽").get(), out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(object_->LoadUserDefined(bad, Bstr(u"x").get()), S_FALSE);
}

// KVCodePg is used without handles; in these cases 256 and -5 are not Chinese codes while 257 and
// 0x4F60 are.
TEST(CodePgTest, ChineseCodesAndWords) {
  KVCodePg* object = nullptr;
  ASSERT_EQ(KVCodePg::createObject(&object), S_OK);
  struct CodeCase {
    LONG code;
    VARIANT_BOOL expected;
  } codes[] = {{256, VARIANT_FALSE}, {257, VARIANT_TRUE}, {-5, VARIANT_FALSE}, {0x4F60, VARIANT_TRUE}};
  for (const CodeCase& c : codes) {
    VARIANT_BOOL got = 7;
    EXPECT_EQ(object->IsChineseCode(c.code, 0, &got), S_OK);
    EXPECT_EQ(got, c.expected) << c.code;
  }
  struct WordCase {
    std::u16string word;
    VARIANT_BOOL expected;
  } words[] = {{u"", VARIANT_FALSE}, {u"a你", VARIANT_FALSE}, {u"你a", VARIANT_TRUE}};
  // With code page 950, 你a counts as a Chinese word, while a你 and the empty text do not.
  for (const WordCase& c : words) {
    VARIANT_BOOL got = 7;
    EXPECT_EQ(object->IsChineseWord(Bstr(c.word).get(), 950, &got), S_OK);
    EXPECT_EQ(got, c.expected);
  }
  Bstr version;
  EXPECT_EQ(object->GetVersion(version.put()), S_OK);
  EXPECT_EQ(version.str(), u"1.00");
  // Releases the reference from createObject; no handle was made, so none needs releasing.
  object->Release();
}

}  // namespace
