// STAND-IN until the synthesis work replaces this file: the English
// synthesizer of a voice instance, only as far as the voice manager needs
// it (creation and loading of the voice's model folder ENGW).
#pragma once

#include <string>

#include "platform/win32/types.h"

class CEnglishSynthesizer {
 public:
  CEnglishSynthesizer() = default;
  virtual ~CEnglishSynthesizer() = default;
  CEnglishSynthesizer(const CEnglishSynthesizer&) = delete;
  CEnglishSynthesizer& operator=(const CEnglishSynthesizer&) = delete;

  // Loads the models of <voice data path>/ENGW (`folder` in the ANSI code
  // page). The stand-in checks only that the model folder exists.
  bool LoadEnglishModels(const std::string& folder, BYTE variant);
  bool IsLoaded() const { return loaded_; }
  BYTE Variant() const { return variant_; }

 private:
  bool loaded_ = false;
  BYTE variant_ = 0;
};
