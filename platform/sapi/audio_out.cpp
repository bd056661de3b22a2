/*
 * Implements a voice's audio-output object, which holds only a wave format under a mutex and plays
 * nothing. The stream interface, the numbered type accessors and the Format object all read and
 * write that format through format and setFormat. Write refuses data, and the format starts as
 * SPSF_22kHz16BitMono.
 */
#include "platform/sapi/audio_out.h"

#include "platform/com/task_mem.h"

namespace kv::sapi {

AudioOut::AudioOut() { waveFormatOf(SPSF_22kHz16BitMono, format_); }

std::span<const kv::com::DispMember> AudioOut::dispatchMembers() {
  using M = kv::com::DispatchMembers<AudioOut>;
  static constexpr kv::com::DispMember members[] = {
      M::get<&AudioOut::getFormatObject>(dispid::kFormat, u"Format"),
  };
  return members;
}

WAVEFORMATEX AudioOut::format() const {
  std::lock_guard g(lock_);
  return format_;
}

void AudioOut::setFormat(const WAVEFORMATEX& format) {
  std::lock_guard g(lock_);
  format_ = format;
}

HRESULT AudioOut::Write(const void*, ULONG, ULONG* written) {
  if (written) *written = 0;
  return E_NOTIMPL;
}

HRESULT AudioOut::GetFormat(GUID* formatId, WAVEFORMATEX** format) {
  return copyWaveFormat(this->format(), formatId, format);
}

INT AudioOut::formatType() {
  // An engine's format that is no numbered one reads as "non-standard".
  return streamFormatOf(format());
}

// A number that fails the check returns its error and leaves the format unchanged.
HRESULT AudioOut::setFormatType(INT type) {
  HRESULT hr = checkStreamFormatNumber(type);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX format;
  waveFormatOf(type, format);
  setFormat(format);
  return S_OK;
}

HRESULT AudioOut::getFormatObject(IDispatch** format) {
  if (!format) return E_POINTER;
  *format = nullptr;
  AudioFormatObject* made = nullptr;
  // The Format object gets this object as its FormatOwner, so its Type reads and writes come back
  // through formatType and setFormatType.
  HRESULT hr = AudioFormatObject::createObject(&made, identity(), static_cast<FormatOwner*>(this));
  if (FAILED(hr)) return hr;
  *format = static_cast<ISpeechAudioFormat*>(made);
  return S_OK;
}

}  // namespace kv::sapi
