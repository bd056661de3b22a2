// CIni and CReg: the values the main program keeps, their defaults, and the
// two writers that lost values ("True" for every non-zero flag; REG_SZ with
// its terminator).
#include <gtest/gtest.h>

#include "mainprog/kit/ini.h"
#include "mainprog/kit/reg.h"
#include "mainprog/kit/tests/kit_test_support.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"

namespace {

using kittest::host;
using kittest::readBytes;
using kittest::writeBytes;

constexpr char16_t kIniPath[] = u"C:\\Program Files\\Korvale\\Sonaline_Cfg.ini";

// Each test starts from this freshly written file with CRLF lines. Its [Option] keys cover an
// empty value, trailing spaces, lower and title case booleans, a number with trailing text, a
// word, two halves, a value beyond 16 bits and a negative number.
class Ini : public ::testing::Test {
 protected:
  void SetUp() override {
    writeBytes(host(kIniPath),
               "[Option]\r\nEmpty=\r\nPadded=abc   \r\nLower=true\r\nUpper=True\r\nNum=12abc\r\nWord=abc\r\n"
               "Half=12.5\r\nHalfUp=13.5\r\nBig=70000\r\nNeg=-123\r\n");
    // The object reads the file named here on each call, so the path is set after the file is
    // written.
    ini.FileName = kIniPath;
  }
  CIni ini;
};

TEST_F(Ini, ReadsWithDefaults) {
  // An empty value falls back to the default just as a missing key does.
  EXPECT_EQ(ini.GetSz(u"Option", u"Empty", u"def"), u"def");
  EXPECT_EQ(ini.GetSz(u"Option", u"Missing", u"def"), u"def");
  // Trailing spaces are trimmed from the value read.
  EXPECT_EQ(ini.GetSz(u"Option", u"Padded", u"def"), u"abc");
  EXPECT_EQ(ini.GetSz(u"Missing", u"Padded", u"def"), u"def");

  struct BoolCase {
    const char16_t* key;
    VARIANT_BOOL def;
    VARIANT_BOOL want;
  };
  // Only the exact text "True" reads as true: "true" and "abc" give VARIANT_FALSE whatever the
  // default, while missing or empty keys give the default.
  for (const BoolCase& c :
       {BoolCase{u"Upper", VARIANT_FALSE, VARIANT_TRUE}, BoolCase{u"Lower", VARIANT_TRUE, VARIANT_FALSE},
        BoolCase{u"Missing", VARIANT_TRUE, VARIANT_TRUE}, BoolCase{u"Empty", VARIANT_TRUE, VARIANT_TRUE},
        BoolCase{u"Word", VARIANT_TRUE, VARIANT_FALSE}})
    EXPECT_EQ(ini.GetBOOL(u"Option", c.key, c.def), c.want) << std::string(c.key, c.key + 5);

  struct NumCase {
    const char16_t* key;
    int16_t val;  // GetVal with default 7
    int32_t lng;  // GetLong with default 7
  };
  // The two readers differ on partly numeric text. GetVal reads "12abc" as 12 and "abc" as 0,
  // while GetLong returns the default 7 for both. Halves round to even (12.5 to 12, 13.5 to 14),
  // and GetVal falls back to the default for 70000, which does not fit in 16 bits.
  for (const NumCase& c :
       {NumCase{u"Num", 12, 7}, NumCase{u"Word", 0, 7}, NumCase{u"Half", 12, 12}, NumCase{u"HalfUp", 14, 14},
        NumCase{u"Big", 7, 70000}, NumCase{u"Neg", -123, -123}, NumCase{u"Missing", 7, 7}, NumCase{u"Empty", 7, 7}}) {
    EXPECT_EQ(ini.GetVal(u"Option", c.key, 7), c.val);
    EXPECT_EQ(ini.GetLong(u"Option", c.key, 7), c.lng);
  }
}

TEST_F(Ini, WritesTextNumbersAndBooleans) {
  // VARIANT_TRUE is -1, and it is written as "True" just like 1.
  ini.SetBOOL(u"TTS", u"MinusOne", VARIANT_TRUE);
  ini.SetBOOL(u"TTS", u"One", 1);  // any non-zero flag is True
  ini.SetBOOL(u"TTS", u"Zero", VARIANT_FALSE);
  ini.SetVal(u"TTS", u"Rate", -5);
  ini.SetLong(u"TTS", u"Big", 123456789);
  ini.SetSz(u"Path", u"Last", u"C:\\文件\\한국");  // outside Big5: kept, not '?'
  // A second object reads the file afresh, so the values must have reached the disk.
  CIni again;
  again.FileName = kIniPath;
  EXPECT_EQ(again.GetSz(u"TTS", u"MinusOne", u""), u"True");
  EXPECT_EQ(again.GetSz(u"TTS", u"One", u""), u"True");
  EXPECT_EQ(again.GetSz(u"TTS", u"Zero", u""), u"False");
  EXPECT_EQ(again.GetBOOL(u"TTS", u"One", VARIANT_FALSE), VARIANT_TRUE);
  EXPECT_EQ(again.GetVal(u"TTS", u"Rate", 0), -5);
  EXPECT_EQ(again.GetLong(u"TTS", u"Big", 0), 123456789);
  EXPECT_EQ(again.GetSz(u"Path", u"Last", u""), u"C:\\文件\\한국");
  EXPECT_EQ(again.GetSz(u"Option", u"Padded", u""), u"abc");  // other keys kept
}

TEST_F(Ini, AFailedWriteWarns) {
  kv::win32::MessageBoxRecorder boxes;
  // The folder does not exist, so the write must fail.
  ini.FileName = u"C:\\No Such Folder\\x.ini";
  ini.SetSz(u"A", u"B", u"C");
  // Exactly one warning box is expected for the failed write, with the fixed text, caption and
  // exclamation icon.
  ASSERT_EQ(boxes.count(), 1u);
  EXPECT_EQ(boxes.boxes()[0].text, u"An Error has occurred While calling the API function");
  EXPECT_EQ(boxes.boxes()[0].caption, u"Sonalyra V3.1");
  EXPECT_EQ(boxes.boxes()[0].type & MB_ICONMASK, MB_ICONEXCLAMATION);
}

constexpr char16_t kSection[] = u"Software\\Korvale\\Sonaline V3";

TEST(Reg, RoleIdWrittenAndReadBack) {
  CReg reg;
  reg.SetSz(kSection, u"RoleID", u"2", HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetSz(kSection, u"RoleID", HKEY_CURRENT_USER), u"2");
  // Stored with its terminator, so any reader sees a terminated string.
  HKEY key = nullptr;
  // The value is reopened with the raw registry API so the stored type and size are checked apart
  // from CReg.
  ASSERT_EQ(RegOpenKeyW(HKEY_CURRENT_USER, kSection, &key), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"RoleID", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_SZ);
  // The size is counted in bytes, and both UTF-16 units, the digit and the null, make 4.
  EXPECT_EQ(size, 4u);  // "2" and the terminator
  // A value an older writer stored without its terminator still reads.
  ASSERT_EQ(RegSetValueExA(key, "Old", 0, REG_SZ, reinterpret_cast<const BYTE*>("3"), 1), ERROR_SUCCESS);
  RegCloseKey(key);
  // The ANSI value "3" was stored with length 1, that is without a null, and GetSz must still
  // return exactly "3".
  EXPECT_EQ(reg.GetSz(kSection, u"Old", HKEY_CURRENT_USER), u"3");
  // Longer than the old 255-byte buffer, and outside Big5.
  const std::u16string longText = std::u16string(300, u'x') + u"한";
  // 301 characters, including a Hangul one, must survive the round trip unchanged.
  reg.SetSz(kSection, u"Long", longText, HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetSz(kSection, u"Long", HKEY_CURRENT_USER), longText);
  reg.SetSz(kSection, u"Padded", u"v  ", HKEY_CURRENT_USER);
  // GetSz returns the value without its trailing spaces.
  EXPECT_EQ(reg.GetSz(kSection, u"Padded", HKEY_CURRENT_USER), u"v");
}

TEST(Reg, MissingKeysAndValues) {
  CReg reg;
  // A missing key gives an empty string, and GetVal gives its default as text.
  EXPECT_EQ(reg.GetSz(u"Software\\Nothing", u"X", HKEY_CURRENT_USER), u"");
  EXPECT_EQ(reg.GetVal(u"Software\\Nothing", u"X", 5, HKEY_CURRENT_USER), u"5");
  reg.SetSz(u"Software\\Korvale\\New\\Deep", u"S", u"t", HKEY_CURRENT_USER);  // the path is made
  EXPECT_EQ(reg.GetSz(u"Software\\Korvale\\New\\Deep", u"S", HKEY_CURRENT_USER), u"t");
  EXPECT_EQ(reg.GetVal(u"Software\\Korvale\\New\\Deep", u"Missing", 5, HKEY_CURRENT_USER), u"5");
  EXPECT_EQ(reg.GetVal(u"Software\\Korvale\\New\\Deep", u"S", 5, HKEY_CURRENT_USER), u"5");  // no DWORD
  // SetDWord takes the number as text, and GetVal gives it back as text.
  reg.SetDWord(u"Software\\Korvale\\New\\Deep", u"D", u"42", HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetVal(u"Software\\Korvale\\New\\Deep", u"D", 5, HKEY_CURRENT_USER), u"42");
  // After DelKey, reads from the deleted key fall back to empty.
  reg.DelKey(u"Software\\Korvale\\New\\Deep", HKEY_CURRENT_USER);
  EXPECT_EQ(reg.GetSz(u"Software\\Korvale\\New\\Deep", u"S", HKEY_CURRENT_USER), u"");
}

TEST(Reg, EnumeratesSubKeysAndCountsBig5Bytes) {
  CReg reg;
  reg.SetSz(u"Software\\Korvale\\Voices\\A", u"x", u"1", HKEY_LOCAL_MACHINE);
  reg.SetSz(u"Software\\Korvale\\Voices\\B", u"x", u"1", HKEY_LOCAL_MACHINE);
  std::u16string out = u"unchanged";
  // The subkey names are joined with the given separator.
  reg.EnumSz(u"Software\\Korvale\\Voices", out, HKEY_LOCAL_MACHINE, u"|");
  EXPECT_EQ(out, u"A|B");
  out = u"unchanged";
  // A key with no subkeys leaves the output string untouched.
  reg.EnumSz(u"Software\\Korvale\\Nothing", out, HKEY_LOCAL_MACHINE, u"|");
  EXPECT_EQ(out, u"unchanged");
  // LenW counts Big5 bytes: three Chinese characters at 2 bytes each plus two ASCII letters make
  // 8.
  EXPECT_EQ(reg.LenW(u"中文字ab"), 8);
}

}  // namespace
