// The fragment walker over SAPI markup: one sentence per call, the engine's
// own tags, pronunciations, blank fragments, failures, and long texts read
// once and in order.
#include "engine/sapi/fragment_walker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/phone_code.h"
#include "engine/text/dictionary_writer.h"
#include "engine/text/syllable_table.h"
#include "engine/testing/engine_support.h"
#include "engine/text/utterance.h"
#include "platform/sapi/markup.h"
#include "platform/win32/codepage.h"

namespace {

// Folder that PitchInfo names resolve against in these tests.
const std::string kUserFolder = "C:\\ProgramData\\Korvale";

// A unit as a short readable text: the character itself, [b:name], [s:ms],
// {SyllableCode/tone} for a pronounced syllable, <written|spoken> for a word.
std::string Describe(const TextUnit& u) {
  // Bookmarks and silences are described by name or length before the code is looked at.
  if (u.type == UnitType::Bookmark) return "[b:" + kv::win32::toUtf8(u.bookmarkName) + "]";
  if (u.type == UnitType::Silence) return "[s:" + std::to_string(static_cast<int>(u.silenceLength)) + "]";
  // Break level 12 on a single-byte unit marks a whole pronounced word, shown with its written and
  // spoken text.
  if (u.breakLevel == 12 && !u.doubleByte) return "<" + std::string(u.writtenWord) + "|" + u.spokenWord + ">";
  // A placeholder code stands for a syllable given by index, shown through its syllable code and
  // tone. ㄅ has no syllable code, so it shows as {0/...}.
  if (u.code == kPlaceholderCode) {
    return "{" + std::to_string(SyllableCodeOfIndex(u.syllableIndex)) + "/" + std::to_string(u.tone) + "}";
  }
  if (u.doubleByte) {
    // The code holds the Big5 lead byte high and the trail byte low, so they are split in that
    // order before decoding through the Big5 code page.
    const char bytes[2] = {static_cast<char>(u.code >> 8), static_cast<char>(u.code & 0xFF)};
    return kv::win32::toUtf8(kv::win32::toWide(std::string_view(bytes, 2), CP_BIG5));
  }
  // Anything else is a single-byte character written as is.
  return std::string(1, static_cast<char>(u.code));
}

// Joins the descriptions of every unit of one sentence in store order.
std::string Describe(const CTextUnitStore& store) {
  std::string out;
  for (const TextUnit& u : store.Units()) out += Describe(u);
  return out;
}

// What a walk produced: one described string per sentence, plus the answer of the call that
// stopped it.
struct Walked {
  std::vector<std::string> sentences;
  HRESULT end = S_OK;  // what the last call answered
};

// One walker and one utterance serve every call, and each S_OK adds a sentence. The first other
// answer ends the walk, and the 100000-call guard turns a walk that never ends into a failed
// expectation instead of a hang. Markup is expanded in the store before each sentence is
// described.
Walked WalkFragments(const SPVTEXTFRAG* head) {
  Walked walked;
  CUtterance utterance(nullptr, false);
  CFragmentWalker walker;
  walker.Start(head);
  for (int guard = 0; guard < 100000; ++guard) {
    walked.end = walker.ParseTextFragments(utterance, kUserFolder);
    if (walked.end != S_OK) break;
    utterance.Store()->ExpandMarkup();
    walked.sentences.push_back(Describe(*utterance.Store()));
  }
  return walked;
}

// Parses the markup as SAPI XML and walks the resulting fragment list.
Walked Walk(std::u16string_view markup) {
  auto list = kv::sapi::FragmentList::parse(markup, SPF_IS_XML);
  return WalkFragments(list->head());
}

class FragmentWalkerTest : public ::testing::Test {
 protected:
  // Writes and loads the syllable table from the engine's data folder. It then clears the
  // PitchInfo name, which persists between calls, so no earlier test's name reaches these units.
  void SetUp() override {
    std::string error;
    std::filesystem::create_directories(kv::win32::hostPathA(enginetest::kDataFolder));
    ASSERT_TRUE(WriteEngineSyllableFile(enginetest::HostFile(kSyllableFileName), &error)) << error;
    ASSERT_TRUE(CSyllableTable::Instance().Load(enginetest::kDataFolder));
    SetPitchInfoName("", kUserFolder);
  }
};

// The cases split at a full stop and after a comma. A 0 ms silence comes out as 1 ms, bookmarks
// and silences stay in the sentence where they appear, and the call after the last sentence
// answers S_FALSE.
TEST_F(FragmentWalkerTest, OneSentencePerCall) {
  struct Case {
    const char16_t* markup;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {u"你好。再見", {"你好。", "再見"}},
      {u"甲乙丙丁戊，己庚", {"甲乙丙丁戊，", "己庚"}},
      {u"甲乙，丙丁戊己庚辛壬。", {"甲乙，", "丙丁戊己庚辛壬。"}},
      // The cut counts units, not characters: skipped control characters
      // and a bookmark unit before the text move neither end.
      {u"甲\x01乙，丙丁戊己庚辛壬。", {"甲乙，", "丙丁戊己庚辛壬。"}},
      {u"<bookmark mark=\"b\"/>甲乙，丙丁戊己庚辛壬。", {"[b:b]甲乙，", "丙丁戊己庚辛壬。"}},
      {u"ㄅ", {"{0/1}"}},
      {u"a<silence msec=\"0\"/>b", {"a[s:1]b"}},
      {u"<silence msec=\"250\"/>", {"[s:250]"}},
      {u"a<bookmark mark=\"1\"/><bookmark mark=\"2\"/>", {"a[b:1][b:2]"}},
  };
  for (const Case& c : cases) {
    const Walked walked = Walk(c.markup);
    EXPECT_EQ(walked.sentences, c.sentences) << kv::win32::toUtf8(c.markup);
    EXPECT_EQ(walked.end, S_FALSE) << kv::win32::toUtf8(c.markup);
  }
}

// Whitespace between bookmarks is kept but leading whitespace is not. Unknown tags vanish while
// their text is read, except the one carrying an attribute, whose text is dropped. ePron gives one
// word unit, trimmed and with inner blanks collapsed, even with no enclosed text.
TEST_F(FragmentWalkerTest, BlankFragmentsAndUnknownTagsDoNotEndTheWalk) {
  struct Case {
    const char16_t* markup;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {u"<bookmark mark=\"1\"/> <bookmark mark=\"2\"/>rest", {"[b:1] [b:2]rest"}},
      {u"  <bookmark mark=\"1\"/>rest", {"[b:1]rest"}},
      {u"<x/><y/>rest", {"rest"}},
      {u"<a><b>rest", {"rest"}},
      {u"<a><b>rest</c></d>more", {"restmore"}},
      {u"</a>rest", {"rest"}},
      {u"<abc>text</abc>", {"text"}},
      {u"<abc x=\"1\">text</abc>ok", {"ok"}},
      {u"<eContext ID=\"number_roman\">XIV</eNum>", {"XIV"}},
      {u"<ePron sym=\"hh ah\">huh</ePron>", {"<huh|hh ah>"}},
      {u"<ePron sym=\"x\"/>", {"<|x>"}},
      {u"<ePron  sym = ' w a '>  two  words </ePron>", {"<two words|w a>"}},
  };
  for (const Case& c : cases) {
    const Walked walked = Walk(c.markup);
    EXPECT_EQ(walked.sentences, c.sentences) << kv::win32::toUtf8(c.markup);
    EXPECT_EQ(walked.end, S_FALSE) << kv::win32::toUtf8(c.markup);
  }
}

// Input that makes no unit answers S_FALSE on the first call with no sentence: blanks, control
// characters, lone tags, a null head or an empty fragment.
TEST_F(FragmentWalkerTest, RequestWithNothingToSayEndsAtOnce) {
  for (const char16_t* markup : {u" ", u" \t\r\n", u"\x01\x02", u"<x/>", u"<section/>"}) {
    const Walked walked = Walk(markup);
    EXPECT_TRUE(walked.sentences.empty()) << kv::win32::toUtf8(markup);
    EXPECT_EQ(walked.end, S_FALSE) << kv::win32::toUtf8(markup);
  }
  EXPECT_EQ(WalkFragments(nullptr).end, S_FALSE);
  SPVTEXTFRAG empty;
  empty.pTextStart = u"";
  EXPECT_EQ(WalkFragments(&empty).end, S_FALSE);
}

// The eNum and eContext spellings of the same number context must read identically, and the Roman
// one must produce something.
TEST_F(FragmentWalkerTest, NumberTagsReadAlikeInBothSpellings) {
  const Walked byNum = Walk(u"<eNum Roman>XIV</eNum>");
  const Walked byContext = Walk(u"<eContext ID=\"number_roman\">XIV</eContext>");
  ASSERT_EQ(byNum.sentences.size(), 1u);
  EXPECT_FALSE(byNum.sentences[0].empty());
  EXPECT_EQ(byNum.sentences, byContext.sentences);
  // Without enclosed text the value is read.
  EXPECT_EQ(Walk(u"<eNum Year>1999</eNum>").sentences, Walk(u"<eContext ID=\"number_year\">1999</eContext>").sentences);
}

// Every unit of the following text carries the resolved PitchInfo file, or an empty name when the
// given one is refused.
TEST_F(FragmentWalkerTest, PitchInfoNamesAFileInTheUserFolderOnly) {
  struct Case {
    const char16_t* markup;
    std::string file;
  };
  const Case cases[] = {
      {u"<PitchInfo filename=\"p.txt\"/>abc", kUserFolder + "\\p.txt"},
      {u"<PitchInfo filename=\"..\\up.txt\"/>abc", ""},
      {u"<PitchInfo filename=\"C:\\Windows\\win.ini\"/>abc", ""},
      {u"<PitchInfo filename=\"/tmp/x\"/>abc", ""},
  };
  for (const Case& c : cases) {
    // Cleared per case so a refused name cannot inherit the previous case's file.
    SetPitchInfoName("", kUserFolder);
    auto list = kv::sapi::FragmentList::parse(c.markup, SPF_IS_XML);
    CUtterance utterance(nullptr, false);
    CFragmentWalker walker;
    walker.Start(list->head());
    ASSERT_EQ(walker.ParseTextFragments(utterance, kUserFolder), S_OK);
    ASSERT_EQ(Describe(*utterance.Store()), "abc");
    for (const TextUnit& u : utterance.Store()->Units())
      EXPECT_EQ(std::string(u.attributes.pitchInfoFile), c.file) << kv::win32::toUtf8(c.markup);
  }
}

// Syllable and tone pairs become placeholder syllables, a comma becomes the full-width comma, and
// - or & between syllables leaves nothing.
TEST_F(FragmentWalkerTest, PronunciationsBecomeSyllablesAndSeparators) {
  struct Case {
    const char16_t* markup;
    std::vector<std::string> sentences;
  };
  const Case cases[] = {
      {u"<pron sym=\"a 1\">x</pron>", {"{15/1}"}},
      {u"<pron sym=\",\"/>", {"，"}},
      {u"<pron sym=\"a1 , a2\"/>", {"{15/1}，{15/2}"}},
      {u"<pron sym=\"a1 - a2 &amp; a3\"/>", {"{15/1}{15/2}{15/3}"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Walk(c.markup).sentences, c.sentences) << kv::win32::toUtf8(c.markup);

  // One word of two syllables, classed 1 without a part of speech.
  auto list = kv::sapi::FragmentList::parse(u"<pron sym=\"a1 a2\">xy</pron>", SPF_IS_XML);
  CUtterance utterance(nullptr, false);
  CFragmentWalker walker;
  walker.Start(list->head());
  ASSERT_EQ(walker.ParseTextFragments(utterance, kUserFolder), S_OK);
  ASSERT_EQ(utterance.Count(), 2);
  // Position 18 is where xy starts, after the 18 characters of the opening pron tag. Both units
  // cover the whole two-character text as one word.
  for (int i = 0; i < 2; ++i) {
    const TextUnit& u = utterance.Store()->Units()[static_cast<std::size_t>(i)];
    EXPECT_EQ(u.breakLevel, 1);
    EXPECT_EQ(u.wordLength, 2);
    EXPECT_EQ(u.positionInWord, i + 1);
    EXPECT_EQ(u.textPosition, 18);
    EXPECT_EQ(u.textLength, 2);
  }
}

// Each list is shrunk to its exact length so a read past the terminator leaves the buffer. In
// these samples 15 is a syllable, and 10 or 11 after it gives tone 1 or 2. A toneless syllable
// gets tone 0 and alone is not meaningful. 8 and 423 are skipped, 4 gives the comma, and the run
// 2, 5, 6 leaves the question mark. The position stops on the terminator, and only a bare
// terminator sets done.
TEST_F(FragmentWalkerTest, PronounceToUnitsReadsItemsWithinTheIds) {
  using Kind = PronouncedItem::Kind;
  struct Case {
    std::vector<SPPHONEID> ids;  // exactly as long as given: nothing past the terminator
    bool meaningful;
    bool done;
    std::size_t end;
    std::vector<Kind> kinds;
    std::vector<int> tones;
    std::u16string separator;
  };
  const Case cases[] = {
      {{15, 10, 0}, true, false, 2, {Kind::Syllable}, {1}, u""},
      {{4, 0}, true, false, 1, {Kind::Separator}, {0}, u"，"},
      {{15, 0}, false, false, 1, {Kind::Syllable}, {0}, u""},
      {{15, 10, 16, 0}, true, false, 3, {Kind::Syllable, Kind::Syllable}, {1, 0}, u""},
      {{8, 423, 15, 11, 0}, true, false, 4, {Kind::Skipped, Kind::Skipped, Kind::Syllable}, {0, 0, 2}, u""},
      {{2, 5, 6, 0}, true, false, 3, {Kind::Separator, Kind::Separator, Kind::Separator}, {0, 0, 0}, u"？"},
      {{0}, false, true, 0, {}, {}, u""},
  };
  for (const Case& c : cases) {
    std::vector<SPPHONEID> ids = c.ids;
    ids.shrink_to_fit();
    std::size_t position = 0;
    std::u16string separator;
    bool done = false;
    std::vector<PronouncedItem> items;
    EXPECT_EQ(PronounceToUnits(ids.data(), &position, &separator, &done, items), c.meaningful);
    EXPECT_EQ(done, c.done);
    EXPECT_EQ(position, c.end);
    EXPECT_EQ(separator, c.separator);
    ASSERT_EQ(items.size(), c.kinds.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].kind, c.kinds[i]) << i;
      EXPECT_EQ(items[i].tone, c.tones[i]) << i;
    }
  }
  // Items carry the syllable index, so code 15 read from the ids comes back converted.
  std::vector<SPPHONEID> ids = {15, 10, 0};
  std::size_t position = 0;
  std::u16string separator;
  bool done = false;
  std::vector<PronouncedItem> items;
  PronounceToUnits(ids.data(), &position, &separator, &done, items);
  EXPECT_EQ(items[0].syllableIndex, SyllableIndexOfCode(15));
}

// Three hundred toned syllables arrive in a call of kMaxPronouncedItems and one of the remaining
// 45. A third call finds only the terminator, returns false and sets done. The walker turns the
// same ids into sentences of 255 and 45 units, each a single word as long as its sentence.
TEST_F(FragmentWalkerTest, LongPronunciationsComeInWordsOfAtMost255) {
  std::vector<SPPHONEID> ids;
  for (int i = 0; i < 300; ++i) ids.insert(ids.end(), {15, 10});
  ids.push_back(0);
  std::size_t position = 0;
  std::u16string separator;
  bool done = false;
  std::vector<PronouncedItem> items;
  EXPECT_TRUE(PronounceToUnits(ids.data(), &position, &separator, &done, items));
  EXPECT_EQ(items.size(), kMaxPronouncedItems);
  EXPECT_TRUE(PronounceToUnits(ids.data(), &position, &separator, &done, items));
  EXPECT_EQ(items.size(), 300 - kMaxPronouncedItems);
  EXPECT_FALSE(PronounceToUnits(ids.data(), &position, &separator, &done, items));
  EXPECT_TRUE(done);

  SPVTEXTFRAG fragment;
  fragment.State.eAction = SPVA_Pronounce;
  fragment.State.pPhoneIds = ids.data();
  fragment.pTextStart = u"";
  CUtterance utterance(nullptr, false);
  CFragmentWalker walker;
  walker.Start(&fragment);
  std::vector<int> sizes;
  while (walker.ParseTextFragments(utterance, kUserFolder) == S_OK) {
    sizes.push_back(utterance.Count());
    for (const TextUnit& u : utterance.Store()->Units()) {
      EXPECT_EQ(u.wordLength, utterance.Count());
      EXPECT_EQ(u.tone, 1);
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{255, 45}));
}

// The list is spliced by hand into text, pronounced and text fragments, whose offsets 3 and 4
// point at x and 再. The first sentence ends before the refusing fragment, and the next call
// answers E_FAIL.
TEST_F(FragmentWalkerTest, RefusedFragmentFailsTheWalk) {
  // The second syllable has no tone: the pronounced-units input refuses it.
  std::vector<SPPHONEID> ids = {15, 10, 15, 0};
  ids.shrink_to_fit();
  auto list = kv::sapi::FragmentList::parse(u"你好。x再見", SPF_IS_XML);
  SPVTEXTFRAG* text = list->head();
  SPVTEXTFRAG pron;
  pron.State.eAction = SPVA_Pronounce;
  pron.State.pPhoneIds = ids.data();
  pron.pTextStart = text->pTextStart + 3;
  pron.ulTextLen = 1;
  pron.ulTextSrcOffset = 3;
  SPVTEXTFRAG rest = *text;
  rest.pTextStart = text->pTextStart + 4;
  rest.ulTextLen = 2;
  rest.ulTextSrcOffset = 4;
  // Cutting the parsed fragment to three characters leaves x to the pronounced fragment.
  text->ulTextLen = 3;
  text->pNext = &pron;
  pron.pNext = &rest;
  rest.pNext = nullptr;

  const Walked walked = WalkFragments(text);
  EXPECT_EQ(walked.sentences, (std::vector<std::string>{"你好。"}));
  EXPECT_EQ(walked.end, E_FAIL);
}

// Ten thousand hanzi, ten thousand letters, and a mix with control characters and an emoji must
// each take more than one sentence. No sentence may pass kSentenceUnitLimit, and positions must
// rise strictly across the walk, so nothing is read twice or out of order.
TEST_F(FragmentWalkerTest, LongTextsAreReadOnceInOrder) {
  std::u16string hanzi;
  const std::u16string cycle = u"天地玄黃宇宙洪荒日月盈昃辰宿列張";
  for (int i = 0; i < 10000; ++i) hanzi += cycle[static_cast<std::size_t>(i) % cycle.size()];
  std::u16string letters(10000, u'x');
  std::u16string mixed;
  for (int i = 0; i < 2000; ++i) mixed += u"天\x01😀a\x07";

  for (const std::u16string* text : std::vector<const std::u16string*>{&hanzi, &letters, &mixed}) {
    SPVTEXTFRAG fragment;
    fragment.pTextStart = text->c_str();
    fragment.ulTextLen = static_cast<ULONG>(text->size());
    CUtterance utterance(nullptr, false);
    CFragmentWalker walker;
    walker.Start(&fragment);
    std::vector<std::int32_t> positions;
    int sentences = 0;
    while (walker.ParseTextFragments(utterance, kUserFolder) == S_OK) {
      ++sentences;
      EXPECT_LE(utterance.Count(), kSentenceUnitLimit);
      for (const TextUnit& u : utterance.Store()->Units()) positions.push_back(u.textPosition);
    }
    EXPECT_GT(sentences, 1);
    // Every position once, in order; only what makes no unit is missing.
    ASSERT_FALSE(positions.empty());
    for (std::size_t i = 1; i < positions.size(); ++i) ASSERT_LT(positions[i - 1], positions[i]) << i;
    // Only the first two texts give one unit per UTF-16 unit; in the mix some characters make no
    // unit.
    if (text != &mixed) {
      EXPECT_EQ(positions.size(), text->size());
    }
  }
}

}  // namespace
