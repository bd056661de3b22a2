// CTTSEngObj, the engine's COM class (OrvkvrVspkEngine): the one object SAPI
// sees. SAPI makes one per voice from the class id its voice token names,
// hands it the token, asks its format and calls Speak for every request;
// Speak walks the request sentence by sentence (fragment walker, front end)
// and either synthesises each sentence chunk by chunk into 16 kHz 16-bit
// audio with bookmark, word, phoneme, viseme and sentence events, or writes
// it to the phonetic dump. Every failure comes back as an HRESULT.
#pragma once

#include <memory>
#include <string>

#include "engine/sapi/chunk_seam.h"
#include "engine/sapi/fragment_walker.h"
#include "engine/sapi/front_end_seam.h"
#include "engine/sapi/voice_manager.h"
#include "platform/com/com_object.h"
#include "platform/com/guid.h"
#include "platform/sapi/sapi_interfaces.h"

class CPhoneticDump;

inline constexpr CLSID CLSID_OrvkvrVspkEngine = kv::com::guid("{5B6E2E46-CC2D-445A-BBF8-E699BFEB8798}");
// The type library the class key names.
inline constexpr GUID LIBID_ORVkvrVspkENGLib = kv::com::guid("{13B3EE16-3F0F-46B7-B62F-597337F3B6D0}");

// The value of a voice token that names the voice's data, and the DWORD
// under its "Attributes" key that picks the voice variant (1-based).
inline constexpr char16_t kVoiceDataValue[] = u"VoiceData";
inline constexpr char16_t kVoiceVariantValue[] = u"Internal";

class KV_COM_HIDDEN CTTSEngObj final : public kv::com::ComObject<CTTSEngObj, ISpTTSEngine, ISpObjectWithToken> {
 public:
  HRESULT FinalConstruct();
  void FinalRelease();

  // ISpObjectWithToken: the first token loads the voice; a second one is
  // refused with SPERR_ALREADY_INITIALIZED.
  HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* token) override;
  HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** token) override;

  // ISpTTSEngine. Speak looks only at the bits per sample of the format.
  HRESULT STDMETHODCALLTYPE Speak(DWORD speakFlags, REFGUID formatId, const WAVEFORMATEX* format,
                                  const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site) override;
  // Always 16 kHz 16-bit mono PCM, whatever the target.
  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* targetFormatId, const WAVEFORMATEX* target, GUID* outFormatId,
                                            WAVEFORMATEX** outFormat) override;

  // Loads the voice the token's string value `valueName` names: its data
  // folder is the path up to the last backslash.
  HRESULT LoadVoice(const char16_t* valueName);
  // Synthesises the prepared sentence in `utterance` chunk by chunk.
  HRESULT SpeakChunks(CUtterance* utterance, ISpTTSEngineSite* site);
  // The PhoneCode of a unit; 0 for an index outside the utterance.
  static WORD PhoneCodeOfUnit(const CUtterance* utterance, int index);

  // The engine's user folder: <common application data>\Korvale (ANSI).
  static std::string UserFolder();

  // The front end and the chunk producer; tests wrap them to record what
  // they made.
  void SetFrontEnd(std::unique_ptr<IFrontEnd> frontEnd) { frontEnd_ = std::move(frontEnd); }
  void SetChunkSource(std::unique_ptr<IChunkSource> chunks) { chunks_ = std::move(chunks); }

  // The last rate (−10..10) and volume (0..100) the site gave.
  LONG Rate() const { return rate_; }
  USHORT Volume() const { return volume_; }

 private:
  HRESULT SpeakRequest(const WAVEFORMATEX* format, const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site);
  HRESULT SpeakSentences(CUtterance& utterance, ISpTTSEngineSite* site, CPhoneticDump& dump,
                         const std::string& userFolder);
  // The parts of one chunk's output; each answers the site's failure.
  HRESULT SendSilence(CUtterance& utterance, int chunkIndex, CSynthChunk& chunk, ISpTTSEngineSite* site);
  HRESULT SendChunk(CUtterance& utterance, int chunkIndex, int unitsUsed, CSynthChunk& chunk, ISpTTSEngineSite* site);
  HRESULT Write(ISpTTSEngineSite* site, const CSynthChunk& chunk);

  kv::com::ComPtr<ISpObjectToken> token_;
  CFragmentWalker walker_;
  ULONGLONG audioOffset_ = 0;
  LONG rate_ = 0;
  USHORT volume_ = 100;
  CVoiceManager voiceManager_;
  CVoiceInstance* voice_ = nullptr;  // owned by voiceManager_
  std::unique_ptr<IFrontEnd> frontEnd_;
  std::unique_ptr<IChunkSource> chunks_;
};
