/*
 * Converts between SAPI's standard PCM stream-format ids and WAVEFORMATEX structures, and builds
 * PCM formats in CoTaskMem for an engine's GetOutputFormat. The ids are laid out in groups of four
 * per sample rate, so both directions work from the id's offset from the first PCM id.
 */
#include "platform/com/task_mem.h"
#include "platform/sapi/sapi_types.h"
#include "platform/sapi/wave_format.h"

namespace kv::sapi {

namespace {
// Rates of the PCM stream formats, four formats (8/16 bit, mono/stereo) each,
// starting at format 4.
constexpr DWORD kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
}  // namespace

bool waveFormatOf(INT streamFormat, WAVEFORMATEX& out) {
  // Only ids between the first and the last PCM formats are accepted, and anything else leaves out
  // untouched.
  if (streamFormat < SPSF_8kHz8BitMono || streamFormat > SPSF_48kHz16BitStereo) return false;
  int i = streamFormat - SPSF_8kHz8BitMono;
  out.wFormatTag = WAVE_FORMAT_PCM;
  out.nSamplesPerSec = kRates[i / 4];
  // Within each group of four the order is 8-bit mono, 8-bit stereo, 16-bit mono, 16-bit stereo;
  // for example offset 5 gives 11025 Hz, 8-bit stereo, a block of 2 and 22050 bytes a second.
  out.wBitsPerSample = (i % 4) >= 2 ? 16 : 8;
  out.nChannels = (i % 2) ? 2 : 1;
  out.nBlockAlign = static_cast<WORD>(out.nChannels * out.wBitsPerSample / 8);
  out.nAvgBytesPerSec = out.nSamplesPerSec * out.nBlockAlign;
  out.cbSize = 0;
  return true;
}

INT streamFormatOf(const WAVEFORMATEX& f) {
  // Searches every standard id and compares only the tag, channels, rate and bits, so a format
  // whose other fields differ still maps to a standard id.
  for (INT id = SPSF_8kHz8BitMono; id <= SPSF_48kHz16BitStereo; ++id) {
    WAVEFORMATEX w;
    waveFormatOf(id, w);
    if (f.wFormatTag == w.wFormatTag && f.nChannels == w.nChannels && f.nSamplesPerSec == w.nSamplesPerSec &&
        f.wBitsPerSample == w.wBitsPerSample)
      return id;
  }
  return SPSF_NonStandardFormat;
}

WAVEFORMATEX pcmFormat(DWORD samplesPerSec, WORD bitsPerSample, WORD channels) {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = samplesPerSec;
  f.wBitsPerSample = bitsPerSample;
  f.nBlockAlign = static_cast<WORD>(channels * bitsPerSample / 8);
  f.nAvgBytesPerSec = samplesPerSec * f.nBlockAlign;
  f.cbSize = 0;
  return f;
}

HRESULT copyWaveFormat(const WAVEFORMATEX& format, GUID* formatId, WAVEFORMATEX** out) {
  if (!formatId || !out) return E_POINTER;
  *out = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
  if (!*out) return E_OUTOFMEMORY;
  **out = format;
  *formatId = SPDFID_WaveFormatEx;
  return S_OK;
}

HRESULT pcmOutputFormat(DWORD samplesPerSec, WORD bitsPerSample, WORD channels, GUID* formatId, WAVEFORMATEX** out) {
  return copyWaveFormat(pcmFormat(samplesPerSec, bitsPerSample, channels), formatId, out);
}

}  // namespace kv::sapi
