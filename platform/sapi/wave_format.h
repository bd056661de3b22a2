// Wave formats handed across the SAPI interfaces: the caller's copy from the
// COM task allocator, as GetFormat and an engine's GetOutputFormat return it.
#pragma once

#include "platform/sapi/sapi_interfaces.h"
#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

// A PCM format with its block alignment and byte rate made consistent.
WAVEFORMATEX pcmFormat(DWORD samplesPerSec, WORD bitsPerSample, WORD channels);

// `format` as the caller's copy from CoTaskMemAlloc, with SPDFID_WaveFormatEx
// in `*formatId`. E_POINTER for a null out-parameter (nothing is touched),
// E_OUTOFMEMORY.
HRESULT copyWaveFormat(const WAVEFORMATEX& format, GUID* formatId, WAVEFORMATEX** out);

// The whole of an engine's GetOutputFormat that speaks PCM of one rate,
// width and channel count, whatever the target asked:
//   return kv::sapi::pcmOutputFormat(16000, 16, 1, outFormatId, outFormat);
HRESULT pcmOutputFormat(DWORD samplesPerSec, WORD bitsPerSample, WORD channels, GUID* formatId, WAVEFORMATEX** out);

}  // namespace kv::sapi
