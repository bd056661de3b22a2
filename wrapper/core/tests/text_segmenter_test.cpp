// Segmentation: language runs, numbers and markup kept whole, the voice of
// each segment and the SAPI XML it receives (always well formed: the
// client's elements whole, its other text escaped), and the markup preview.
#include "wrapper/core/text_segmenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "wrapper/core/client_markup.h"
#include "wrapper/core/lang_run_splitter.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_enums.h"

// Runs as the failures print them (found by argument lookup beside LangRun).
std::ostream& operator<<(std::ostream& os, const LangRun& r) {
  // n is the number flag and c the non-single-byte flag; the text is printed as UTF-8.
  return os << "{n" << int(r.numberFlag) << ", c" << int(r.nonSingleByte) << ", " << kv::win32::toUtf8(r.text) << "}";
}

namespace {

// SplitClientMarkup keeps well-formed elements as single Element pieces and decodes entities in
// the text; WellFormedXml joins the pieces again with text escaped. A start tag without its end
// becomes an empty element with its attribute in double quotes, a stray end tag is dropped,
// comments and instructions vanish, and anything that is not a tag is escaped as text.
TEST(ClientMarkup, ElementsWholeTextEscaped) {
  using K = MarkupPiece::Kind;
  struct Case {
    const char* name;
    std::u16string text;
    std::vector<MarkupPiece> pieces;
    std::u16string xml;
  };
  const Case cases[] = {
      {"plain", u"abc", {{K::Text, u"abc"}}, u"abc"},
      {"an empty element",
       u"a<silence msec=\"500\"/>b",
       {{K::Text, u"a"}, {K::Element, u"<silence msec=\"500\"/>"}, {K::Text, u"b"}},
       u"a<silence msec=\"500\"/>b"},
      {"an element with content",
       u"x<pron sym=\"ci2\">詞</pron>",
       {{K::Text, u"x"}, {K::Element, u"<pron sym=\"ci2\">詞</pron>"}},
       u"x<pron sym=\"ci2\">詞</pron>"},
      {"nested elements",
       u"<a><b>1</b><a>2</a></a>",
       {{K::Element, u"<a><b>1</b><a>2</a></a>"}},
       u"<a><b>1</b><a>2</a></a>"},
      {"ordinary < and &", u"a < b & c>d", {{K::Text, u"a < b & c>d"}}, u"a &lt; b &amp; c&gt;d"},
      {"entities decoded",
       u"&lt;&#20013;&#x6587;&amp;&bogus;",
       {{K::Text, u"<中文&&bogus;"}},
       u"&lt;中文&amp;&amp;bogus;"},
      {"a start tag without its end",
       u"<volume level='50'>loud",
       {{K::Element, u"<volume level=\"50\"/>"}, {K::Text, u"loud"}},
       u"<volume level=\"50\"/>loud"},
      {"an end tag without its start", u"x</b>y", {{K::Text, u"xy"}}, u"xy"},
      {"comments and instructions say nothing", u"<?xml version=\"1.0\"?>a<!-- note -->b", {{K::Text, u"ab"}}, u"ab"},
      {"not a tag: no name, bad attribute",
       u"<1> <a b> <a b=\"<\">",
       {{K::Text, u"<1> <a b> <a b=\"<\">"}},
       u"&lt;1&gt; &lt;a b&gt; &lt;a b=\"&lt;\"&gt;"},
      {"an attribute value escaped again",
       u"<x v=\"a&amp;b&quot;\"/>",
       {{K::Element, u"<x v=\"a&amp;b&quot;\"/>"}},
       u"<x v=\"a&amp;b&quot;\"/>"},
      {"bad content inside an element",
       u"<a>1 < 2 & 3</a>",
       {{K::Element, u"<a>1 &lt; 2 &amp; 3</a>"}},
       u"<a>1 &lt; 2 &amp; 3</a>"},
      {"unterminated", u"a <b c=\"d", {{K::Text, u"a <b c=\"d"}}, u"a &lt;b c=\"d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitClientMarkup(c.text), c.pieces);
    EXPECT_EQ(WellFormedXml(c.text), c.xml);
  }
}

// In each expected run the first field is 0, then come the number flag, the non-single-byte flag
// and the text. Runs with markup kept are flagged non-single-byte, like the Chinese runs.
TEST(LangRunSplitter, RunsOfOneSideAndNumbers) {
  struct Case {
    const char* name;
    std::u16string text;
    bool numbersWithChinese;
    bool digitFormat;
    bool keepMarkup;
    std::vector<LangRun> runs;
  };
  const Case cases[] = {
      {"numbers apart", u"ab12.5%cd", false, false, false, {{0, 0, 0, u"ab"}, {0, 1, 0, u"12.5%"}, {0, 0, 0, u"cd"}}},
      {"numbers with Chinese",
       u"價格12.5%元",
       true,
       false,
       false,
       {{0, 0, 1, u"價格"}, {0, 1, 1, u"12.5%"}, {0, 0, 1, u"元"}}},
      // Digit by digit with the Chinese text: still a number run of its own.
      {"digit format with Chinese",
       u"價格12元",
       true,
       true,
       false,
       {{0, 0, 1, u"價格"}, {0, 1, 1, u"12"}, {0, 0, 1, u"元"}}},
      {"a dot outside a number", u"a.b中", false, false, false, {{0, 0, 0, u"a.b"}, {0, 0, 1, u"中"}}},
      {"markup whole",
       u"abc<pron sym=\"ci2\">詞</pron>def",
       false,
       false,
       true,
       {{0, 0, 0, u"abc"}, {0, 0, 1, u"<pron sym=\"ci2\">詞</pron>"}, {0, 0, 0, u"def"}}},
      {"a lone < escaped", u"a < b & c", false, false, true, {{0, 0, 0, u"a &lt; b &amp; c"}}},
      {"an end tag first is dropped", u"x</b><c>y</c>", false, false, true, {{0, 0, 0, u"x"}, {0, 0, 1, u"<c>y</c>"}}},
      // An empty element is one run, not three pieces of broken XML.
      {"an empty element whole",
       u"ab<silence msec=\"500\"/>中",
       false,
       false,
       true,
       {{0, 0, 0, u"ab"}, {0, 0, 1, u"<silence msec=\"500\"/>"}, {0, 0, 1, u"中"}}},
      {"entities decoded before the split", u"a&#20013;", false, false, true, {{0, 0, 0, u"a"}, {0, 0, 1, u"中"}}},
      {"empty", u"", false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The two flags are whether numbers go with the Chinese text and whether they are read digit
    // by digit; both reach only the splitter.
    CLangRunSplitter splitter(c.numbersWithChinese, c.digitFormat);
    // Only the markup-keeping split escapes a lone < and & and keeps elements as single runs; the
    // plain split takes the text as it stands.
    if (c.keepMarkup)
      splitter.SplitKeepingMarkup(c.text);
    else
      splitter.SplitPlain(c.text);
    EXPECT_EQ(splitter.Runs(), c.runs);
  }
}

// One segment as the test sees it: text, flags, the voice, the XML.
struct Seen {
  // The text of the segment after the split, escaped as the segmenter keeps it, which can differ
  // from the input.
  std::u16string text;
  LONG numberFlag;
  LONG englishFlag;
  // Decided by object identity: the chosen voice is the engine's English voice object.
  bool englishVoice;
  std::u16string xml;
  // The defaulted equality lets EXPECT_EQ compare whole vectors and print the differing elements
  // with the operator below.
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << kv::win32::toUtf8(s.text) << ", n" << s.numberFlag << ", e" << s.englishFlag << ", "
            << (s.englishVoice ? "English" : "Chinese") << ", " << kv::win32::toUtf8(s.xml) << "}";
}

// The defaults are the settings each case starts from; designated initializers in a case change
// only the fields they name.
struct Settings {
  LONG useSapi = 0;
  LONG wellXml = 0;
  LONG numberSpkChinese = 1;
  LONG numberSpkFormat = NumAsNumber;
  LONG englishSpkFormat = EngAsWord;
};

// All five setters run for every call, so a case on the shared engine never inherits settings from
// the case before it.
std::vector<Seen> segment(CTtsEngine& engine, const Settings& s, std::u16string_view text) {
  engine.SetUseSAPI(s.useSapi);
  engine.SetWellXML(s.wellXml);
  engine.SetNumberSpkChinese(s.numberSpkChinese);
  engine.SetNumberSpkFormat(s.numberSpkFormat);
  engine.SetEnglishSpkFormat(s.englishSpkFormat);
  CTextSegmenter segmenter;
  segmenter.SetEngine(&engine);
  // The segmenter takes the engine's parameters as they stand after the setters above.
  segmenter.SetParams(engine.CurrentParams());
  segmenter.Segment(text);
  std::vector<Seen> seen;
  for (const SegmentRecord& r : segmenter.Segments()) {
    CSapiVoice& voice = segmenter.ChooseVoice(r.params);
    // The flag is reset first so that the check below shows BuildSapiXml setting it to 1 for every
    // segment, WellXML included.
    voice.SetXmlFlag(0);
    std::u16string xml = segmenter.BuildSapiXml(voice, r);
    EXPECT_EQ(voice.XmlFlag(), 1);
    seen.push_back({r.text, r.params[SpeakParams::kNumberFlag], r.params[SpeakParams::kEnglishFlag],
                    &voice == &engine.EnglishVoice(), xml});
  }
  return seen;
}

TEST(TextSegmenter, SegmentsVoicesAndMarkup) {
  CTtsEngine engine;
  engine.SetParam(0, 80, 0);  // Chinese pitch 80: absmiddle 6
  engine.SetFreqEx(30, 0);    // English pitch 30: absmiddle -4
  struct Case {
    const char* name;
    Settings settings;
    std::u16string text;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      // The whole text is one English-flagged segment, which the Chinese
      // voice speaks with the Chinese pitch.
      {"default formats", {}, u"中文abc", {{u"中文abc", 0, 1, false, u"<pitch absmiddle=\"6\">中文abc</pitch>"}}},
      {"UseSAPI",
       {.useSapi = 1},
       u"中文abc",
       {{u"中文", 0, 0, false, u"<pitch absmiddle=\"6\">中文</pitch>"},
        {u"abc", 0, 1, true, u"<pitch absmiddle=\"-4\">abc</pitch>"}}},
      {"numbers to the English voice",
       {.useSapi = 1, .numberSpkChinese = 0},
       u"價格12.5%元",
       {{u"價格", 0, 0, false, u"<pitch absmiddle=\"6\">價格</pitch>"},
        {u"12.5%", 1, 1, true, u"<pitch absmiddle=\"-4\">12.5%</pitch>"},
        {u"元", 0, 0, false, u"<pitch absmiddle=\"6\">元</pitch>"}}},
      {"numbers read digit by digit",
       {.useSapi = 1, .numberSpkChinese = 0, .numberSpkFormat = NumAsDigit},
       u"a12",
       {{u"a", 0, 1, true, u"<pitch absmiddle=\"-4\">a</pitch>"},
        {u"12", 1, 1, true, u"<pitch absmiddle=\"-4\"><context id=\"number_digit\">12</context></pitch>"}}},
      {"spelled English",
       {.useSapi = 1, .englishSpkFormat = EngAsSpell},
       u"中abc",
       {{u"中", 0, 0, false, u"<pitch absmiddle=\"6\">中</pitch>"},
        {u"abc", 0, 1, true, u"<pitch absmiddle=\"-4\"><spell>abc</spell></pitch>"}}},
      {"user word inside English",
       {.useSapi = 1},
       u"ab<pron sym=\"ci2\">詞</pron>",
       {{u"ab", 0, 1, true, u"<pitch absmiddle=\"-4\">ab</pitch>"},
        {u"<pron sym=\"ci2\">詞</pron>", 0, 0, false, u"<pitch absmiddle=\"6\"><pron sym=\"ci2\">詞</pron></pitch>"}}},
      {"WellXML", {.useSapi = 1, .wellXml = 1}, u"<x>中a</x>", {{u"<x>中a</x>", 0, 0, false, u"<x>中a</x>"}}},
      // Digit reading under the default NumberSpkChinese 1: the number keeps
      // its run and its context, spoken by the Chinese voice.
      {"digits with the Chinese voice",
       {.numberSpkFormat = NumAsDigit},
       u"價格12元",
       {{u"價格", 0, 0, false, u"<pitch absmiddle=\"6\">價格</pitch>"},
        {u"12", 1, 0, false, u"<pitch absmiddle=\"6\"><context id=\"number_digit\">12</context></pitch>"},
        {u"元", 0, 0, false, u"<pitch absmiddle=\"6\">元</pitch>"}}},
      {"an empty element stays one segment",
       {.useSapi = 1},
       u"a<silence msec=\"500\"/>b",
       {{u"a", 0, 1, true, u"<pitch absmiddle=\"-4\">a</pitch>"},
        {u"<silence msec=\"500\"/>", 0, 0, false, u"<pitch absmiddle=\"6\"><silence msec=\"500\"/></pitch>"},
        {u"b", 0, 1, true, u"<pitch absmiddle=\"-4\">b</pitch>"}}},
      {"ordinary < and & escaped in one segment",
       {},
       u"AT&T <3 中<silence msec=\"5\"/>",
       {{u"AT&amp;T &lt;3 中<silence msec=\"5\"/>", 0, 1, false,
         u"<pitch absmiddle=\"6\">AT&amp;T &lt;3 中<silence msec=\"5\"/></pitch>"}}},
      {"ordinary < and & escaped in runs",
       {.useSapi = 1},
       u"a<b中",
       {{u"a&lt;b", 0, 1, true, u"<pitch absmiddle=\"-4\">a&lt;b</pitch>"},
        {u"中", 0, 0, false, u"<pitch absmiddle=\"6\">中</pitch>"}}},
      {"empty text, one run", {}, u"", {{u"", 0, 1, false, u"<pitch absmiddle=\"6\"></pitch>"}}},
      {"empty text, split", {.useSapi = 1}, u"", {}},
  };
  // The same engine serves every case; the pitches set above stay fixed, and segment() sets the
  // other settings again each time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment(engine, c.settings, c.text), c.expected);
  }
}

// PackCustMsg 513: the bodies of the runs without pitch elements.
TEST(TextSegmenter, MarkupPreview) {
  CTtsEngine engine;
  struct Case {
    const char* name;
    Settings settings;
    std::u16string text;
    std::u16string preview;
  };
  const Case cases[] = {
      {"default formats: the text as XML", {}, u"a<b 中", u"a&lt;b 中"},
      {"UseSAPI alone splits nothing", {.useSapi = 1}, u"中abc", u"中abc"},
      {"digits", {.numberSpkFormat = NumAsDigit}, u"價12", u"價<context id=\"number_digit\">12</context>"},
      {"spelled English", {.englishSpkFormat = EngAsSpell}, u"中ab<x/>", u"中<spell>ab</spell><x/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // WellXML is never set here, so every case runs with the engine's own value.
    engine.SetUseSAPI(c.settings.useSapi);
    engine.SetNumberSpkChinese(c.settings.numberSpkChinese);
    engine.SetNumberSpkFormat(c.settings.numberSpkFormat);
    engine.SetEnglishSpkFormat(c.settings.englishSpkFormat);
    EXPECT_EQ(CTextSegmenter::PreviewMarkup(engine, c.text), c.preview);
  }
}

// SetParams takes its own copy of the parameter block: a setter called after it does not reach the
// segments.
TEST(TextSegmenter, SegmentsCarryTheRequestsBlock) {
  CTtsEngine engine;
  engine.SetUseSAPI(1);
  engine.SetWavLenOfChi(30);
  CTextSegmenter segmenter;
  segmenter.SetEngine(&engine);
  segmenter.SetParams(engine.CurrentParams());
  engine.SetWavLenOfChi(70);  // after the request started: not its business
  // With UseSAPI, "中a中" splits into three runs, Chinese, English and Chinese, and Segment returns
  // that count.
  EXPECT_EQ(segmenter.Segment(u"中a中"), 3);
  for (const SegmentRecord& r : segmenter.Segments()) EXPECT_EQ(r.params[SpeakParams::kChineseLength], 30);
}

}  // namespace
