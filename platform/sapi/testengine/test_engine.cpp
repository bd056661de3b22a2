// The test engine's COM class and server entry points; behaviour in
// test_engine.h.
#include "platform/sapi/testengine/test_engine.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/server.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/sapi_interfaces.h"
#include "platform/sapi/token.h"
#include "platform/sapi/wave_format.h"

namespace kv::sapi::testengine {
namespace {

using kv::com::ComPtr;

// Only space, tab, CR and LF separate words; every other character, punctuation included, belongs
// to a word.
bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

struct Word {
  size_t start;
  size_t length;
};

// Splits the text into maximal runs of non-blank characters, giving offsets into the fragment
// text; for example "  hi  there" gives {2,2} and {6,5}.
std::vector<Word> wordsOf(std::u16string_view text) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) words.push_back({start, i - start});
  }
  return words;
}

std::u16string_view textOf(const SPVTEXTFRAG& f) {
  // A fragment with no text pointer is treated as empty, whatever its length says.
  return f.pTextStart ? std::u16string_view(f.pTextStart, f.ulTextLen) : std::u16string_view();
}

bool hasWords(const SPVTEXTFRAG& f) {
  // Only speak and spell-out fragments that contain at least one word count as sentences for a
  // skip.
  return (f.State.eAction == SPVA_Speak || f.State.eAction == SPVA_SpellOut) && !wordsOf(textOf(f)).empty();
}

// One Speak call: the running offset and the values last read from the site.
class SpeakRun {
 public:
  explicit SpeakRun(ISpTTSEngineSite* site) : site_(site) {}

  HRESULT run(const SPVTEXTFRAG* head) {
    std::vector<const SPVTEXTFRAG*> fragments;
    // The linked list is copied into a vector so that a skip can jump forward by index.
    for (const SPVTEXTFRAG* f = head; f; f = f->pNext) fragments.push_back(f);
    size_t index = 0;
    while (index < fragments.size()) {
      const SPVTEXTFRAG& f = *fragments[index];
      size_t next = index + 1;
      HRESULT hr = S_OK;
      switch (f.State.eAction) {
        case SPVA_Speak:
        case SPVA_SpellOut:
          // speakFragment may move next further on when a skip lands on a later fragment.
          hr = speakFragment(fragments, index, next);
          break;
        case SPVA_Silence:
          // The silence length in milliseconds is turned into a byte count using the fixed output
          // format.
          hr = silence(static_cast<ULONGLONG>(f.State.SilenceMSecs) * kBytesPerMs);
          break;
        case SPVA_Bookmark:
          hr = bookmark(f);
          break;
        default:
          break;
      }
      // An abort ends the run with S_OK, so the caller cannot tell it apart from a run that
      // finished.
      if (FAILED(hr) || aborted_) return FAILED(hr) ? hr : S_OK;
      index = next;
    }
    return S_OK;
  }

 private:
  // Polls the site between words: an abort sets aborted_, a skip moves
  // `skipTo` to the fragment to go on with.
  HRESULT poll(const std::vector<const SPVTEXTFRAG*>& fragments, size_t index, size_t& skipTo, bool& skipped) {
    DWORD actions = site_->GetActions();
    if (actions & SPVES_ABORT) {
      aborted_ = true;
      return S_OK;
    }
    if (actions & SPVES_RATE) {
      // The rate and volume are read only when they are flagged, which in turn clears their
      // pending bits at the site.
      if (HRESULT hr = site_->GetRate(&rate_); FAILED(hr)) return hr;
    }
    if (actions & SPVES_VOLUME) {
      if (HRESULT hr = site_->GetVolume(&volume_); FAILED(hr)) return hr;
    }
    if (actions & SPVES_SKIP) {
      SPVSKIPTYPE type{};
      LONG items = 0;
      if (HRESULT hr = site_->GetSkipInfo(&type, &items); FAILED(hr)) return hr;
      LONG done = 0;
      size_t target = index;
      if (type == SPVST_SENTENCE) {
        // Counts the following fragments that have words, up to the number asked for, and goes on
        // with the last one counted; for example, with two asked and words at fragments 3 and 5
        // the run goes on at 5.
        for (size_t i = index + 1; i < fragments.size() && done < items; ++i)
          if (hasWords(*fragments[i])) {
            ++done;
            target = i;
          }
        // Fewer sentences than asked: the request runs to its end.
        if (done < items) target = fragments.size();
      }
      if (HRESULT hr = site_->CompleteSkip(done); FAILED(hr)) return hr;
      // With zero or fewer items the target stays on the current fragment, so the skip is
      // completed without jumping.
      if (target != index) {
        skipTo = target;
        skipped = true;
      }
    }
    return S_OK;
  }

