/*
 * Checks that FragmentList::parse turns a speech request, plain or marked up, into a linked list
 * of SPVTEXTFRAG fragments, and that the Chinese phone helpers map pinyin strings to phone ids.
 * Each fragment is flattened into a Frag by walking pNext from head(), so a whole expected parse
 * can be written as one table row and compared with ==. Offsets in the tables count UTF-16 units
 * of the original input, and text pointers are checked to lie inside the parser's own terminated
 * copy. Further tests cover pron phone lists, state elements, voice segments, and a run over
 * truncated and random input.
 */
#include "platform/sapi/markup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sapi/chinese_phones.h"

namespace kv::sapi {
namespace {

// One fragment, written compactly so that a whole request reads as a table:
// action, text, source offset, and the state values the engine reads.
struct Frag {
  // The defaults are the state of text outside any element (rate 0, volume 100, pitch 0, no
  // emphasis), so most table rows give only action, text and offset.
  SPVACTIONS action;
  std::u16string text;
  ULONG offset;
  LONG rate = 0;
  ULONG volume = 100;
  LONG pitch = 0;
  LONG emph = 0;
  // The defaulted == compares all seven fields, so a wrong state value fails a row just as wrong
  // text does.
  bool operator==(const Frag&) const = default;
};

// Copies each fragment's text by pointer and length, because fragment text is not terminated at
// its own end; of the pitch state only the middle adjustment is kept.
std::vector<Frag> fragmentsOf(const SPVTEXTFRAG* f) {
  std::vector<Frag> out;
  for (; f; f = f->pNext)
    out.push_back(Frag{f->State.eAction, std::u16string(f->pTextStart, f->ulTextLen), f->ulTextSrcOffset,
                       f->State.RateAdj, f->State.Volume, f->State.PitchAdj.MiddleAdj, f->State.EmphAdj});
  return out;
}

// Used only in failure messages: non-ASCII units print as '#', so the output stays one byte per
// unit.
std::string show(const std::vector<Frag>& frags) {
  std::string s;
  for (const auto& f : frags) {
    s += "{" + std::to_string(f.action) + " '";
    for (char16_t c : f.text) s += c < 128 ? static_cast<char>(c) : '#';
    s += "' @" + std::to_string(f.offset) + " r" + std::to_string(f.rate) + " v" + std::to_string(f.volume) + " p" +
         std::to_string(f.pitch) + " e" + std::to_string(f.emph) + "} ";
  }
  return s;
}

struct Case {
  const char* name;
  std::u16string input;
  DWORD flags;
  std::vector<Frag> expected;
};

// Offsets are traced by hand. In the rate row the first start tag spans 0..18, so 'a' sits at 19.
// The inner tag spans 20..36, putting 'b' at 37 with rate 3 + (-5) = -2. After each end tag the
// enclosing rate returns: 3 for 'c' at 45 and 0 for 'd' at 53.
TEST(Markup, ParsesRequestsIntoFragments) {
  const Case cases[] = {
      {"plain text keeps markup characters", u"a <b> c", SPF_IS_NOT_XML, {{SPVA_Speak, u"a <b> c", 0}}},
      {"autodetect plain", u"hello", SPF_DEFAULT, {{SPVA_Speak, u"hello", 0}}},
      {"autodetect xml",
       u" <emph>hi</emph>",
       SPF_DEFAULT,
       {{SPVA_Speak, u" ", 0}, {SPVA_Speak, u"hi", 7, 0, 100, 0, 1}}},
      {"empty request", u"", SPF_IS_XML, {}},
      {"rate absolute and relative, scoped",
       u"<rate absspeed=\"3\">a<rate speed=\"-5\">b</rate>c</rate>d",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 19, 3}, {SPVA_Speak, u"b", 37, -2}, {SPVA_Speak, u"c", 45, 3}, {SPVA_Speak, u"d", 53, 0}}},
      {"empty element lasts to the end of its parent",
       u"<volume level='50'>a<rate absspeed='20'/>b</volume>c",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 19, 0, 50}, {SPVA_Speak, u"b", 41, 10, 50}, {SPVA_Speak, u"c", 51}}},
      {"volume above 100 is clamped",
       u"<volume level=\"150\">x</volume>",
       SPF_IS_XML,
       {{SPVA_Speak, u"x", 20, 0, 100}}},
      {"pitch middle and absmiddle",
       u"<pitch absmiddle=\"4\"><pitch middle=\"-6\">x</pitch></pitch>",
       SPF_IS_XML,
       {{SPVA_Speak, u"x", 40, 0, 100, -2}}},
      {"spell", u"<spell>ab</spell>", SPF_IS_XML, {{SPVA_SpellOut, u"ab", 7}}},
      {"silence",
       u"a<silence msec=\"500\"/>b",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 0}, {SPVA_Silence, u"", 1}, {SPVA_Speak, u"b", 22}}},
      {"bookmarks with a blank between",
       u"<bookmark mark=\"1\"/> <bookmark mark=\"2\"/>rest",
       SPF_IS_XML,
       {{SPVA_Bookmark, u"1", 16}, {SPVA_Speak, u" ", 20}, {SPVA_Bookmark, u"2", 37}, {SPVA_Speak, u"rest", 41}}},
      {"unknown elements keep their raw text",
       u"<ePron sym=\"x\">word</ePron>",
       SPF_IS_XML,
       {{SPVA_ParseUnknownTag, u"<ePron sym=\"x\">", 0},
        {SPVA_Speak, u"word", 15},
        {SPVA_ParseUnknownTag, u"</ePron>", 19}}},
      {"engine tag without value",
       u"<eNum Cardinal>12</eNum>",
       SPF_IS_XML,
       {{SPVA_ParseUnknownTag, u"<eNum Cardinal>", 0},
        {SPVA_Speak, u"12", 15},
        {SPVA_ParseUnknownTag, u"</eNum>", 17}}},
      {"tag names are case-insensitive",
       u"<EMPH>x</Emph>y",
       SPF_IS_XML,
       {{SPVA_Speak, u"x", 6, 0, 100, 0, 1}, {SPVA_Speak, u"y", 14}}},
      {"entities decoded in place, offsets kept",
       u"<sapi>a&amp;b</sapi>",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 6}, {SPVA_Speak, u"&", 7}, {SPVA_Speak, u"b", 12}}},
      {"unknown entity stays text", u"<sapi>a&foo;b</sapi>", SPF_IS_XML, {{SPVA_Speak, u"a&foo;b", 6}}},
      {"reference above U+FFFF is its surrogate pair",
       u"<sapi>a&#x1F600;b</sapi>",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 6}, {SPVA_Speak, u"\U0001F600", 7}, {SPVA_Speak, u"b", 16}}},
      {"decimal reference above U+FFFF",
       u"a&#128512;",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 0}, {SPVA_Speak, u"\U0001F600", 1}}},
      {"noncharacter references are dropped",
       u"<sapi>a&#xFFFE;&#xffff;&#x10FFFF;b</sapi>",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 6}, {SPVA_Speak, u"b", 33}}},
      {"lone < is text", u"<sapi>1 < 2</sapi>", SPF_IS_XML, {{SPVA_Speak, u"1 < 2", 6}}},
      {"unterminated tag is text",
       u"<emph>a <rate speed",
       SPF_IS_XML,
       {{SPVA_Speak, u"a <rate speed", 6, 0, 100, 0, 1}}},
      {"stray end tag of a known element is dropped",
       u"a</rate>b",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 0}, {SPVA_Speak, u"b", 8}}},
      {"end tag closes inner elements",
       u"<emph><rate speed=\"2\">a</emph>b",
       SPF_IS_XML,
       {{SPVA_Speak, u"a", 22, 2, 100, 0, 1}, {SPVA_Speak, u"b", 30}}},
      {"comment skipped", u"a<!-- <emph> -->b", SPF_IS_XML, {{SPVA_Speak, u"a", 0}, {SPVA_Speak, u"b", 16}}},
      {"bad number leaves state", u"<rate speed=\"fast\">a</rate>", SPF_IS_XML, {{SPVA_Speak, u"a", 19}}},
  };
  // Each row is checked on its own; a mismatch prints both lists through show() so the differing
  // field is visible.
  for (const auto& c : cases) {
    // In the entity row '&amp;' decodes to a one-unit fragment at the entity's own offset 7, and
    // 'b' keeps its source offset 12, five units later, instead of moving up to 8.
    auto list = FragmentList::parse(c.input, c.flags);
    auto got = fragmentsOf(list->head());
    EXPECT_TRUE(got == c.expected) << c.name << "\n got: " << show(got) << "\nwant: " << show(c.expected);
  }
}

