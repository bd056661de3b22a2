// CTextSegmenter: cuts a request's text into segments and speaks them one by
// one with the engine's voices. Each worker owns one: the audio variant
// (CAudioSegmenter) speaks a segment to the sound card, the WAV variant
// (CWavSegmenter) renders it into a WAV part file.
//
// A segment is a language run (lang_run_splitter.h) with a copy of the
// request's parameter block whose slots 13..15 carry the run's kind, number
// flag and English flag. Without UseSAPI and with the default reading
// formats a whole text is one English-flagged segment that the Chinese voice
// speaks; with UseSAPI the English partner voice speaks the single-byte runs.
// Every segment reaches its voice as well-formed SAPI XML, wrapped in a
// pitch element: the client's elements whole, its other text escaped
// (client_markup.h); WellXML passes the client's XML on as it is.
//
// A segment's rate, volume and pitch are those of the voice that speaks it:
// the Chinese settings for the Chinese voice, the English settings for the
// English voice, whatever the segment's English flag says.
#pragma once

#include <list>
#include <string>
#include <string_view>

#include "wrapper/core/speak_params.h"

class CTtsEngine;
class CSapiVoice;

struct SegmentRecord {
  std::u16string text;
  SpeakParams params;
};

class CTextSegmenter {
 public:
  virtual ~CTextSegmenter() = default;

  void SetEngine(CTtsEngine* engine) { m_engine = engine; }
  CTtsEngine* Engine() const { return m_engine; }
  void SetParams(const SpeakParams& params) { m_params = params; }
  const SpeakParams& Params() const { return m_params; }

  // Cuts `text` into the segment list with the engine's current reading
  // settings; returns the segment count. An empty text split into runs gives
  // no segment; the one-segment cases give one empty segment.
  int Segment(std::u16string_view text);
  std::list<SegmentRecord>& Segments() { return m_segments; }
  int SegmentCount() const { return m_segmentCount; }

  // The markup preview of a text (PackCustMsg 513): the body of each run as
  // the engine's reading formats would make it, without pitch elements.
  static std::u16string PreviewMarkup(const CTtsEngine& engine, std::u16string_view text);
  // A run's text in its reading-format element (number_digit context or
  // spell), or as it is.
  static std::u16string SegmentBody(const CTtsEngine& engine, const std::u16string& text, LONG numberFlag,
                                    LONG englishFlag);

  // The voice that speaks a segment with this block.
  CSapiVoice& ChooseVoice(const SpeakParams& block) const;
  // The SAPI XML of a segment for `voice` (whose XML flag becomes 1).
  std::u16string BuildSapiXml(CSapiVoice& voice, const SegmentRecord& segment) const;

 protected:
  CTtsEngine* m_engine = nullptr;
  SpeakParams m_params;
  std::list<SegmentRecord> m_segments;
  int m_segmentCount = 0;
};

class CAudioSegmenter : public CTextSegmenter {
 public:
  // Speaks one segment to the sound card: 0 or the voice's code. An English
  // voice that is not installed counts as spoken.
  LONG SpeakSegment(const SegmentRecord& segment);
};

class CWavSegmenter : public CTextSegmenter {
 public:
  void SetOutputPath(std::u16string_view path) { m_outputPath = path; }
  const std::u16string& OutputPath() const { return m_outputPath; }
  // Renders one segment into `partPath` (replacing it): 0 or the voice's
  // code.
  LONG SpeakSegment(const SegmentRecord& segment, std::u16string_view partPath);

 private:
  std::u16string m_outputPath;
};