  HRESULT speakFragment(const std::vector<const SPVTEXTFRAG*>& fragments, size_t index, size_t& next) {
    const SPVTEXTFRAG& f = *fragments[index];
    const std::u16string_view text = textOf(f);
    const std::vector<Word> words = wordsOf(text);
    // A fragment with no words produces neither events nor audio.
    if (words.empty()) return S_OK;
    HRESULT hr = event(SPEI_SENTENCE_BOUNDARY, f.ulTextLen, f.ulTextSrcOffset);
    if (FAILED(hr)) return hr;
    for (const Word& word : words) {
      bool skipped = false;
      hr = poll(fragments, index, next, skipped);
      // On a skip the rest of this fragment is left out and hr is S_OK; next has already been
      // moved to the target.
      if (FAILED(hr) || aborted_ || skipped) return hr;
      // wordsSpoken_ counts across the whole run, so the gap also falls between the last word of
      // one fragment and the first word of the next.
      if (wordsSpoken_ > 0) {
        hr = silence(kGapMs * kBytesPerMs);
        if (FAILED(hr) || aborted_) return hr;
      }
      // The site rate plus the fragment's adjustment is clamped to the range -10 to 10 before it
      // sets the tone length.
      LONG rate = std::clamp<LONG>(rate_ + f.State.RateAdj, -10, 10);
      DWORD samples = toneSamples(rate);
      std::u16string_view wordText = text.substr(word.start, word.length);
      hr = event(SPEI_WORD_BOUNDARY, word.length, f.ulTextSrcOffset + word.start);
      if (SUCCEEDED(hr))
        hr = event(SPEI_PHONEME, static_cast<WPARAM>(samples / (kSampleRate / 1000)) << 16, wordText.front());
      // The fragment volume is capped at 100, so it can only lower the site volume.
      if (SUCCEEDED(hr)) hr = tone(wordText, samples, std::min<ULONG>(f.State.Volume, 100));
      if (FAILED(hr)) return hr;
      ++wordsSpoken_;
    }
    return S_OK;
  }

  HRESULT tone(std::u16string_view word, DWORD samples, ULONG fragmentVolume) {
    // Both volumes scale the amplitude as percentages; for example, a site volume of 50 with a
    // fragment at 100 gives half of full amplitude.
    const double amplitude = kFullAmplitude * volume_ / 100.0 * fragmentVolume / 100.0;
    const double step = 2.0 * std::numbers::pi * toneFrequency(word) / kSampleRate;
    std::vector<BYTE> pcm(samples * 2);
    for (DWORD n = 0; n < samples; ++n) {
      auto value = static_cast<int16_t>(std::lround(amplitude * std::sin(step * n)));
      // Each sample is written as 16-bit little-endian, low byte first.
      pcm[2 * n] = static_cast<BYTE>(static_cast<uint16_t>(value) & 0xFF);
      pcm[2 * n + 1] = static_cast<BYTE>(static_cast<uint16_t>(value) >> 8);
    }
    return write(pcm.data(), pcm.size());
  }

  // Silence in pieces of 100 ms; an abort is looked for before each piece
  // and after the last.
  HRESULT silence(ULONGLONG bytes) {
    const std::vector<BYTE> zeros(100 * kBytesPerMs, 0);
    for (;;) {
      if (site_->GetActions() & SPVES_ABORT) {
        aborted_ = true;
        return S_OK;
      }
      // The abort check comes before this test, so a silence of zero bytes still polls the site
      // once.
      if (bytes == 0) return S_OK;
      // The last piece may be short; for example 250 ms is written as 100, 100 and 50 ms.
      size_t piece = static_cast<size_t>(std::min<ULONGLONG>(bytes, zeros.size()));
      if (HRESULT hr = write(zeros.data(), piece); FAILED(hr)) return hr;
      bytes -= piece;
    }
  }

  HRESULT bookmark(const SPVTEXTFRAG& f) {
    const std::u16string_view name = textOf(f);
    kv::com::TaskMemPtr<WCHAR> copy;
    // The name is copied into task memory that TaskMemPtr frees when this returns, after
    // AddEvents.
    if (HRESULT hr = copyToTaskMem(name, copy.out()); FAILED(hr)) return hr;
    SPEVENT e;
    e.eEventId = SPEI_TTS_BOOKMARK;
    e.elParamType = SPET_LPARAM_IS_STRING;
    e.ullAudioStreamOffset = offset_;
    e.wParam = static_cast<WPARAM>(static_cast<ULONG>(bookmarkNumber(name)));
    e.lParam = reinterpret_cast<LPARAM>(copy.get());
    // The site keeps its own copy.
    return site_->AddEvents(&e, 1);
  }

