// The test engine (kvtestengine.so, voice "KV Test Voice"): a text-to-speech
// engine whose output the tests can predict. Each blank-separated word of a
// speak fragment is a sine tone, words are 20 ms of silence apart, and the
// events fall on exact byte offsets:
//  - at the start of a fragment's text: SPEI_SENTENCE_BOUNDARY
//    (wParam = the fragment's length, lParam = its source offset);
//  - at the start of each word's tone: SPEI_WORD_BOUNDARY (wParam = the
//    word's length, lParam = its source position), then SPEI_PHONEME
//    (wParam = tone length in ms << 16, lParam = the word's first character);
//  - a bookmark: SPEI_TTS_BOOKMARK (lParam = its name, wParam = its leading
//    number); a silence fragment: SilenceMSecs of silence.
// Rate (site rate + fragment RateAdj, −10..10) scales the tone's length by
// 3^(−rate/10); volume (site volume × fragment Volume / 100) its amplitude.
// The engine polls GetActions before every word (abort, skip, rate, volume)
// and looks for an abort before and after every piece of silence (gaps
// included): an abort ends Speak with S_OK, a skip of n sentences jumps to
// the n-th following fragment with words (or to the end) and is completed
// with the count skipped.
//
// Registering the server (DllRegisterServer, kvregsvr, or registerServer
// below) also installs the voice token; unregistering removes it.
#pragma once

#include <cmath>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/com/server.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"
#include "platform/win32/types.h"

inline constexpr CLSID CLSID_KVTestEngine = kv::com::guid("{6F3C2A1E-8B47-4D5A-9C1E-2B7D4E9A0C31}");

namespace kv::sapi::testengine {

inline constexpr char16_t kVoiceName[] = u"KV Test Voice";
inline constexpr char16_t kVoiceData[] = u"C:\\Program Files\\Korvale\\TestVoice\\test.dat";
inline constexpr DWORD kSampleRate = 16000;
inline constexpr DWORD kBytesPerMs = kSampleRate * 2 / 1000;
inline constexpr DWORD kToneMs = 100;
inline constexpr DWORD kGapMs = 20;
inline constexpr double kFullAmplitude = 8000.0;

// Tone length in samples at a rate of −10..10.
inline DWORD toneSamples(LONG rate) {
  if (rate < -10) rate = -10;
  if (rate > 10) rate = 10;
  return static_cast<DWORD>(std::lround(kToneMs * (kSampleRate / 1000) * std::pow(3.0, -rate / 10.0)));
}

// The tone's frequency: 200 to 980 Hz in steps of 20, from the word's text.
inline double toneFrequency(std::u16string_view word) {
  unsigned sum = 0;
  for (char16_t c : word) sum += c;
  return 200.0 + 20.0 * (sum % 40);
}

// The leading decimal number of a bookmark name (blanks, a sign, digits).
inline LONG bookmarkNumber(std::u16string_view name) {
  size_t i = 0;
  while (i < name.size() && (name[i] == u' ' || name[i] == u'\t')) ++i;
  bool negative = false;
  if (i < name.size() && (name[i] == u'-' || name[i] == u'+')) negative = name[i++] == u'-';
  long long value = 0;
  for (; i < name.size() && name[i] >= u'0' && name[i] <= u'9' && value < 0x7FFFFFFF; ++i)
    value = value * 10 + (name[i] - u'0');
  if (value > 0x7FFFFFFF) value = 0x7FFFFFFF;
  return static_cast<LONG>(negative ? -value : value);
}

// Registers the server at `binDir`/kvtestengine.so through its
// DllRegisterServer (class, then voice token), as kvregsvr would.
inline HRESULT registerServer(const std::string& binDir) {
  const std::u16string path = kv::win32::fromUtf8(binDir + "/kvtestengine.so");
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  auto entry = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
  HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

}  // namespace kv::sapi::testengine
