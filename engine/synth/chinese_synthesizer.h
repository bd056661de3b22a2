// The Mandarin synthesizer of a voice instance: the HSMM engine over the
// voice's model folder CHN, with the syllable-to-phone table S2P.dat that
// its label builder reads. Turns a run of analysed Chinese text units into
// samples and the timings of the chunk's events.
#pragma once

#include <string>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/hsmm_engine.h"
#include "platform/win32/types.h"

class CSynthChunk;
class CTextUnitStore;

class CChineseSynthesizer : public virtual CHsmmEngine {
 public:
  CChineseSynthesizer();
  ~CChineseSynthesizer() override = default;
  CChineseSynthesizer(const CChineseSynthesizer&) = delete;
  CChineseSynthesizer& operator=(const CChineseSynthesizer&) = delete;

  // Loads <folder>/CHN (`folder` in the ANSI code page): S2P.dat, mp.bin,
  // then the models. False with a message when any of them is missing or
  // refused; the synthesizer then stays unloaded.
  bool LoadS2P(const std::string& folder, BYTE variant);
  BYTE Variant() const { return VoiceVariant(); }

  // Synthesises units [first, first + count) of `store` into the chunk's
  // buffer (grown when too small) with label, syllable and unit timings;
  // `*samples` is how many. False when unloaded or generation fails.
  bool SynthesizeChunk(const CTextUnitStore& store, int first, int count, int* samples, CSynthChunk& chunk);

  const SyllablePhoneTable& SyllablePhoneTableForTest() const { return phones_; }
  WORD PhoneEntryCount() const { return phoneEntries_; }

 private:
  SyllablePhoneTable phones_{};
  WORD phoneEntries_ = 0;
};
