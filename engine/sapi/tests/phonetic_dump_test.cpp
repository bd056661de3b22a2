// The phonetic dump channel: requests, the refused ones, and the four file
// formats, written from units put into a store the way the analysis leaves
// them.
#include "engine/sapi/phonetic_dump.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/sapi/phone_code.h"
#include "engine/text/big5.h"
#include "platform/base/byte_io.h"
#include "engine/text/syllable_table.h"
#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace {

// All requests and dumps live in this folder, mapped to a host path by Host.
const std::string kUserFolder = "C:\\ProgramData\\Korvale";

std::filesystem::path Host(const std::string& name) { return kv::win32::hostPathA(kUserFolder + "\\" + name); }

class PhoneticDumpTest : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(kv::win32::hostPathA(kUserFolder)); }

  // Writes the request file that OpenRequest reads from the user folder.
  static void Request(const std::string& text) {
    std::ofstream(Host(kDumpRequestName), std::ios::binary) << text;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(Host(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  // 你好， as the analysis leaves it: two syllables and a comma of class "3".
  static CTextUnitStore NiHaoComma() {
    CTextUnitStore store = zh::Sentence(u"你好|，", "336");
    auto& u = store.Units();
    u[0].syllableIndex = static_cast<std::uint16_t>(SyllableIndexOfSpelling(u"ㄋㄧ"));
    u[1].syllableIndex = static_cast<std::uint16_t>(SyllableIndexOfSpelling(u"ㄏㄠ"));
    u[0].breakLevel = u[1].breakLevel = 5;
    u[2].syllableIndex = 1;
    u[2].breakLevel = '3';
    return store;
  }

  // English words as the English pass leaves them: one letter unit per
  // written letter, the word on its first letter, a pause between words.
  static void AddWord(CTextUnitStore& store, const char* written, const char* spoken, bool spelled = false) {
    UnitAttributes attributes{};
    if (spelled) attributes.flags = kAttrSpellOut;
    for (std::size_t i = 0; i < std::strlen(written); ++i) {
      TextUnit unit = MakeTextUnit(attributes, store.Count());
      unit.code = static_cast<std::uint8_t>(written[i]);
      unit.tone = 6;
      if (i == 0) {
        std::strncpy(unit.writtenWord, written, kWordTextSize - 1);
        std::strncpy(unit.spokenWord, spoken, kWordTextSize - 1);
      }
      store.Append(unit);
    }
  }
  static void AddPause(CTextUnitStore& store) {
    TextUnit unit = MakeTextUnit(UnitAttributes{}, store.Count());
    unit.code = kPauseCode;
    unit.tone = 6;
    store.Append(unit);
  }
};

TEST_F(PhoneticDumpTest, WritesSyllableRecordsInModeOne) {
  // All three requests select mode 1. 65537 reads as 1, and blanks and line ends around the fields
  // are skipped.
  for (const char* request : {"1 dump.dat", "65537 dump.dat", "  1\r\n dump.dat\r\n"}) {
    Request(request);
    CPhoneticDump dump;
    ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpSyllables) << request;
    dump.WriteSentence(NiHaoComma());
    ASSERT_TRUE(dump.Finish());

    const std::string bytes = Read("dump.dat");
    // A 32-bit record count, then one 8-byte record per syllable: position, length and phone code.
    // The comma makes no record.
    ASSERT_EQ(bytes.size(), 4u + 2 * 8) << request;
    const auto* b = reinterpret_cast<const BYTE*>(bytes.data());
    EXPECT_EQ(kv::loadLe32(b), 2u);
    for (int k = 0; k < 2; ++k) {
      const BYTE* record = b + 4 + 8 * k;
      EXPECT_EQ(kv::loadLe32(record), static_cast<DWORD>(k));  // text position
      EXPECT_EQ(kv::loadLe16(record + 4), 1);                  // text length
      const WORD phone = kv::loadLe16(record + 6);
      EXPECT_GE(phone, 1015);
      EXPECT_LE(phone, 5431);
      // Every syllable of this sentence has tone 3.
      EXPECT_EQ(phone / 1000, 3);
    }
    // The first record's phone matches PhoneCodeOf on the same unit.
    EXPECT_EQ(kv::loadLe16(b + 4 + 6), PhoneCodeOf(NiHaoComma().Units()[0]));
  }
}

// The count at the head covers every sentence of the request, here two sentences of two syllables
// each.
TEST_F(PhoneticDumpTest, CountsRecordsAcrossTheRequest) {
  Request("1 dump.dat");
  {
    CPhoneticDump dump;
    ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpSyllables);
    dump.WriteSentence(NiHaoComma());
    dump.WriteSentence(NiHaoComma());
    // The destructor finishes a dump that Speak left open.
  }
  const std::string bytes = Read("dump.dat");
  ASSERT_EQ(bytes.size(), 4u + 4 * 8);
  EXPECT_EQ(kv::loadLe32(reinterpret_cast<const BYTE*>(bytes.data())), 4u);
}

