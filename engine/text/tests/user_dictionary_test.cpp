// The user pronunciation dictionary: its file format, the order entries are
// applied in, the file made when it is missing, and its place at the end of
// the analysis.
#include "engine/text/user_dictionary.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/testing/engine_support.h"
#include "engine/text/chinese_analysis.h"
#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using zh::R;
using zh::S;

// The folder passed to the dictionary functions; hostPathA maps it to a path on the host file
// system.
const std::string kUserFolder = "C:\\ProgramData\\Korvale";

// Dictionary file contents: UTF-16 little-endian after the FF FE byte-order mark, low byte first.
// For example, u'A' (0x0041) adds the bytes 41 00.
std::string FileBytes(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (char16_t ch : text) {
    bytes += static_cast<char>(ch & 0xFF);
    bytes += static_cast<char>(ch >> 8);
  }
  return bytes;
}

// The tones of each entry in the order they apply: "3,22".
std::string Summary(const std::vector<UserEntry>& entries) {
  // For example, entries with tones {3} and {2,2} give "3,22", and no entries give "", which is
  // how the cases below say that nothing was kept.
  std::string summary;
  for (const UserEntry& e : entries) {
    if (!summary.empty()) summary += ',';
    for (auto tone : e.tones) summary += static_cast<char>('0' + tone);
  }
  return summary;
}

std::filesystem::path HostFile(const std::string& folder) {
  // The dictionary file inside `folder`, mapped to the host the same way as kUserFolder.
  return kv::win32::hostPathA(folder + "\\" + kUserDictionaryName);
}

// The folder is created first because the write does not make it. A failed ASSERT here returns
// only from this helper, and the calling test goes on.
void WriteDictionary(std::u16string_view text) {
  std::filesystem::create_directories(kv::win32::hostPathA(kUserFolder));
  ASSERT_TRUE(enginetest::WriteBytes(HostFile(kUserFolder), FileBytes(text)));
}

TEST(UserDictionaryTest, ReadsEntriesLineByLine) {
  struct Case {
    const char16_t* text;
    std::string summary;
    const char* what;
  };
  // An empty summary means the whole file gave no usable entry. The entry count must match the
  // number of syllables, and more than ten characters is refused.
  const Case cases[] = {
      {u"銀行\tㄧㄣˊ\tㄏㄤˊ", "22", "one entry"},
      {u"銀行\tㄧㄣˊ\tㄏㄤˊ\r\n", "22", "with its line end"},
      {u"銀行好\tㄧㄣˊ\tㄏㄤˊ", "", "three characters, two syllables"},
      {u"銀行\tㄧㄣˊ\tㄏㄤˊ\t", "", "an empty third syllable"},
      {u"一二三四五六七八九十一\tㄧ\tㄦˋ\tㄙㄢ\tㄙˋ\tㄨˇ\tㄌㄧㄡˋ\tㄑㄧ\tㄅㄚ\tㄐㄧㄡˇ\tㄕˊ\tㄧ", "",
       "eleven characters"},
      {u"好\tㄏㄠㄏˇ\r\n銀行\tㄧㄣˊ\tㄏㄤˊ", "22", "an unknown syllable is dropped alone"},
      {u"銀行\tㄧㄣˊ\tㄏㄤˊ\r\n\r\n好\tㄏㄠˇ", "22", "an empty line ends the dictionary"},
      {u"好\t\r\n銀行\tㄧㄣˊ\tㄏㄤˊ", "22", "an entry without syllables does not"},
      {u"貓咪\t\r\n銀行\tㄧㄣˊ\tㄏㄤˊ", "22", "nor does a longer word without syllables"},
      {u"好\r\n銀行\tㄧㄣˊ\tㄏㄤˊ", "22", "nor does a word alone"},
      {u"\xCDCD好\tㄏㄠˇ\r\n銀行\tㄧㄣˊ\tㄏㄤˊ", "", "unwritten memory ends it"},
      {u"銀行\tㄧㄣˊ\tㄏㄤˊ\r\n行\tㄒㄧㄥˊ", "2,22", "shorter words first"},
      {u"好\tㄏㄠˇ\n銀行\tㄧㄣˊ\tㄏㄤˊ", "3,22", "line feeds alone"},
      {u"麼\t˙ㄇㄜ\r\n麼\tㄇㄜ˙\r\n好\tㄏㄠˉ", "5,5,1", "neutral mark before or after, first-tone mark"},
  };
  for (const Case& c : cases) {
    // The case description labels any failure.
    EXPECT_EQ(Summary(ParseUserDictionary(FileBytes(c.text))), c.summary) << c.what;
  }
}