// The bookmark text comes from the attribute value 'b&amp;1'. Decoded, it still lies inside a copy
// of the input's length, so decoding only shortens text in place.
TEST(Markup, FragmentsPointIntoOneTerminatedCopy) {
  std::u16string input = u"<bookmark mark=\"b&amp;1\"/>abc";
  auto list = FragmentList::parse(input, SPF_IS_XML);
  const std::u16string& copy = list->text();
  ASSERT_EQ(copy.size(), input.size());
  // Reading one past size() through c_str() is defined and must give the terminator.
  EXPECT_EQ(copy.c_str()[copy.size()], u'\0');
  for (const SPVTEXTFRAG* f = list->head(); f; f = f->pNext) {
    EXPECT_GE(f->pTextStart, copy.c_str());
    EXPECT_LE(f->pTextStart + f->ulTextLen, copy.c_str() + copy.size());
    // Each source offset equals the pointer's distance from the copy's start, so a bookmark's
    // offset, 16 here, is where its value starts inside the tag.
    EXPECT_EQ(f->pTextStart - copy.c_str(), static_cast<std::ptrdiff_t>(f->ulTextSrcOffset));
  }
  EXPECT_EQ(std::u16string(list->head()->pTextStart, list->head()->ulTextLen), u"b&1");
}

