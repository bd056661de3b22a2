// The stream a voice renders into a WAV file (SpStream, and SpFileStream for
// Automation clients): bound to a file with a PCM format, it writes the
// samples through a temporary file beside the target (WavFileWriter); the
// target appears, with the 46-byte header and its sizes, when the stream is
// closed or released. A failed write removes the temporary file at once and
// makes Close fail; a device or FIFO is written in place. Thread-safe: a voice's audio thread
// writes while the client may close.
#pragma once

#include <mutex>

#include "platform/com/dispatch_table.h"
#include "platform/sapi/automation_objects.h"
#include "platform/sapi/voice_interfaces.h"
#include "platform/sapi/wav_file.h"

namespace kv::sapi {

class KV_COM_HIDDEN SpStream final
    : public kv::com::ComObject<SpStream, ISpStream, kv::com::DispatchImpl<SpStream, ISpeechFileStream>>,
      public FormatOwner {
 public:
  SpStream();
  void FinalRelease();
  HRESULT queryOtherInterface(REFIID iid, void** object);
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override;
  HRESULT STDMETHODCALLTYPE GetFormat(GUID* formatId, WAVEFORMATEX** format) override;
  HRESULT STDMETHODCALLTYPE BindToFile(LPCWSTR fileName, SPFILEMODE mode, const GUID* formatId,
                                       const WAVEFORMATEX* format, ULONGLONG eventInterest) override;
  HRESULT STDMETHODCALLTYPE Close() override;

  // The format of the next Open (Automation); a bound file keeps its own.
  INT formatType() override;
  HRESULT setFormatType(INT type) override;

  // Automation: Format, Open(path, mode, pump), Close.
  HRESULT getFormatObject(IDispatch** format);
  HRESULT open(BSTR path, LONG mode, SHORT pumpEvents);
  bool isBound() const;

 private:
  mutable std::mutex lock_;
  WAVEFORMATEX nextFormat_;
  WavFileWriter writer_;
};

// The identity and wave format of a stream-format number, as the caller's
// copy from CoTaskMemAlloc: 4..39 are PCM; the compressed numbers 40..69 give
// SPERR_UNSUPPORTED_FORMAT, anything else E_INVALIDARG.
HRESULT convertStreamFormat(INT streamFormat, GUID* formatId, WAVEFORMATEX** format);

}  // namespace kv::sapi