TEST(UserDictionaryTest, ReadsZhuyinSyllables) {
  struct Case {
    const char16_t* text;
    int index;
    int tone;
  };
  // No tone mark reads as tone 1. The neutral mark counts as tone 5 before or after the letters,
  // and a blank between letters is ignored. Anything unreadable, including empty text, gives index
  // 0 with tone 1.
  const Case cases[] = {
      {u"ㄇㄚˇ", S(u"ㄇㄚ"), 3},  {u"ㄇㄚ", S(u"ㄇㄚ"), 1},
      {u"ㄇㄚ˙", S(u"ㄇㄚ"), 5},  {u"˙ㄇㄚ", S(u"ㄇㄚ"), 5},
      {u"ㄇ ㄚˋ", S(u"ㄇㄚ"), 4}, {u"a", 0, 1},
      {u"ㄇㄚㄇ", 0, 1},          {u"", 0, 1},
  };
  for (const Case& c : cases) {
    const ZhuyinSyllable s = ReadZhuyinSyllable(c.text);
    EXPECT_EQ(s.index, c.index) << kv::win32::toUtf8(c.text);
    EXPECT_EQ(s.tone, c.tone) << kv::win32::toUtf8(c.text);
  }
}

TEST(UserDictionaryTest, ReadsLongLinesWhole) {
  // Ten characters with ten four-letter syllables make the longest useful
  // entry, 60 characters; one mark fewer makes 59.
  const std::u16string word = u"裝裝裝裝裝裝裝裝裝裝";
  // Each syllable adds a tab and four characters: 10 + 10 × 5 = 60. Leaving the mark off the last
  // syllable gives 59 and tone 1 there.
  std::u16string longest = word, shorter = word;
  for (int i = 0; i < 10; ++i) {
    longest += u"\tㄓㄨㄤˊ";
    shorter += i < 9 ? u"\tㄓㄨㄤˋ" : u"\tㄓㄨㄤ";
  }
  ASSERT_EQ(longest.size(), 60u);
  ASSERT_EQ(shorter.size(), 59u);
  EXPECT_EQ(Summary(ParseUserDictionary(FileBytes(longest))), "2222222222");
  // The shorter line is still read whole when a second line follows. Entries apply shortest first,
  // so 好 (tone 3) comes before the ten-character word.
  EXPECT_EQ(Summary(ParseUserDictionary(FileBytes(shorter + u"\r\n好\tㄏㄠˇ"))), "3,4444444441");
}

TEST(UserDictionaryTest, LongerWordsDecideTheCharactersTheyShare) {
  // Six units, 銀 行 行 媽 媽 媽, start with tones 2 2 2 1 1 1. The single 行 applies to both 行 units
  // first, and then 銀行 overrides unit 1.
  CTextUnitStore store = zh::Sentence(u"銀行|行|媽媽媽", "222111");
  ApplyUserEntries(store, ParseUserDictionary(FileBytes(u"銀行\tㄧㄣˊ\tㄏㄤˊ\r\n行\tㄒㄧㄥˊ\r\n媽媽\tㄇㄚ\tㄇㄚ˙")));
  const auto& u = store.Units();
  EXPECT_EQ(u[1].syllableIndex, S(u"ㄏㄤ"));
  EXPECT_EQ(u[2].syllableIndex, S(u"ㄒㄧㄥ"));
  // Matches may overlap: 媽媽 matches twice in 媽媽媽, the later one last.
  EXPECT_EQ(zh::Tones(store), "222115");
}

