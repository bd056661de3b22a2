// The engine object: token and voice loading, the output format and the
// sentence loop of Speak. The chunk loop is in tts_engine_chunks.cpp.
#include "engine/sapi/tts_engine.h"

#include <new>

#include "engine/sapi/phone_code.h"
#include "engine/sapi/phonetic_dump.h"
#include "engine/sapi/tts_events.h"
#include "engine/text/utterance.h"
#include "platform/base/diagnostics.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/wave_format.h"
#include "platform/win32/codepage.h"
#include "platform/win32/special_folders.h"

namespace {

// The ANSI copy of the voice-data path is held in 256 bytes.
constexpr std::size_t kVoicePathLimit = 255;

// Hands an utterance back to its manager on every way out of Speak.
class UtteranceLease {
 public:
  UtteranceLease(CVoiceManager& manager, CUtterance* utterance) : manager_(manager), utterance_(utterance) {}
  ~UtteranceLease() {
    if (utterance_) manager_.ReleaseUtterance(utterance_);
  }
  UtteranceLease(const UtteranceLease&) = delete;
  UtteranceLease& operator=(const UtteranceLease&) = delete;

 private:
  CVoiceManager& manager_;
  CUtterance* utterance_;
};

}  // namespace

HRESULT CTTSEngObj::FinalConstruct() {
  volume_ = 100;
  rate_ = 0;
  try {
    frontEnd_ = MakeDefaultFrontEnd();
    chunks_ = MakeDefaultChunkSource();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void CTTSEngObj::FinalRelease() {
  voice_ = nullptr;
  voiceManager_.FreeAll();
}

HRESULT CTTSEngObj::SetObjectToken(ISpObjectToken* token) {
  if (!token) return E_INVALIDARG;
  if (token_) return SPERR_ALREADY_INITIALIZED;
  token_ = kv::com::ComPtr<ISpObjectToken>(token);
  try {
    return LoadVoice(kVoiceDataValue);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    kv::diagnostic("engine", "the voice could not be loaded");
    return E_FAIL;
  }
}

HRESULT CTTSEngObj::GetObjectToken(ISpObjectToken** token) {
  if (!token) return E_POINTER;
  token_.copyTo(token);
  return token_ ? S_OK : S_FALSE;
}

HRESULT CTTSEngObj::LoadVoice(const char16_t* valueName) {
  if (!token_) return E_FAIL;
  kv::com::TaskMemPtr<WCHAR> value;
  if (FAILED(token_->GetStringValue(valueName, value.out())) || !value) return E_FAIL;
  const std::string path = kv::win32::toMultiByte(value.get());
  if (path.size() > kVoicePathLimit) {
    // A cut path would name another file.
    kv::diagnosticf("engine", "the voice data path is longer than %zu bytes", kVoicePathLimit);
    return E_FAIL;
  }
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) {
    kv::diagnostic("engine", "the voice data path \"" + path + "\" names no folder");
    return E_FAIL;
  }
  const std::string folder = path.substr(0, slash);

  BYTE variant = 0;
  kv::com::ComPtr<ISpDataKey> attributes;
  DWORD internal = 0;
  if (SUCCEEDED(token_->OpenKey(u"Attributes", attributes.put())) && attributes &&
      SUCCEEDED(attributes->GetDWORD(kVoiceVariantValue, &internal)) && internal >= 1 && internal <= 256) {
    variant = static_cast<BYTE>(internal - 1);
  }
  voice_ = voiceManager_.CreateVoiceInstance(folder, path, folder, variant);
  if (!voice_) {
    kv::diagnostic("engine", "the voice at \"" + path + "\" could not be loaded");
    return E_FAIL;
  }
  return S_OK;
}

HRESULT CTTSEngObj::GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* outFormatId, WAVEFORMATEX** outFormat) {
  // One format whatever the target asks: the site converts.
  return kv::sapi::pcmOutputFormat(kEngineOutputRate, 16, 1, outFormatId, outFormat);
}

WORD CTTSEngObj::PhoneCodeOfUnit(const CUtterance* utterance, int index) {
  if (!utterance || !utterance->Store()) return 0;
  return ::PhoneCodeOfUnit(*utterance->Store(), index);
}

std::string CTTSEngObj::UserFolder() {
  char folder[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
    return "C:\\ProgramData\\Korvale";
  return std::string(folder) + "\\Korvale";
}

HRESULT CTTSEngObj::Speak(DWORD, REFGUID, const WAVEFORMATEX* format, const SPVTEXTFRAG* fragments,
                          ISpTTSEngineSite* site) {
  // Nothing may escape into SAPI's thread.
  try {
    return SpeakRequest(format, fragments, site);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    kv::diagnostic("engine", "Speak failed unexpectedly");
    return E_FAIL;
  }
}

HRESULT CTTSEngObj::SpeakRequest(const WAVEFORMATEX* format, const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site) {
  const std::string userFolder = UserFolder();
  CPhoneticDump dump;  // finishes an armed dump on every way out
  dump.OpenRequest(userFolder);
  if (!site || !fragments) return E_INVALIDARG;

  audioOffset_ = 0;
  walker_.Start(fragments);
  const bool eightBit = format && format->wBitsPerSample == 8;
  CUtterance* utterance = voice_ ? voiceManager_.CreateUtterance(voice_, eightBit) : nullptr;
  if (!utterance) return E_FAIL;
  UtteranceLease lease(voiceManager_, utterance);

  HRESULT hr = SpeakSentences(*utterance, site, dump, userFolder);
  if (hr == S_FALSE) hr = S_OK;
  if (dump.IsActive()) dump.Finish();
  return hr;
}

HRESULT CTTSEngObj::SpeakSentences(CUtterance& utterance, ISpTTSEngineSite* site, CPhoneticDump& dump,
                                   const std::string& userFolder) {
  for (;;) {
    const DWORD actions = site->GetActions();
    if (actions & SPVES_ABORT) return S_OK;
    if (actions & SPVES_SKIP) {
      // Skips are acknowledged, and nothing is skipped.
      SPVSKIPTYPE type{};
      LONG items = 0;
      HRESULT hr = site->GetSkipInfo(&type, &items);
      if (SUCCEEDED(hr)) hr = site->CompleteSkip(0);
      if (FAILED(hr)) return hr;
    }

    const HRESULT walked = walker_.ParseTextFragments(utterance, userFolder);
    if (FAILED(walked)) return walked;
    // The end of the request. One that held nothing to say (an empty text,
    // blanks and line breaks, markup alone) has said it: nothing, and no
    // failure.
    if (walked == S_FALSE) return S_OK;
    if (!frontEnd_ || !frontEnd_->RunFrontEnd(utterance, userFolder)) {
      kv::diagnostic("engine", "a sentence could not be prepared; the request ends there");
      return E_FAIL;
    }
    if (site->GetActions() & SPVES_ABORT) return S_OK;
    // A sentence the front end read as nothing (an invalid date, say) is
    // passed over.
    if (utterance.Count() == 0) continue;

    HRESULT hr = SendSentenceBoundary(site, audioOffset_, utterance);
    if (FAILED(hr)) return hr;
    if (dump.IsActive()) {
      if (utterance.Store()) dump.WriteSentence(*utterance.Store());
    } else {
      hr = SpeakChunks(&utterance, site);
      if (FAILED(hr)) return hr;
    }
  }
}
