/*
 * Cuts a request's text into segments and speaks each one with one of the engine's two voices.
 * Segment reads the engine's reading settings and copies the stored parameter block into each
 * segment. For each segment, SpeakSegment calls ChooseVoice, then the engine's ApplyParams, then
 * BuildSapiXml, and only then speaks. The audio and WAV variants differ only in where the speech
 * goes and in how a missing voice is reported.
 */
#include "wrapper/core/text_segmenter.h"

#include <string>

#include "platform/win32/files.h"
#include "wrapper/core/client_markup.h"
#include "wrapper/core/lang_run_splitter.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/sapi_voice.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_enums.h"

namespace {

// Converts through std::to_string, whose output is ASCII digits and a minus sign, so widening each
// char is exact: -2 becomes u"-2".
std::u16string decimal(LONG value) {
  std::u16string text;
  for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
  return text;
}

}  // namespace

int CTextSegmenter::Segment(std::u16string_view text) {
  // Both are reset, so a second call replaces the previous segment list instead of appending to
  // it.
  m_segmentCount = 0;
  m_segments.clear();
  std::vector<LangRun> runs;
  if (m_engine->WellXML() == 1) {
    // The client's XML as it is: one segment on the Chinese side.
    LangRun whole;
    whole.nonSingleByte = 1;
    whole.text = text;
    runs.push_back(std::move(whole));
  } else {
    const LONG numberFormat = m_engine->NumberSpkFormat();
    CLangRunSplitter splitter(m_engine->NumberSpkChinese() == 1, numberFormat == NumAsDigit);
    // Splitting is needed only when a digit or spell element must wrap particular runs, or when
    // UseSAPI lets an English voice take the single-byte runs; otherwise the whole escaped text
    // becomes one run.
    if (numberFormat != NumAsDigit && m_engine->EnglishSpkFormat() != EngAsSpell && m_engine->UseSAPI() != 1) {
      LangRun whole;
      whole.text = WellFormedXml(text);
      runs.push_back(std::move(whole));
    } else {
      splitter.SplitKeepingMarkup(text);
      runs = std::move(splitter.Runs());
    }
  }
  for (LangRun& run : runs) {
    SegmentRecord segment;
    segment.text = std::move(run.text);
    // Each segment gets its own copy of the block, so a later SetParams does not change segments
    // already cut.
    segment.params = m_params;
    segment.params[SpeakParams::kRunKind] = run.kind;
    segment.params[SpeakParams::kNumberFlag] = run.numberFlag;
    // English flag 1 means the run has no non-single-byte character.
    segment.params[SpeakParams::kEnglishFlag] = run.nonSingleByte == 0 ? 1 : 0;
    m_segments.push_back(std::move(segment));
    ++m_segmentCount;
  }
  return m_segmentCount;
}

std::u16string CTextSegmenter::SegmentBody(const CTtsEngine& engine, const std::u16string& text, LONG numberFlag,
                                           LONG englishFlag) {
  // The number-digit check comes first, so a run with both flags set gets only the context
  // element.
  if (engine.NumberSpkFormat() == NumAsDigit && numberFlag == 1)
    return u"<context id=\"number_digit\">" + text + u"</context>";
  if (engine.EnglishSpkFormat() == EngAsSpell && englishFlag == 1) return u"<spell>" + text + u"</spell>";
  return text;
}

std::u16string CTextSegmenter::PreviewMarkup(const CTtsEngine& engine, std::u16string_view text) {
  const LONG numberFormat = engine.NumberSpkFormat();
  std::vector<LangRun> runs;
  // Unlike Segment, the preview ignores WellXML and UseSAPI and splits only for the digit or spell
  // formats.
  if (numberFormat == NumAsDigit || engine.EnglishSpkFormat() == EngAsSpell) {
    CLangRunSplitter splitter(engine.NumberSpkChinese() == 1, numberFormat == NumAsDigit);
    splitter.SplitKeepingMarkup(text);
    runs = std::move(splitter.Runs());
  } else {
    LangRun whole;
    whole.text = WellFormedXml(text);
    runs.push_back(std::move(whole));
  }
  std::u16string out;
  for (const LangRun& run : runs) out += SegmentBody(engine, run.text, run.numberFlag, run.nonSingleByte == 0 ? 1 : 0);
  return out;
}

CSapiVoice& CTextSegmenter::ChooseVoice(const SpeakParams& block) const {
  const LONG useSapi = m_engine->UseSAPI();
  bool english;
  // Number runs go to the English voice for any non-zero UseSAPI, other runs only for UseSAPI
  // exactly 1. With UseSAPI 2 and NumberSpkChinese 0, a number run is English and a single-byte
  // text run is Chinese.
  if (block[SpeakParams::kNumberFlag] == 1)
    english = m_engine->NumberSpkChinese() != 1 && useSapi != 0;
  else
    english = block[SpeakParams::kEnglishFlag] == 1 && useSapi == 1;
  return english ? m_engine->EnglishVoice() : m_engine->ChineseVoice();
}

std::u16string CTextSegmenter::BuildSapiXml(CSapiVoice& voice, const SegmentRecord& segment) const {
  // The XML flag is set even on the WellXML path, which returns before any pitch element is added.
  voice.SetXmlFlag(1);
  const SpeakParams& block = segment.params;
  const std::u16string body =
      SegmentBody(*m_engine, segment.text, block[SpeakParams::kNumberFlag], block[SpeakParams::kEnglishFlag]);
  if (m_engine->WellXML() == 1) return body;
  // The pitch of the side whose voice speaks.
  const bool englishVoice = &voice == &m_engine->EnglishVoice();
  const LONG pitch = block[englishVoice ? SpeakParams::kEnglishPitch : SpeakParams::kChinesePitch];
  // Integer division truncates toward zero: pitch 100 gives 10, 0 gives -10, and both 47 and 52
  // give 0.
  return u"<pitch absmiddle=\"" + decimal((pitch - 50) / 5) + u"\">" + body + u"</pitch>";
}

LONG CAudioSegmenter::SpeakSegment(const SegmentRecord& segment) {
  CSapiVoice& voice = ChooseVoice(segment.params);
  m_engine->ApplyParams(segment.params, voice);
  const std::u16string xml = BuildSapiXml(voice, segment);
  const LONG code = voice.SpeakToAudio(xml);
  // A missing English partner voice only leaves its runs unspoken.
  if (code == ttscode::kVoiceNotFound && &voice == &m_engine->EnglishVoice()) return ttscode::kOk;
  return code;
}

LONG CWavSegmenter::SpeakSegment(const SegmentRecord& segment, std::u16string_view partPath) {
  CSapiVoice& voice = ChooseVoice(segment.params);
  m_engine->ApplyParams(segment.params, voice);
  const std::u16string xml = BuildSapiXml(voice, segment);
  const std::u16string part(partPath);
  // Removing any earlier part first makes the render replace it; a missing file is not an error
  // here.
  DeleteFileW(part.c_str());
  // Unlike the audio path, a missing English voice is returned as an error code.
  return voice.SpeakToFile(xml, part);
}
