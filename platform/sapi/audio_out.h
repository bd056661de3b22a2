// The default audio output of a voice as an object (SpMMAudioOut): it
// carries the format the device is opened in. Clients read and set that
// format through Format.Type; a voice takes it up when the object is set as
// its output again. Audio itself goes to the device by the voice's audio
// thread, not through this object.
#pragma once

#include <mutex>

#include "platform/com/dispatch_table.h"
#include "platform/sapi/automation_objects.h"
#include "platform/sapi/voice_interfaces.h"
#include "platform/sapi/wave_format.h"

namespace kv::sapi {

class KV_COM_HIDDEN AudioOut final
    : public kv::com::ComObject<AudioOut, ISpStreamFormat, kv::com::DispatchImpl<AudioOut, ISpeechAudioOut>>,
      public FormatOwner {
 public:
  AudioOut();
  static std::span<const kv::com::DispMember> dispatchMembers();

  WAVEFORMATEX format() const;
  void setFormat(const WAVEFORMATEX& format);

  // Clients do not write to the device themselves: E_NOTIMPL.
  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE GetFormat(GUID* formatId, WAVEFORMATEX** format) override;

  INT formatType() override;
  HRESULT setFormatType(INT type) override;

  HRESULT getFormatObject(IDispatch** format);

 private:
  mutable std::mutex lock_;
  WAVEFORMATEX format_;
};

}  // namespace kv::sapi
