// The chunk loop of one sentence: rate and volume changes between chunks,
// then for every chunk its events (bookmark; or phonemes, visemes and words)
// and its audio.
#include <algorithm>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/tts_engine.h"
#include "engine/sapi/tts_events.h"
#include "engine/text/utterance.h"
#include "platform/base/diagnostics.h"

namespace {

constexpr int kBookmarkNameChars = 128;

// Packs two 16-bit halves into one event parameter, dropping the higher bits of each:
// HighLow(1600, 2) gives 1600 << 16 | 2, that is 0x06400002.
WPARAM HighLow(DWORD high, DWORD low) { return static_cast<WPARAM>(((high & 0xFFFF) << 16) | (low & 0xFFFF)); }

}  // namespace

// Walks the sentence's units by index. Each pass reads the site's pending actions, synthesizes one
// chunk starting at index, sends its events and audio, then moves index past the units the chunk
// used.
HRESULT CTTSEngObj::SpeakChunks(CUtterance* utterance, ISpTTSEngineSite* site) {
  if (!site) return E_INVALIDARG;
  if (!utterance || utterance->Count() == 0 || !chunks_) return E_FAIL;
  CSynthChunk chunk;
  HRESULT hr = S_OK;
  int index = 0;
  while (index < utterance->Count()) {
    const DWORD actions = site->GetActions();
    if (actions & SPVES_ABORT) break;
    // Changes reach the synthesis at the next chunk, never within one.
    if (actions & SPVES_RATE) {
      LONG rate = 0;
      if (SUCCEEDED(site->GetRate(&rate))) {
        // rate_ keeps the site's own value, while the utterance takes the engine's internal scale.
        rate_ = rate;
        utterance->SetRate(RateToInternal(rate));
      }
    }
    if (actions & SPVES_VOLUME) {
      USHORT volume = 0;
      if (SUCCEEDED(site->GetVolume(&volume))) {
        volume_ = volume;
        utterance->SetVolume(VolumeToInternal(volume));
      }
    }

    CTextUnitCursor cursor;
    int used = 0;
    // used reports how many units the chunk consumed; the cursor this call fills is replaced by
    // GetUnit below before it is read.
    if (!chunks_->SynthesizeNextChunk(*utterance, index, cursor, chunk, &used)) {
      hr = E_FAIL;
      break;
    }
    // A chunk never covers units the sentence does not have.
    used = std::clamp(used, 0, utterance->Count() - index);
    utterance->GetUnit(index, cursor);
    // The branch is chosen by the unit at index, not by the chunk: a bookmark unit sends only its
    // event and advances exactly one unit, without writing the chunk's audio.
    if (cursor.UnitType() == UnitType::Bookmark) {
      // The buffer holds one char16_t beyond kBookmarkNameChars and is zero-initialised, leaving
      // room for a terminator.
      char16_t name[kBookmarkNameChars + 1] = {};
      const int length = cursor.BookmarkName(name, kBookmarkNameChars + 1);
      hr = SendBookmark(site, audioOffset_, std::u16string_view(name, static_cast<std::size_t>(length)));
      ++index;
    } else if (chunk.IsSilence()) {
      hr = SendSilence(*utterance, index, chunk, site);
      index += std::max(used, 1);
    } else {
      hr = SendChunk(*utterance, index, used, chunk, site);
      // A chunk that covers nothing still moves on, or the loop would not end.
      index += std::max(used, 1);
    }
    // Timings are released on every pass, whichever branch ran, before a failure leaves the loop.
    chunk.ReleaseTimings();
    if (FAILED(hr)) break;
  }
  // The actions are read again after the loop, so an abort that arrives during the last chunk
  // still yields E_FAIL even when every pass succeeded.
  if (site->GetActions() & SPVES_ABORT) return E_FAIL;
  return hr;
}

// Sends a silence viseme for each piece and writes that piece. It then synthesizes the next piece
// at the same chunkIndex, stopping when a piece is last, a byte count is zero, a step fails or the
// site aborts. The viseme's high half carries the byte count, cut to 16 bits.
HRESULT CTTSEngObj::SendSilence(CUtterance& utterance, int chunkIndex, CSynthChunk& chunk,
                                ISpTTSEngineSite* site) {
  for (;;) {
    if (chunk.byteCount <= 0 || (site->GetActions() & SPVES_ABORT)) return S_OK;
    HRESULT hr = SendEvent(site, SPEI_VISEME, audioOffset_,
                           HighLow(static_cast<DWORD>(chunk.byteCount), kSilenceViseme), kSilenceViseme);
    if (SUCCEEDED(hr)) hr = Write(site, chunk);
    if (FAILED(hr) || chunk.IsLast()) return hr;
    CTextUnitCursor cursor;
    int used = 0;
    // Reuses `chunk` in place; SpeakChunks keeps the used count of the first piece.
    if (!chunks_->SynthesizeNextChunk(utterance, chunkIndex, cursor, chunk, &used)) return E_FAIL;
  }
}