// A spaced tone ('yin 2') and an attached tone ('hang2') give the same layout: a syllable id, then
// a tone id, for each syllable, with a zero ending the list.
TEST(Markup, PronBecomesSyllablePhoneIds) {
  auto list = FragmentList::parse(u"<pron sym=\"yin 2 hang2\">銀行</pron>", SPF_IS_XML);
  const SPVTEXTFRAG* f = list->head();
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->State.eAction, SPVA_Pronounce);
  EXPECT_EQ(std::u16string(f->pTextStart, f->ulTextLen), u"銀行");
  std::vector<SPPHONEID> ids;
  for (const SPPHONEID* p = f->State.pPhoneIds; *p; ++p) ids.push_back(*p);
  // yin is syllable code 377 and hang 128; tone 2 is id 11.
  EXPECT_EQ(ids, (std::vector<SPPHONEID>{377, 11, 128, 11}));
  // Both characters share the one Pronounce fragment.
  EXPECT_EQ(f->pNext, nullptr);
}

TEST(Markup, PronPhonesAreGivenOnce) {
  // The pron's text is split by an entity; only the first piece carries the
  // phones, so the pronunciation is not spoken twice.
  auto list = FragmentList::parse(u"<pron sym=\"a1\">x&amp;y</pron><pron sym=\"e4\"/>", SPF_IS_XML);
  // The entity splits the first pron into 'x', '&' and 'y', and the empty second pron still yields
  // a fragment. Later pieces have a zero-terminated empty list, not null, since every list is read
  // here.
  std::vector<size_t> counts;
  for (const SPVTEXTFRAG* f = list->head(); f; f = f->pNext) {
    ASSERT_EQ(f->State.eAction, SPVA_Pronounce);
    size_t n = 0;
    while (f->State.pPhoneIds[n]) ++n;
    counts.push_back(n);
  }
  EXPECT_EQ(counts, (std::vector<size_t>{2, 0, 0, 2}));
}

// An unparsable sym does not drop the text: the element falls back to plain speech with no phone
// list.
TEST(Markup, InvalidPronIsSpokenAsText) {
  auto list = FragmentList::parse(u"<pron sym=\"qqq 9\">字</pron>", SPF_IS_XML);
  ASSERT_NE(list->head(), nullptr);
  EXPECT_EQ(list->head()->State.eAction, SPVA_Speak);
  EXPECT_EQ(list->head()->State.pPhoneIds, nullptr);
}