// A refused request leaves the dump inactive. Writing then does nothing, Finish still succeeds,
// and no file appears in the folder, beside it, or in a created subfolder.
TEST_F(PhoneticDumpTest, SpeaksWhenTheRequestAsksForNoDump) {
  struct Case {
    const char* request;  // null: no request file
    const char* what;
  };
  const Case cases[] = {
      {nullptr, "no request"},
      {"0 dump.dat", "mode 0"},
      {"2 dump.dat", "no such mode"},
      {"1", "no file name"},
      {"x 1 dump.dat", "no number"},
      {"99999999999 dump.dat", "a number out of range"},
      {"1 missing\\dump.dat", "a folder that does not exist"},
      {"1 ../dump.dat", "a name that leaves the folder"},
      {"1 ..\\dump.dat", "a name that leaves the folder"},
      {"1 /tmp/dump.dat", "a host path"},
      {"1 C:dump.dat", "a drive"},
  };
  for (const Case& c : cases) {
    // Removed first so the no-request case cannot see the previous case's file.
    std::filesystem::remove(Host(kDumpRequestName));
    if (c.request) Request(c.request);
    CPhoneticDump dump;
    EXPECT_EQ(dump.OpenRequest(kUserFolder), kDumpNone) << c.what;
    EXPECT_FALSE(dump.IsActive()) << c.what;
    dump.WriteSentence(NiHaoComma());
    EXPECT_TRUE(dump.Finish()) << c.what;
    EXPECT_FALSE(std::filesystem::exists(Host("dump.dat"))) << c.what;
  }
  EXPECT_FALSE(std::filesystem::exists(kv::win32::hostPathA("C:\\ProgramData\\dump.dat")));
  EXPECT_FALSE(std::filesystem::exists(Host("missing")));
}

// A 128-byte name is refused on its own. A 60-byte name is refused once the 200-byte folder pushes
// the whole path past 255 bytes.
TEST_F(PhoneticDumpTest, RefusesOverlongNamesAndPaths) {
  Request("1 " + std::string(128, 'n'));
  CPhoneticDump dump;
  EXPECT_EQ(dump.OpenRequest(kUserFolder), kDumpNone);
  // A folder long enough that folder, backslash and name pass 255 bytes.
  const std::string deep = kUserFolder + "\\" + std::string(200, 'd');
  std::filesystem::create_directories(kv::win32::hostPathA(deep));
  std::ofstream(kv::win32::hostPathA(deep + "\\" + kDumpRequestName)) << "1 " << std::string(60, 'n');
  EXPECT_EQ(dump.OpenRequest(deep), kDumpNone);
}

// In these samples the mode matches the number's low 16 bits (65537 and -65535 give 1, -2147483648
// gives 0). A leading plus is allowed, and only the first word after the number is the name. A
// number beyond the int range, a lone minus or no number at all refuses the request.
TEST_F(PhoneticDumpTest, ParsesRequests) {
  struct Case {
    const char* text;
    bool ok;
    int mode;
    const char* name;
  };
  const Case cases[] = {
      {"1 x.dat", true, 1, "x.dat"},       {"65537\tx", true, 1, "x"},   {"-65535 x", true, 1, "x"},
      {"+202", true, 202, ""},             {"203 a b", true, 203, "a"},  {"", false, 0, ""},
      {"abc", false, 0, ""},               {"-", false, 0, ""},          {"2147483648 x", false, 0, ""},
      {"-2147483648 x", true, 0, "x"},
  };
  for (const Case& c : cases) {
    int mode = -1;
    std::string name;
    EXPECT_EQ(CPhoneticDump::ParseRequest(c.text, &mode, &name), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(mode, c.mode) << c.text;
    EXPECT_EQ(name, c.name) << c.text;
  }
}

TEST_F(PhoneticDumpTest, AcceptsOnlyPlainFileNames) {
  EXPECT_TRUE(CPhoneticDump::IsPlainFileName("dump.dat"));
  // 許 is B3 5C in Big5: its trail byte is no backslash.
  EXPECT_TRUE(CPhoneticDump::IsPlainFileName(big5::Encode(u"許.dat")));
  // Empty names, . and .., a slash, a backslash, a drive colon, or two dots anywhere are refused.
  for (const char* name : {"", ".", "..", "../x", "..\\x", "a/b", "a\\b", "C:x", "a..b"}) {
    EXPECT_FALSE(CPhoneticDump::IsPlainFileName(name)) << name;
  }
}

// Mode 202 writes UTF-16LE text after an FF FE mark: each English word as its spoken form plus a
// blank, then a number per Chinese unit.
TEST_F(PhoneticDumpTest, WritesReadingTextInMode202) {
  Request("202 text.txt");
  CPhoneticDump dump;
  ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpReadingText);
  CTextUnitStore english;
  AddWord(english, "hello", "hello");
  AddPause(english);
  AddWord(english, "TV", "tee vee");
  dump.WriteSentence(english);
  CTextUnitStore chinese = NiHaoComma();
  chinese.Units()[2].code = 0xA148;  // ？
  dump.WriteSentence(chinese);
  ASSERT_TRUE(dump.Finish());

  const std::string bytes = Read("text.txt");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  std::u16string text;
  // Rebuilds the text two bytes at a time after the mark, dropping a lone trailing byte.
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(kv::loadLe16(reinterpret_cast<const BYTE*>(bytes.data()) + i));
  }
  // Tone × 1000 + the raw syllable index, then a blank: five units each.
  auto reading = [](const char16_t* zhuyin) {
    return kv::win32::toWide(std::to_string(3000 + SyllableIndexOfSpelling(zhuyin)) + " ");
  };
  EXPECT_EQ(text, u"hello tee vee " + reading(u"ㄋㄧ") + reading(u"ㄏㄠ") + u"6003 ");
}

