// COutputConverter: turns a rendered WAV file into the client's MP3 or VOX
// file. MP3 goes through the MP3 encoder component ("FreeFormat.iFreeFormat.1",
// created by its ProgID, WaveToMp3 at DISPID 1), VOX through the suite's
// converter library Tonelink (loaded by name, export TKXWavToVox). Both
// write into a temporary file of their own and move it over the target only
// when the conversion succeeded, so a failure leaves an existing target as
// it was. The converter keeps no state between calls.
//
// Temporary files live in the user's temporary folder under unique names
// (MakeTempFile) and are removed on every path.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// Creates a new empty file "Tmp<unique>" + `extension` in the user's
// temporary folder and gives its path: false when none could be made.
bool MakeTempFile(std::u16string_view extension, std::u16string& path);

class COutputConverter {
 public:
  virtual ~COutputConverter() = default;

  static constexpr char16_t kMp3ProgId[] = u"FreeFormat.iFreeFormat.1";
  static constexpr char16_t kConverterLibrary[] = u"Tonelink.dll";
  static constexpr char kWavToVoxExport[] = "TKXWavToVox";

  // The encoder's answer when it succeeded.
  static constexpr char16_t kMp3Success[] = u"i_SUCCESS";

  // Converts `wav` (deleted afterwards in every case) into the MP3 file
  // `target`: 0; the HRESULT when the encoder cannot be created or called;
  // -48 when it answers a failure (its answer is shown in a message box);
  // -42 when the target cannot be replaced.
  LONG WavToMp3(std::u16string_view wav, std::u16string_view target);
  // The same into a VOX file: 0; -47 when Tonelink or its export is
  // missing; -42 when the conversion fails or the target cannot be replaced.
  LONG WavToVox(std::u16string_view wav, std::u16string_view target);

 protected:
  // Shows the encoder's answer (overridden by tests).
  virtual void ShowEncoderAnswer(std::u16string_view answer);
};
