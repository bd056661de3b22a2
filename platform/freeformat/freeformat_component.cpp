/*
 * Exposes the WAV-to-MP3 encoder as a COM class that callers reach by name through IDispatch. The
 * dispatch table binds DISPID 1 to WaveToMp3, the class table registers the class under its
 * ProgIDs, and the server macro exports both. WaveToMp3 hands the six strings to convert, which
 * checks the paths and options, runs the encoder on host paths, and returns either the success
 * text or an "i_ERROR: " text. Exceptions are turned into the same error form, so a failed
 * conversion still answers S_OK with a text. Only a null answer pointer or a failed string
 * allocation give a failing HRESULT.
 */
#include "platform/freeformat/freeformat_component.h"

#include <string>

#include "platform/base/diagnostics.h"
#include "platform/com/bstr.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/server.h"
#include "platform/freeformat/mp3_encoder.h"
#include "platform/win32/paths.h"

namespace {

class FreeFormat final
    : public kv::com::ComObject<FreeFormat, kv::com::DispatchImpl<FreeFormat, IiFreeFormat>> {
 public:
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE WaveToMp3(BSTR wavPath, BSTR mp3Path, BSTR sampleRate, BSTR bitRate, BSTR level, BSTR mode,
                                      BSTR* answer) override {
    if (!answer) return E_POINTER;
    std::u16string text;
    try {
      text = convert(wavPath, mp3Path, sampleRate, bitRate, level, mode);
    } catch (const std::exception& e) {
      text = u"i_ERROR: " + widen(e.what());
    }
    *answer = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *answer ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // Copies each byte to one UTF-16 unit, so only ASCII text comes through unchanged.
  static std::u16string widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

  static std::u16string convert(BSTR wavPath, BSTR mp3Path, BSTR sampleRate, BSTR bitRate, BSTR level, BSTR mode) {
    using kv::com::bstrView;
    // If either path is empty, the call stops before any option is read or any file is touched.
    if (bstrView(wavPath).empty() || bstrView(mp3Path).empty()) return u"i_ERROR: a WAV and an MP3 path are needed";
    kv::freeformat::Mp3Options options;
    std::string why;
    if (!kv::freeformat::parseMp3Options(bstrView(sampleRate), bstrView(bitRate), bstrView(level), bstrView(mode),
                                         options, &why))
      return u"i_ERROR: " + widen(why);
    if (!kv::freeformat::encodeWavToMp3(kv::win32::hostPath(bstrView(wavPath)), kv::win32::hostPath(bstrView(mp3Path)),
                                        options, &why)) {
      // Only encoder failures go to diagnostics; a bad option is only answered.
      kv::diagnostic("freeformat", why);
      return u"i_ERROR: " + widen(why);
    }
    return kv::freeformat::kSuccess;
  }
};

using M = kv::com::DispatchMembers<FreeFormat>;
constexpr kv::com::DispMember kMembers[] = {
    M::method<&FreeFormat::WaveToMp3>(1, u"WaveToMp3"),
};

}  // namespace

std::span<const kv::com::DispMember> FreeFormat::dispatchMembers() { return kMembers; }

namespace {

constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_iFreeFormat, u"FreeFormat.iFreeFormat.1", u"FreeFormat.iFreeFormat", u"iFreeFormat Class", u"Both",
     &FreeFormat::create},
};

}  // namespace

KV_COM_SERVER(kClasses)
