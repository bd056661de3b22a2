// The engine data builder: chewing's tree decoded, phrases turned into the
// dictionary's contents, and the dictionary built from the real chewing data
// read back through the engine's own lookup.
#include "install/builders/engine_data/engine_data_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/text/chinese_dictionary.h"
#include "engine/text/syllable_table.h"
#include "install/builders/engine_data/chewing_data.h"
#include "install/builders/engine_data/word_classes.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace {

// chewing's key of a syllable: initial, medial, final, tone code.
std::uint16_t key(int initial, int medial, int final, int toneCode) {
  // Packs the initial from bit 9 up, the medial in bits 7–8, the final in bits 3–6 and the tone
  // code in bits 0–2; for example, key(0, 1, 10, 2) is 128 + 80 + 2 = 210.
  return static_cast<std::uint16_t>((initial << 9) | (medial << 7) | (final << 3) | toneCode);
}

// The engine's reading of a spelling and tone, in the form that ReadingOfChewingSyllable and the
// dictionary records are compared against.
WORD R(std::u16string_view zhuyin, int tone) {
  return MakeReading(tone, SyllableIndexOfSpelling(zhuyin));
}

// The Big5 code of one character as a WORD, with the lead byte in the high half; it takes the
// first two bytes the conversion gives.
WORD code(char16_t ch) {
  const std::string b = kv::win32::toMultiByte(std::u16string(1, ch), CP_BIG5);
  return static_cast<WORD>((static_cast<BYTE>(b[0]) << 8) | static_cast<BYTE>(b[1]));
}

// A tree in chewing's layout, node by node.
struct Tree {
  std::string bytes;
  // Eight bytes per node, little-endian: a 16-bit key, then two 24-bit fields. In these tests a
  // syllable node's fields are the range [a, b) of its children, and a node with key 0 holds a
  // text offset in a and a frequency in b.
  void node(std::uint16_t k, std::uint32_t a, std::uint32_t b) {
    const unsigned char n[8] = {
        static_cast<unsigned char>(k),       static_cast<unsigned char>(k >> 8),
        static_cast<unsigned char>(a),       static_cast<unsigned char>(a >> 8),
        static_cast<unsigned char>(a >> 16), static_cast<unsigned char>(b),
        static_cast<unsigned char>(b >> 8),  static_cast<unsigned char>(b >> 16)};
    bytes.append(reinterpret_cast<const char*>(n), 8);
  }
};

// Tone code 0 gives tone 1, code 1 the neutral tone 5, and codes 2 to 4 tones 2 to 4. The last
// case shows that a spelling can decode while the engine has no reading for it, which gives 0.
TEST(ChewingData, SyllableKeysBecomeEngineReadings) {
  struct Case {
    std::uint16_t key;
    std::u16string spelling;
    int tone;
    WORD reading;
  } cases[] = {
      {key(0, 1, 10, 2), u"ㄧㄣ", 2, R(u"ㄧㄣ", 2)},   // 銀
      {key(11, 0, 11, 2), u"ㄏㄤ", 2, R(u"ㄏㄤ", 2)},  // 行
      {key(3, 0, 1, 0), u"ㄇㄚ", 1, 1024},             // 媽
      {key(3, 0, 1, 1), u"ㄇㄚ", 5, 5024},             // the neutral tone
      {key(0, 0, 13, 2), u"ㄦ", 2, 2407},
      {key(15, 0, 0, 4), u"ㄓ", 4, 4001},
      {key(1, 1, 1, 0), u"ㄅㄧㄚ", 1, 0},  // not one of the engine's syllables
  };
  for (const auto& c : cases) {
    std::u16string spelling;
    int tone = 0;
    ASSERT_TRUE(ChewingSyllableZhuyin(c.key, spelling, tone)) << c.key;
    EXPECT_EQ(spelling, c.spelling) << c.key;
    EXPECT_EQ(tone, c.tone) << c.key;
    EXPECT_EQ(ReadingOfChewingSyllable(c.key), c.reading) << c.key;
  }
  std::u16string spelling;
  int tone = 0;
  // Three keys are refused: one with no initial, medial or final, one with initial code 22, and
  // one with tone code 5.
  EXPECT_FALSE(ChewingSyllableZhuyin(key(0, 0, 0, 2), spelling, tone));  // a tone alone
  EXPECT_FALSE(ChewingSyllableZhuyin(key(22, 0, 1, 0), spelling, tone));
  EXPECT_FALSE(ChewingSyllableZhuyin(key(1, 0, 1, 5), spelling, tone));
}

