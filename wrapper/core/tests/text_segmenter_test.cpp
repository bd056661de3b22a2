// Segmentation: language runs, numbers and markup kept whole, the voice of
// each segment and the SAPI XML it receives.
#include "wrapper/core/text_segmenter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "wrapper/core/lang_run_splitter.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_enums.h"

namespace {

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
      {"digits join the Chinese", u"價格12元", true, true, false, {{0, 0, 1, u"價格12元"}}},
      {"a dot outside a number", u"a.b中", false, false, false, {{0, 0, 0, u"a.b"}, {0, 0, 1, u"中"}}},
      {"markup whole",
       u"abc<pron sym=\"ci2\">詞</pron>def",
       false,
       false,
       true,
       {{0, 0, 0, u"abc"}, {0, 0, 1, u"<pron sym=\"ci2\">詞</pron>"}, {0, 0, 0, u"def"}}},
      {"a lone <", u"a < b", false, false, true, {{0, 0, 0, u"a < b"}}},
      {"an end tag first", u"x</b><c>y</c>", false, false, true, {{0, 0, 0, u"x</b><c>y</c>"}}},
      {"empty", u"", false, false, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLangRunSplitter splitter(c.numbersWithChinese, c.digitFormat);
    if (c.keepMarkup)
      splitter.SplitKeepingMarkup(c.text);
    else
      splitter.SplitPlain(c.text);
    EXPECT_EQ(splitter.Runs(), c.runs);
  }
}

// One segment as the test sees it: text, flags, the voice, the XML.
struct Seen {
  std::u16string text;
  LONG numberFlag;
  LONG englishFlag;
  bool englishVoice;
  std::u16string xml;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << kv::win32::toUtf8(s.text) << ", n" << s.numberFlag << ", e" << s.englishFlag << ", "
            << (s.englishVoice ? "English" : "Chinese") << ", " << kv::win32::toUtf8(s.xml) << "}";
}

struct Settings {
  LONG useSapi = 0;
  LONG wellXml = 0;
  LONG numberSpkChinese = 1;
  LONG numberSpkFormat = NumAsNumber;
  LONG englishSpkFormat = EngAsWord;
};

std::vector<Seen> segment(CTtsEngine& engine, const Settings& s, std::u16string_view text) {
  engine.SetUseSAPI(s.useSapi);
  engine.SetWellXML(s.wellXml);
  engine.SetNumberSpkChinese(s.numberSpkChinese);
  engine.SetNumberSpkFormat(s.numberSpkFormat);
  engine.SetEnglishSpkFormat(s.englishSpkFormat);
  CTextSegmenter segmenter;
  segmenter.SetEngine(&engine);
  segmenter.SetParams(engine.CurrentParams());
  segmenter.Segment(text);
  std::vector<Seen> seen;
  for (const SegmentRecord& r : segmenter.Segments()) {
    CSapiVoice& voice = segmenter.ChooseVoice(r.params);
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
      {"empty text, one run", {}, u"", {{u"", 0, 1, false, u"<pitch absmiddle=\"6\"></pitch>"}}},
      {"empty text, split", {.useSapi = 1}, u"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(segment(engine, c.settings, c.text), c.expected);
  }
}

TEST(TextSegmenter, SegmentsCarryTheRequestsBlock) {
  CTtsEngine engine;
  engine.SetUseSAPI(1);
  engine.SetWavLenOfChi(30);
  CTextSegmenter segmenter;
  segmenter.SetEngine(&engine);
  segmenter.SetParams(engine.CurrentParams());
  engine.SetWavLenOfChi(70);  // after the request started: not its business
  EXPECT_EQ(segmenter.Segment(u"中a中"), 3);
  for (const SegmentRecord& r : segmenter.Segments()) EXPECT_EQ(r.params[SpeakParams::kChineseLength], 30);
}

}  // namespace