// Tones 1 to 4 map to ids 10 to 13, and ',', '-' and '.' each map to a single id. Uppercase 'LV3'
// and the 'ü' spelling are accepted, and every accepted list ends in 0. A bare tone, an unknown
// syllable, tone 6 or empty text fail.
TEST(Markup, ChinesePhoneStrings) {
  struct PhoneCase {
    std::u16string sym;
    bool ok;
    std::vector<SPPHONEID> ids;
  };
  const PhoneCase cases[] = {
      {u"a 1", true, {15, 10, 0}},
      {u"zuo4", true, {422, 13, 0}},
      {u"LV3 nü3", true, {202, 12, 245, 12, 0}},
      {u",", true, {4, 0}},
      {u"ni3 - hao3 .", true, {231, 12, 1, 129, 12, 5, 0}},
      {u"", false, {}},
      {u"2", false, {}},
      {u"xyz1", false, {}},
      {u"ma 6", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<SPPHONEID> ids;
    EXPECT_EQ(chinesePhonesToIds(c.sym, ids), c.ok);
    if (c.ok) {
      EXPECT_EQ(ids, c.ids);
    }
  }
  // Code 96 spells 'er'; 423, one past the 'zuo' code used above, yields an empty string rather
  // than an error.
  EXPECT_EQ(pinyinOfSyllableCode(96), u"er");
  EXPECT_EQ(pinyinOfSyllableCode(423), u"");
}

// Each element sets state only for its own content: the context category does not carry into the
// lang fragment, and langid '409' is read as hex 0x409.
TEST(Markup, StateElements) {
  auto list = FragmentList::parse(
      u"<partofsp part=\"noun\">a</partofsp><context id=\"date_mdy\">b</context>"
      u"<lang langid=\"409\">c</lang>",
      SPF_IS_XML);
  const SPVTEXTFRAG* a = list->head();
  ASSERT_TRUE(a && a->pNext && a->pNext->pNext);
  EXPECT_EQ(a->State.ePartOfSpeech, SPPS_Noun);
  EXPECT_EQ(std::u16string(a->pNext->State.Context.pCategory), u"date_mdy");
  EXPECT_EQ(a->pNext->pNext->State.LangID, 0x409);
  EXPECT_EQ(a->pNext->pNext->State.Context.pCategory, nullptr);
}

// Each voice element starts a new segment, even an empty one, which lasts to the end. Text outside
// any voice forms its own segment with an empty required string.
TEST(Markup, VoiceElementsSplitSegments) {
  auto list =
      FragmentList::parse(u"a<voice required=\"Gender=Female\">b</voice>c<voice required=\"Name=X\"/>d", SPF_IS_XML);
  const auto& segs = list->segments();
  ASSERT_EQ(segs.size(), 4u);
  std::vector<std::u16string> required, texts;
  for (const auto& s : segs) {
    required.push_back(s.required);
    ASSERT_NE(s.head, nullptr);
    EXPECT_EQ(s.head->pNext, nullptr);
    texts.emplace_back(s.head->pTextStart, s.head->ulTextLen);
  }
  EXPECT_EQ(required, (std::vector<std::u16string>{u"", u"Gender=Female", u"", u"Name=X"}));
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
}

TEST(Markup, MalformedInputNeverCrashes) {
  // Every prefix of a markup-heavy text, and a run of random units.
  std::u16string text =
      u"<sapi><voice required='x'><pron sym=\"a1\">&#x1F600;&#65;<bookmark mark='&lt;'/>"
      u"<silence msec=\"-5\"/><!-- c --><?pi?><!DOCTYPE x><eNum Roman>XIV</eNum></voice>";
  for (size_t n = 0; n <= text.size(); ++n) {
    auto list = FragmentList::parse(text.substr(0, n), SPF_IS_XML);
    // Offset plus length within n shows that no fragment reaches past the cut, even where the cut
    // falls inside a tag, an entity or a reference.
    for (const SPVTEXTFRAG* f = list->head(); f; f = f->pNext) ASSERT_LE(f->ulTextSrcOffset + f->ulTextLen, n);
  }
  std::u16string noise;
  unsigned seed = 12345;
  const char16_t alphabet[] = u"<>/=\"' &;#xa1";
  for (int i = 0; i < 20000; ++i) {
    // A fixed-seed linear congruential step, so the noise is the same on every run; the higher
    // bits choose the unit.
    seed = seed * 1103515245 + 12345;
    // Subtracting one leaves out the literal's terminating zero, so only the 13 listed units are
    // drawn.
    noise.push_back(alphabet[(seed >> 16) % (sizeof(alphabet) / sizeof(char16_t) - 1)]);
  }
  auto list = FragmentList::parse(noise, SPF_IS_XML);
  // Only a bound is asserted: parsing must finish and give no more fragments than input units.
  EXPECT_LE(list->size(), noise.size());
}

}  // namespace
}  // namespace kv::sapi