// Node 1's children are nodes 2 and 3; node 2 ends 銀 at text offset 0, and node 4 ends 銀行 at
// offset 4, just past 銀's three UTF-8 bytes and its terminator.
TEST(ChewingData, DecodesPhrasesWithTheSyllablesOnTheirWay) {
  const std::uint16_t yin = key(0, 1, 10, 2), hang = key(11, 0, 11, 2);
  const std::string texts = std::string("銀") + '\0' + "銀行" + '\0';
  Tree t;
  t.node(0x1234, 1, 2);  // 0: root
  t.node(yin, 2, 4);     // 1: ㄧㄣˊ
  t.node(0, 0, 7);       // 2: 銀, frequency 7
  t.node(hang, 4, 5);    // 3: ㄧㄣˊ ㄏㄤˊ
  t.node(0, 4, 14560);   // 4: 銀行
  std::vector<ChewingPhrase> phrases;
  std::string error;
  ASSERT_TRUE(DecodeChewingData(t.bytes, texts, phrases, &error)) << error;
  ASSERT_EQ(phrases.size(), 2u);
  EXPECT_EQ(phrases[0].text, u"銀");
  EXPECT_EQ(phrases[0].syllables, (std::vector<std::uint16_t>{yin}));
  EXPECT_EQ(phrases[0].frequency, 7u);
  EXPECT_EQ(phrases[1].text, u"銀行");
  EXPECT_EQ(phrases[1].syllables, (std::vector<std::uint16_t>{yin, hang}));
  EXPECT_EQ(phrases[1].frequency, 14560u);

  struct Case {
    const char* name;
    std::string tree;
    std::string texts;
  } broken[] = {
      {"not whole nodes", t.bytes.substr(0, 20), texts},
      {"a text past the text file", t.bytes, texts.substr(0, 3)},
      {"an unterminated text", t.bytes, texts.substr(0, texts.size() - 1)},
      {"children behind their parent",
       [] {
         Tree b;
         b.node(0x1234, 1, 2);
         b.node(key(0, 1, 10, 2), 0, 2);  // points back at the root
         return b.bytes;
       }(),
       texts},
      {"children past the tree",
       [] {
         Tree b;
         b.node(0x1234, 1, 9);
         return b.bytes;
       }(),
       texts},
  };
  // Each broken tree or text must make decoding fail rather than yield phrases.
  for (const auto& c : broken) {
    std::vector<ChewingPhrase> out;
    EXPECT_FALSE(DecodeChewingData(c.tree, c.texts, out, &error)) << c.name;
  }
}

// Time words are tested before numerals, so 三月 is 18 and not 23; the empty word matches no list or
// pattern and gets the noun tag 14.
TEST(WordClasses, TagTheClassesTheAnalysisTests) {
  struct Case {
    std::u16string word;
    BYTE tag;
  } cases[] = {{u"三", 23},   {u"一二三", 23}, {u"三百五十", 23}, {u"兩", 23},     {u"個", 24},
               {u"公里", 24}, {u"三月", 18},   {u"二十日", 18},   {u"星期三", 18}, {u"今天", 18},
               {u"他們", 26}, {u"嗎", 29},     {u"哇", 13},       {u"和", 1},      {u"有", 45},
               {u"銀行", 14}, {u"三明治", 14}, {u"", 14}};
  for (const auto& c : cases) EXPECT_EQ(TagNumber(TagOfWord(c.word)), c.tag) << kv::win32::toUtf8(c.word);
}

// A frequency of 0 gives (1 + 0) to any power, which is 1; the highest frequency gives 255, and a
// highest of 0 still yields 1.
TEST(FrequencyByte, KeepsTheLogarithmsOrderWithinOneTo255) {
  EXPECT_EQ(FrequencyByte(0, 100000), 1);
  EXPECT_EQ(FrequencyByte(100000, 100000), 255);
  EXPECT_EQ(FrequencyByte(5, 0), 1);
  int previous = 0;
  for (std::uint32_t f : {0u, 1u, 10u, 100u, 1000u, 10000u, 100000u}) {
    const int b = FrequencyByte(f, 100000);
    EXPECT_GE(b, previous) << f;
    previous = b;
  }
}