// Mode 203 writes a count, then one 6-byte record per word: 32-bit position, length byte and class
// byte. Here 你好 is at 0, the comma at 2 and ab at 3.
TEST_F(PhoneticDumpTest, WritesWordRecordsInMode203) {
  Request("203 words.dat");
  CPhoneticDump dump;
  ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpWords);
  CTextUnitStore store = NiHaoComma();
  AddWord(store, "ab", "ab");
  dump.WriteSentence(store);
  ASSERT_TRUE(dump.Finish());

  const std::string bytes = Read("words.dat");
  ASSERT_EQ(bytes.size(), 4u + 3 * 6);
  const auto* b = reinterpret_cast<const BYTE*>(bytes.data());
  EXPECT_EQ(kv::loadLe32(b), 3u);
  struct Record {
    DWORD position;
    BYTE length;
    BYTE wordClass;
  };
  const Record expected[] = {{0, 2, 5}, {2, 1, '3'}, {3, 2, 'c'}};
  for (int k = 0; k < 3; ++k) {
    const BYTE* r = b + 4 + 6 * k;
    EXPECT_EQ(kv::loadLe32(r), expected[k].position) << k;
    EXPECT_EQ(r[4], expected[k].length) << k;
    EXPECT_EQ(r[5], expected[k].wordClass) << k;
  }
}

// Each run of spell-out units is opened by a <spell> tag, and </spell> is written where a plain
// unit follows the run.
TEST_F(PhoneticDumpTest, MarksSpelledRunsInMode204) {
  Request("204 spelled.txt");
  CPhoneticDump dump;
  ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpSpelledText);
  CTextUnitStore store = zh::Sentence(u"你", "3");
  AddWord(store, "ab", "ab", true);
  store.Append(zh::Sentence(u"好", "3").Units()[0]);
  AddWord(store, "c", "c", true);
  dump.WriteSentence(store);
  ASSERT_TRUE(dump.Finish());

  const std::string bytes = Read("spelled.txt");
  std::u16string text;
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    text += static_cast<char16_t>(kv::loadLe16(reinterpret_cast<const BYTE*>(bytes.data()) + i));
  }
  EXPECT_EQ(text, u"你<spell>ab</spell>好<spell>c");
}

// Both word fields are filled to full size with no terminator. The dump reads at most
// kWordTextSize bytes of the spoken word, so the file holds the mark, those bytes and one blank.
TEST_F(PhoneticDumpTest, WordFieldsWithoutTerminatorStayInside) {
  Request("202 text.txt");
  CPhoneticDump dump;
  ASSERT_EQ(dump.OpenRequest(kUserFolder), kDumpReadingText);
  CTextUnitStore store;
  AddWord(store, "a", "a");
  std::memset(store.Units()[0].spokenWord, 'x', kWordTextSize);
  std::memset(store.Units()[0].writtenWord, 'y', kWordTextSize);
  dump.WriteSentence(store);
  ASSERT_TRUE(dump.Finish());
  EXPECT_EQ(Read("text.txt").size(), 2u + 2 * (kWordTextSize + 1));
}

}  // namespace
