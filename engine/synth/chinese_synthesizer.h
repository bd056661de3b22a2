// STAND-IN until the synthesis work replaces this file: the Mandarin
// synthesizer of a voice instance, only as far as the voice manager needs
// it (creation and loading of the voice's model folder CHN).
#pragma once

#include <string>

#include "platform/win32/types.h"

class CChineseSynthesizer {
 public:
  CChineseSynthesizer() = default;
  virtual ~CChineseSynthesizer() = default;
  CChineseSynthesizer(const CChineseSynthesizer&) = delete;
  CChineseSynthesizer& operator=(const CChineseSynthesizer&) = delete;

  // Loads the models of <voice data path>/CHN (`folder` in the ANSI code
  // page). The stand-in checks only that the model folder exists.
  bool LoadS2P(const std::string& folder, BYTE variant);
  bool IsLoaded() const { return loaded_; }
  BYTE Variant() const { return variant_; }

 private:
  bool loaded_ = false;
  BYTE variant_ = 0;
};