TEST(UserDictionaryTest, CreatesAMissingDictionaryWithItsSample) {
  // Only the parent of the user folder exists beforehand, so the first call must make the folder
  // as well as the file.
  std::filesystem::create_directories(kv::win32::hostPathA("C:\\ProgramData"));
  const std::filesystem::path file = HostFile(kUserFolder);
  ASSERT_FALSE(std::filesystem::exists(file));

  CTextUnitStore store = zh::Sentence(u"打斗", "11");
  ApplyUserDictionary(store, kUserFolder);
  ASSERT_TRUE(std::filesystem::exists(file));
  // The sample written is the single entry 打斗 with tones 3 and 4, in the same UTF-16 format the
  // parser reads.
  EXPECT_EQ(enginetest::ReadBytes(file), FileBytes(u"打斗\tㄉㄚˇ\tㄉㄡˋ"));
  EXPECT_EQ(zh::Tones(store), "11");  // nothing applied the first time

  // The second call reads the sample just written and applies it: 打斗 becomes ㄉㄚ tone 3, ㄉㄡ tone 4.
  ApplyUserDictionary(store, kUserFolder);
  EXPECT_EQ(store.Units()[0].syllableIndex, S(u"ㄉㄚ"));
  EXPECT_EQ(store.Units()[1].syllableIndex, S(u"ㄉㄡ"));
  EXPECT_EQ(zh::Tones(store), "34");
}

// A dictionary that cannot be read is skipped with a message naming it:
// nothing is applied, nothing is thrown, and what stands there is never
// replaced by the sample.
TEST(UserDictionaryTest, SkipsWhatCannotBeReadAndKeepsIt) {
  namespace fs = std::filesystem;
  const fs::path file = HostFile(kUserFolder);
  const struct {
    const char* what;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"a folder", [&] { fs::create_directories(file); }, "is a folder"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); }, "is not a regular file"},
      {"larger than the longest text",
       [&] {
         WriteDictionary(u"銀行\tㄧㄣˊ\tㄏㄤˊ");
         // The file becomes the byte-order mark plus the longest text at two bytes a character,
         // plus one byte more.
         fs::resize_file(file, 2 + 2 * kv::win32::kMaxTextChars + 1);
       },
       "is larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty slot: whatever an earlier case left at the dictionary path is
    // removed first.
    fs::create_directories(file.parent_path());
    fs::remove_all(file);
    c.make();
    // symlink_status looks at the link itself and not at /dev/zero, so the check afterwards shows
    // that the entry there is unchanged.
    const auto type = fs::symlink_status(file).type();
    enginetest::DiagnosticLog log;
    CTextUnitStore store = zh::Sentence(u"銀行", "11");
    ASSERT_NO_THROW(ApplyUserDictionary(store, kUserFolder));
    EXPECT_EQ(zh::Tones(store), "11");
    EXPECT_TRUE(log.Has(file.string() + " " + c.reason)) << ::testing::PrintToString(log.Lines());
    EXPECT_EQ(fs::symlink_status(file).type(), type);
    // Said once, not at every sentence.
    ApplyUserDictionary(store, kUserFolder);
    // Two calls leave only the one message from the first.
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  // Removed so that later tests find no folder, link or file at the dictionary path.
  fs::remove_all(file);
}

TEST(UserDictionaryTest, OverridesTheAnalysis) {
  // The fixture gives 行 two readings. Without a user entry the analysis picks ㄒㄧㄥ, and the user
  // entry must turn that into ㄏㄤ.
  CChineseDictionary dictionary;
  zh::FixtureDictionary d;
  d.Character(u'銀', {R(u"ㄧㄣ", 2)});
  d.Character(u'行', {R(u"ㄒㄧㄥ", 2), R(u"ㄏㄤ", 2)});
  d.Load(dictionary);

  WriteDictionary(u"好\tㄏㄠˇ");
  CTextUnitStore plain = zh::TextSentence(u"銀行");
  ASSERT_TRUE(AnalyzeChinese(plain, kUserFolder, dictionary));
  EXPECT_EQ(plain.Units()[1].syllableIndex, S(u"ㄒㄧㄥ"));

  // Overwrites the file written above. The first tone is changed to 3, so the result shows that
  // the user's tone won over the analysis.
  WriteDictionary(u"銀行\tㄧㄣˇ\tㄏㄤˊ");
  CTextUnitStore store = zh::TextSentence(u"銀行");
  ASSERT_TRUE(AnalyzeChinese(store, kUserFolder, dictionary));
  EXPECT_EQ(store.Units()[0].syllableIndex, S(u"ㄧㄣ"));
  EXPECT_EQ(store.Units()[1].syllableIndex, S(u"ㄏㄤ"));
  EXPECT_EQ(zh::Tones(store), "32");
  // Spoken tones come after the user's readings.
  EXPECT_EQ(zh::SpokenTones(store), "32");
  dictionary.Unload();
}

}  // namespace