// Every event offset is counted from audioOffset_, which does not move until Write succeeds at the
// end, so all of the chunk's events are placed at or after the start of its audio.
HRESULT CTTSEngObj::SendChunk(CUtterance& utterance, int chunkIndex, int unitsUsed, CSynthChunk& chunk,
                              ISpTTSEngineSite* site) {
  HRESULT hr = S_OK;
  // Phonemes: one per unit at its start, with the code of the unit after it.
  if (!chunk.units.empty()) {
    ULONGLONG offset = audioOffset_;
    // Only units that the chunk both timed and used get a phoneme: with 3 timings and used 5,
    // three events are sent.
    const int n = std::min<int>(unitsUsed, static_cast<int>(chunk.units.size()));
    for (int i = 0; i < n && SUCCEEDED(hr); ++i) {
      offset += chunk.units[static_cast<std::size_t>(i)].bytes;
      hr = SendEvent(site, SPEI_PHONEME, offset,
                     HighLow(chunk.units[static_cast<std::size_t>(i)].scaledLength,
                             PhoneCodeOfUnit(&utterance, chunkIndex + i + 1)),
                     PhoneCodeOfUnit(&utterance, chunkIndex + i));
    }
  } else {
    // Without per-unit timings, one phoneme covers the whole chunk, with its duration in ms in the
    // high half.
    hr = SendEvent(site, SPEI_PHONEME, audioOffset_,
                   HighLow(chunk.durationMs, PhoneCodeOfUnit(&utterance, chunkIndex + 1)),
                   PhoneCodeOfUnit(&utterance, chunkIndex));
  }
  if (FAILED(hr)) return hr;

  // Visemes: one per label, each with the id of the next (silence after the last).
  ULONGLONG offset = audioOffset_;
  for (std::size_t i = 0; i < chunk.labels.size() && SUCCEEDED(hr); ++i) {
    // The first viseme sits at audioOffset_, and each later one sits after the bytes of all the
    // labels before it.
    if (i > 0) offset += chunk.labels[i - 1].bytes;
    const WORD next = i + 1 < chunk.labels.size() ? chunk.labels[i + 1].eventId : kSilenceViseme;
    hr = SendEvent(site, SPEI_VISEME, offset, HighLow(chunk.labels[i].bytes, next), chunk.labels[i].eventId);
  }
  if (FAILED(hr)) return hr;

  // Words: a Chinese word event per syllable (punctuation passed over), or
  // an English one per word, or one for the chunk's English word.
  const bool chinese = !chunk.syllableBytes.empty();
  const std::vector<DWORD>& wordBytes = chinese ? chunk.syllableBytes : chunk.englishWordBytes;
  const UnitKind wordKind = chinese ? UnitKind::Syllable : UnitKind::EnglishLetter;
  const int chunkEnd = chunkIndex + unitsUsed;
  CTextUnitCursor cursor;
  if (!wordBytes.empty()) {
    offset = audioOffset_;
    int skipped = 0;
    for (std::size_t k = 0; k < wordBytes.size() && SUCCEEDED(hr); ++k) {
      offset += wordBytes[k];
      // skipped carries over between words. With units syllable, punctuation, syllable and two
      // byte counts, k=0 reads unit chunkIndex and k=1 skips to chunkIndex+2.
      int at = chunkIndex + static_cast<int>(k) + skipped;
      while (at < chunkEnd && utterance.GetUnit(at, cursor) && cursor.Kind() == UnitKind::Punctuation) {
        ++skipped;
        ++at;
      }
      // Stops when the chunk's units run out before its byte counts do.
      if (at >= chunkEnd || !utterance.GetUnit(at, cursor)) break;
      // A unit of another kind still takes a byte count but sends no event.
      if (cursor.Kind() == wordKind)
        hr = SendEvent(site, SPEI_WORD_BOUNDARY, offset, static_cast<WPARAM>(cursor.TextLength()),
                       static_cast<LPARAM>(cursor.TextPosition()));
    }
  } else if (utterance.GetUnit(chunkIndex, cursor) && cursor.Kind() == UnitKind::EnglishLetter) {
    // One event spans the letters used: a first letter of text length 1 with 5 units used gives
    // length 5.
    hr = SendEvent(site, SPEI_WORD_BOUNDARY, audioOffset_,
                   static_cast<WPARAM>(std::max(cursor.TextLength() + unitsUsed - 1, 0)),
                   static_cast<LPARAM>(cursor.TextPosition()));
  }
  if (FAILED(hr)) return hr;
  return Write(site, chunk);
}

HRESULT CTTSEngObj::Write(ISpTTSEngineSite* site, const CSynthChunk& chunk) {
  // A negative byte count counts as zero, which writes nothing and returns S_OK.
  const auto bytes = static_cast<std::size_t>(std::max(chunk.byteCount, 0));
  if (bytes == 0) return S_OK;
  if (bytes > chunk.samples.size()) {
    kv::diagnostic("engine", "a chunk claims more audio than it holds");
    return E_FAIL;
  }
  ULONG written = 0;
  const HRESULT hr = site->Write(chunk.samples.data(), static_cast<ULONG>(bytes), &written);
  // audioOffset_ grows only by audio the site accepted, so later events keep their place in the
  // stream.
  if (SUCCEEDED(hr)) audioOffset_ += bytes;
  return hr;
}