// Three two-character words are kept: 銀行 once, 行人 and 人行. The second reading of 銀行 is counted, not
// kept. 们 is not Big5, the six-character phrase is too long, and 三明治's made-up keys are unknown
// syllables.
TEST(EngineDataBuilder, KeepsEachWordsCommonestReadingAndOrdersCharacterReadingsByUse) {
  const std::uint16_t yin = key(0, 1, 10, 2), hang = key(11, 0, 11, 2), xing = key(14, 1, 12, 2);
  const std::uint16_t ren = key(18, 0, 10, 2);
  std::vector<ChewingPhrase> phrases = {
      {u"行", {hang}, 0},
      {u"行", {xing}, 0},
      {u"銀", {yin}, 0},
      {u"銀行", {yin, hang}, 900},
      {u"銀行", {yin, xing}, 3},
      {u"行人", {xing, ren}, 1000},
      {u"人行", {ren, xing}, 50},
      {u"们", {ren}, 0},
      {u"一二三四五六", {1, 2, 3, 4, 5, 6}, 1},
      {u"三明治", {1, 2, 3}, 0},
  };
  BuilderFigures figures;
  EngineData data = BuildEngineData(phrases, figures);
  EXPECT_EQ(figures.otherReadings, 1u);  // 銀行 ㄧㄣˊ ㄒㄧㄥˊ
  EXPECT_EQ(figures.notBig5, 1u);        // 们
  EXPECT_EQ(figures.tooLong, 1u);
  EXPECT_EQ(figures.unknownSyllable, 1u);  // 三明治 with made-up keys
  EXPECT_EQ(figures.wordsKept[2], 3u);

  // 行: ㄒㄧㄥˊ is used 1051 + 1 times, ㄏㄤˊ 901: ㄒㄧㄥˊ first.
  const auto& xingRecord = data.dictionary.characters[CharIndex(code(u'行'))];
  EXPECT_EQ(xingRecord.readings, (std::vector<WORD>{R(u"ㄒㄧㄥ", 2), R(u"ㄏㄤ", 2)}));
  const auto& yinRecord = data.dictionary.characters[CharIndex(code(u'銀'))];
  EXPECT_EQ(yinRecord.readings, (std::vector<WORD>{R(u"ㄧㄣ", 2)}));
  // A character chewing does not list gets no reading.
  EXPECT_TRUE(data.dictionary.characters[CharIndex(code(u'龜'))].readings.empty());

  for (const auto& w : data.dictionary.words) {
    if (w.codes == std::vector<WORD>{code(u'銀'), code(u'行')}) {
      EXPECT_EQ(w.readings, (std::vector<WORD>{R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 2)}));
    }
  }
  std::string image;
  std::string error;
  // The built contents must also pass the dictionary image builder, here with no figures asked
  // for.
  EXPECT_TRUE(BuildDictionary(data.dictionary, image, nullptr, &error)) << error;
  // No input counts tags: the model is flat.
  EXPECT_EQ(data.posStart, std::vector<double>(kPosTagCount, 0.0));
  EXPECT_EQ(data.posTransitions, std::vector<double>(kPosTagCount * kPosTagCount, 0.0));
}

// Skips when libchewing's data is not installed. The singleton dictionary is unloaded before and
// after, so the test loads only the files it writes and leaves nothing loaded for other tests.
class GeneratedData : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists("/usr/share/libchewing/index_tree.dat"))
      GTEST_SKIP() << "libchewing3-data missing";
    CChineseDictionary::Instance().Unload();
  }
  void TearDown() override { CChineseDictionary::Instance().Unload(); }
};

TEST_F(GeneratedData, TheEngineReadsTheBuiltDictionary) {
  std::vector<ChewingPhrase> phrases;
  std::string error;
  ASSERT_TRUE(ReadChewingData("/usr/share/libchewing", phrases, &error)) << error;
  BuilderFigures figures;
  EngineData data = BuildEngineData(phrases, figures);
  const std::string folder = "C:\\Program Files\\Korvale\\TTS";
  // The engine loads from the Windows-style folder, while the files are written to the host path
  // mapped from it.
  const auto host = kv::win32::hostPathA(folder);
  std::filesystem::create_directories(host);
  ASSERT_TRUE(
      WriteDictionaryFile(host / kDicFileName, data.dictionary, &figures.dictionary, &error))
      << error;
  ASSERT_TRUE(WritePosModelFile(host / kPosFileName, data.posStart, data.posTransitions, &error))
      << error;
  auto& dic = CChineseDictionary::Instance();
  ASSERT_TRUE(dic.Load(folder));
  EXPECT_LE(figures.dictionary.polyphoneEntries, 8192u);
  // The real data fills the two-character table up to its limit.
  EXPECT_EQ(figures.wordsKept[2], kMaxWordsPerTable);

  struct Case {
    std::u16string text;
    std::vector<WORD> readings;
  } cases[] = {
      {u"銀行", {R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 2)}},
      {u"行人", {R(u"ㄒㄧㄥ", 2), R(u"ㄖㄣ", 2)}},
      {u"的", {R(u"ㄉㄜ", 5)}},  // alone: its commonest reading
      {u"的確", {R(u"ㄉㄧ", 2), R(u"ㄑㄩㄝ", 4)}},
      {u"中華民國", {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2), R(u"ㄇㄧㄣ", 2), R(u"ㄍㄨㄛ", 2)}},
  };
  for (const auto& c : cases) {
    std::vector<WORD> codes;
    for (char16_t ch : c.text) codes.push_back(code(ch));
    CandidateRecord record;
    // LookupWords takes the index of the last character, and the candidate covering all of the
    // text is at byLength[size - 1], with one reading per character.
    dic.LookupWords(codes.data(), static_cast<int>(codes.size()) - 1, record);
    const auto& word = record.byLength[codes.size() - 1];
    ASSERT_GT(word.optionCount, 0) << kv::win32::toUtf8(c.text);
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(word.readings[i], c.readings[i]) << kv::win32::toUtf8(c.text) << " " << i;
    }
  }
}

}  // namespace
