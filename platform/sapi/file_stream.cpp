/*
 * Implements SpStream, where every SAPI and Automation entry point goes through one WavFileWriter
 * guarded by lock_. BindToFile, or the Automation Open that passes nextFormat_ to it, checks the
 * request and opens the writer. Write appends samples while the writer is open, and Close or
 * FinalRelease commits the file. nextFormat_ only feeds later Open calls, while GetFormat reports
 * the format of the bound file. convertStreamFormat and usablePcm turn stream-format numbers into
 * formats and check callers' formats before the writer sees them.
 */
#include "platform/sapi/file_stream.h"

#include <filesystem>

#include "platform/base/diagnostics.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/audio_out.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"

namespace kv::sapi {

// Both outputs are cleared before the number is checked, so a rejected number leaves the caller
// with GUID_NULL and a null pointer rather than stale values.
HRESULT convertStreamFormat(INT streamFormat, GUID* formatId, WAVEFORMATEX** format) {
  if (!formatId || !format) return E_POINTER;
  *format = nullptr;
  *formatId = GUID_NULL;
  HRESULT hr = checkStreamFormatNumber(streamFormat);
  if (FAILED(hr)) return hr;
  WAVEFORMATEX wave;
  waveFormatOf(streamFormat, wave);
  return copyWaveFormat(wave, formatId, format);
}

namespace {

// The PCM formats the converter can produce, made consistent.
bool usablePcm(const WAVEFORMATEX& in, WAVEFORMATEX& out) {
  // Only uncompressed PCM is accepted: mono or stereo, 8 or 16 bits, and 1..192000 Hz.
  if (in.wFormatTag != WAVE_FORMAT_PCM || (in.nChannels != 1 && in.nChannels != 2) ||
      (in.wBitsPerSample != 8 && in.wBitsPerSample != 16) || in.nSamplesPerSec == 0 || in.nSamplesPerSec > 192000)
    return false;
  out = in;
  // The caller's block align and byte rate are ignored and recomputed. Example: 2 channels of 16
  // bits at 44100 Hz give nBlockAlign 4 and nAvgBytesPerSec 176400.
  out.nBlockAlign = static_cast<WORD>(in.nChannels * in.wBitsPerSample / 8);
  out.nAvgBytesPerSec = in.nSamplesPerSec * out.nBlockAlign;
  out.cbSize = 0;
  return true;
}

}  // namespace

// A new stream offers 22 kHz 16-bit mono to the next Automation Open until setFormatType changes
// it.
SpStream::SpStream() { waveFormatOf(SPSF_22kHz16BitMono, nextFormat_); }

void SpStream::FinalRelease() {
  // Releasing a bound stream completes its file, as closing it does.
  Close();
}

HRESULT SpStream::queryOtherInterface(REFIID iid, void** object) {
  if (iid != ISpStreamFormat::iid) return E_NOINTERFACE;
  *object = static_cast<ISpStreamFormat*>(static_cast<ISpStream*>(this));
  AddRef();
  return S_OK;
}

std::span<const kv::com::DispMember> SpStream::dispatchMembers() {
  using M = kv::com::DispatchMembers<SpStream>;
  static constexpr kv::com::DispMember members[] = {
      M::get<&SpStream::getFormatObject>(dispid::kFormat, u"Format"),
      M::method<&SpStream::open>(dispid::kOpen, u"Open", {VT_BSTR, VT_I4, VT_BOOL}),
      M::method<&SpStream::Close>(dispid::kClose, u"Close"),
  };
  return members;
}

bool SpStream::isBound() const {
  std::lock_guard g(lock_);
  return writer_.isOpen();
}

HRESULT SpStream::Write(const void* data, ULONG bytes, ULONG* written) {
  if (written) *written = 0;
  // A zero-byte write with a null buffer is allowed, and it succeeds once the stream is bound.
  if (bytes && !data) return E_INVALIDARG;
  std::lock_guard g(lock_);
  if (!writer_.isOpen()) return SPERR_UNINITIALIZED;
  if (bytes && !writer_.write(data, bytes)) {
    kv::diagnostic("sapi", "cannot write the WAV file: " + writer_.error());
    return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  }
  if (written) *written = bytes;
  return S_OK;
}

HRESULT SpStream::GetFormat(GUID* formatId, WAVEFORMATEX** format) {
  if (!formatId || !format) return E_POINTER;
  *format = nullptr;
  std::lock_guard g(lock_);
  if (!writer_.isOpen()) return SPERR_UNINITIALIZED;
  return copyWaveFormat(writer_.format(), formatId, format);
}

HRESULT SpStream::BindToFile(LPCWSTR fileName, SPFILEMODE mode, const GUID* formatId, const WAVEFORMATEX* format,
                             ULONGLONG) {
  // Only the creating modes are accepted; a stream is never bound to an existing file for reading.
  if (!fileName || !*fileName) return E_INVALIDARG;
  if (mode != SPFM_CREATE && mode != SPFM_CREATE_ALWAYS) return E_INVALIDARG;
  if (!formatId || !format) return E_INVALIDARG;
  WAVEFORMATEX wave;
  if (*formatId != SPDFID_WaveFormatEx || !usablePcm(*format, wave)) return SPERR_UNSUPPORTED_FORMAT;
  std::filesystem::path target = kv::win32::hostPath(fileName);
  std::lock_guard g(lock_);
  if (writer_.isOpen()) return SPERR_ALREADY_INITIALIZED;
  std::error_code ec;
  auto folder = target.parent_path();
  // A bare file name has an empty parent and skips this check. An error from is_directory is left
  // in ec and counts as a missing folder.
  if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
  if (!writer_.open(target, wave)) {
    kv::diagnostic("sapi", writer_.error());
    writer_.abandon();
    return E_ACCESSDENIED;
  }
  return S_OK;
}

HRESULT SpStream::Close() {
  std::lock_guard g(lock_);
  // Closing an unbound stream succeeds and does nothing, so FinalRelease after an explicit Close
  // has no effect.
  if (!writer_.isOpen()) return S_OK;
  if (!writer_.commit()) {
    kv::diagnostic("sapi", "cannot complete the WAV file: " + writer_.error());
    writer_.abandon();
    return HRESULT_FROM_WIN32(ERROR_WRITE_FAULT);
  }
  return S_OK;
}

INT SpStream::formatType() {
  std::lock_guard g(lock_);
  return streamFormatOf(nextFormat_);
}

HRESULT SpStream::setFormatType(INT type) {
  HRESULT hr = checkStreamFormatNumber(type);
  if (FAILED(hr)) return hr;
  std::lock_guard g(lock_);
  waveFormatOf(type, nextFormat_);
  return S_OK;
}

HRESULT SpStream::getFormatObject(IDispatch** format) {
  if (!format) return E_POINTER;
  *format = nullptr;
  AudioFormatObject* made = nullptr;
  HRESULT hr = AudioFormatObject::createObject(&made, identity(), static_cast<FormatOwner*>(this));
  if (FAILED(hr)) return hr;
  *format = static_cast<ISpeechAudioFormat*>(made);
  return S_OK;
}

HRESULT SpStream::open(BSTR path, LONG mode, SHORT) {
  WAVEFORMATEX format;
  {
    std::lock_guard g(lock_);
    // The format is copied under the lock, and the lock is released before BindToFile, which takes
    // the same mutex itself.
    format = nextFormat_;
  }
  kv::com::Bstr name(kv::com::bstrView(path));
  // A null BSTR becomes an empty name, which BindToFile rejects with E_INVALIDARG. The mode number
  // is passed through as it is and checked there.
  return BindToFile(name.get() ? name.get() : u"", static_cast<SPFILEMODE>(mode), &SPDFID_WaveFormatEx, &format, 0);
}

}  // namespace kv::sapi