  HRESULT event(WORD id, WPARAM wParam, LPARAM lParam) {
    SPEVENT e;
    e.eEventId = id;
    e.elParamType = SPET_LPARAM_IS_UNDEFINED;
    // Events are stamped with the number of bytes written so far, so they mark the point in the
    // audio where they happen.
    e.ullAudioStreamOffset = offset_;
    e.wParam = wParam;
    e.lParam = lParam;
    return site_->AddEvents(&e, 1);
  }

  HRESULT write(const BYTE* data, size_t bytes) {
    HRESULT hr = site_->Write(data, static_cast<ULONG>(bytes), nullptr);
    // The offset moves forward only for a write that succeeds.
    if (SUCCEEDED(hr)) offset_ += bytes;
    return hr;
  }

  ISpTTSEngineSite* site_;
  ULONGLONG offset_ = 0;
  LONG rate_ = 0;
  USHORT volume_ = 100;
  size_t wordsSpoken_ = 0;
  bool aborted_ = false;
};

class TestEngine final : public kv::com::ComObject<TestEngine, ISpTTSEngine, ISpObjectWithToken> {
 public:
  HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* token) override {
    if (!token) return E_INVALIDARG;
    // The token can be set once only; a second call fails even when it passes the same token.
    if (token_) return SPERR_ALREADY_INITIALIZED;
    // As a real engine loads its voice: the token must name the voice data.
    kv::com::TaskMemPtr<WCHAR> data;
    // The voice data value has to be present, but its contents are not used.
    HRESULT hr = token->GetStringValue(u"VoiceData", data.out());
    if (FAILED(hr)) return hr;
    token_ = ComPtr<ISpObjectToken>(token);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** token) override {
    if (!token) return E_POINTER;
    token_.copyTo(token);
    // With no token set, the output is null and the result is S_FALSE.
    return token_ ? S_OK : S_FALSE;
  }

  HRESULT STDMETHODCALLTYPE Speak(DWORD, REFGUID formatId, const WAVEFORMATEX* format, const SPVTEXTFRAG* fragments,
                                  ISpTTSEngineSite* site) override {
    if (!site || !fragments) return E_INVALIDARG;
    // Only 16-bit mono PCM at kSampleRate is accepted, and the speak flags are ignored.
    if (formatId != SPDFID_WaveFormatEx || !format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != 1 ||
        format->nSamplesPerSec != kSampleRate || format->wBitsPerSample != 16)
      return SPERR_UNSUPPORTED_FORMAT;
    try {
      // A new SpeakRun is made for each call, so the rate and volume start from their defaults
      // until the first poll reads them from the site.
      return SpeakRun(site).run(fragments);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
  }

  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* outFormatId,
                                            WAVEFORMATEX** outFormat) override {
    // Always offers the same format, whatever format the caller asks for.
    return kv::sapi::pcmOutputFormat(kSampleRate, 16, 1, outFormatId, outFormat);
  }

 private:
  ComPtr<ISpObjectToken> token_;
};

// Registering the class installs its voice too.
HRESULT registerVoice(const kv::com::ClassEntry& entry, std::u16string_view, bool registering) {
  if (!registering) {
    HRESULT hr = kv::sapi::unregisterVoiceToken(kVoiceName);
    // Unregistering a voice that was never installed counts as success.
    return hr == SPERR_NOT_FOUND ? S_OK : hr;
  }
  VoiceTokenInfo voice;
  voice.name = kVoiceName;
  voice.description = kVoiceName;
  // The token points at this class through its clsid string, so the voice can create this engine.
  voice.clsid = kv::com::guidToString(*entry.clsid);
  voice.voiceData = kVoiceData;
  voice.attributes = {{u"Name", kVoiceName},
                      {u"Language", u"409;404"},
                      {u"Gender", u"Female"},
                      {u"Age", u"Adult"},
                      {u"Vendor", u"Korvale"}};
  voice.dwordAttributes = {{u"Internal", 1}};
  return kv::sapi::registerVoiceToken(voice);
}

constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_KVTestEngine, u"KVTest.TestEngine.1", u"KVTest.TestEngine", u"KV Test Engine", u"Both", &TestEngine::create,
     nullptr, nullptr, &registerVoice},
};

}  // namespace
}  // namespace kv::sapi::testengine

KV_COM_SERVER(kv::sapi::testengine::kClasses)
