#include "engine/sapi/chunk_seam.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "engine/text/utterance.h"

void CSynthChunk::Reset() {
  byteCount = 0;
  durationMs = 0;
  silenceMs = 0;
  ReleaseTimings();
  flags = 0;
}

bool CSynthChunk::Alloc(std::size_t bytes) {
  try {
    samples.resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    samples.clear();
    return false;
  }
}

void CSynthChunk::ReleaseTimings() {
  labels.clear();
  syllableBytes.clear();
  englishWordBytes.clear();
  units.clear();
}

int FillSilence(int wanted, CSynthChunk& chunk, int* remaining) {
  wanted = std::max(wanted, 0);
  const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), chunk.Capacity() / 2));
  std::memset(chunk.samples.data(), 0, static_cast<std::size_t>(n) * 2);
  *remaining = wanted - n;
  return n;
}

namespace {

constexpr int kSamplesPerUnit = static_cast<int>(kStandInRate * kStandInUnitMs / 1000);
constexpr DWORD kBytesPerUnit = kSamplesPerUnit * 2;
constexpr std::size_t kBufferBytes = 4 * kStandInRate;  // two seconds of 16-bit audio
constexpr WORD kSyllableViseme = 1;
constexpr WORD kLetterViseme = 2;

void PutTone(CSynthChunk& chunk, int firstSample, std::uint16_t code, bool silent) {
  const double step = 2.0 * std::numbers::pi * (300.0 + 10.0 * (code % 50)) / kStandInRate;
  for (int n = 0; n < kSamplesPerUnit; ++n) {
    const auto value = silent ? std::int16_t{0} : static_cast<std::int16_t>(std::lround(6000.0 * std::sin(step * n)));
    const auto bits = static_cast<std::uint16_t>(value);
    const std::size_t at = static_cast<std::size_t>(firstSample + n) * 2;
    chunk.samples[at] = static_cast<BYTE>(bits & 0xFF);
    chunk.samples[at + 1] = static_cast<BYTE>(bits >> 8);
  }
}

bool IsPause(const TextUnit& unit) { return !unit.doubleByte && unit.code == kPauseCode; }

class StandInChunkSource final : public IChunkSource {
 public:
  bool SynthesizeNextChunk(CUtterance& utterance, int chunkIndex, CTextUnitCursor& cursor, CSynthChunk& chunk,
                           int* unitsUsed) override {
    *unitsUsed = 0;
    CTextUnitStore* store = utterance.Store();
    if (!store || !utterance.GetUnit(chunkIndex, cursor)) return false;
    const TextUnit& unit = *cursor.Unit();
    if (unit.type != kUnitText && unit.type != kUnitSilence) {
      chunk.Reset();
      return true;
    }
    if (chunk.Capacity() == 0 && !chunk.Alloc(kBufferBytes)) return false;

    int samples = 0;
    if (store->pendingSilence() > 0) {
      *unitsUsed = 1;
      samples = Silence(store->pendingSilence(), *store, chunk);
    } else {
      chunk.Reset();
      if (unit.type == kUnitSilence) {
        *unitsUsed = 1;
        chunk.SetSilence(true);
        const double ms = std::clamp<double>(unit.silenceLength, 0.0, 1e9);
        chunk.silenceMs = static_cast<std::int16_t>(std::min(ms, 32767.0));
        samples = Silence(static_cast<int>(std::min<double>(kStandInRate * ms * 0.001, INT_MAX)), *store, chunk);
      } else if (IsPause(unit)) {
        *unitsUsed = 1;
        samples = Silence(kStandInRate / 100, *store, chunk);
      } else {
        samples = Tones(utterance, chunkIndex, chunk, unitsUsed);
        if (samples < 0) return false;
      }
    }
    chunk.byteCount = samples * 2;
    chunk.durationMs = static_cast<WORD>(static_cast<long long>(samples) * 1000 / kStandInRate);
    utterance.GetUnit(chunkIndex, cursor);
    return true;
  }

 private:
  // Up to a buffer's worth now; the rest is owed by the store.
  static int Silence(int wanted, CTextUnitStore& store, CSynthChunk& chunk) {
    int rest = 0;
    const int n = FillSilence(wanted, chunk, &rest);
    store.setPendingSilence(rest);
    chunk.SetMore(rest > 0);
    return n;
  }

  // A run of text units of one kind: one tone per unit (silence for a
  // punctuation mark). Answers the samples, or -1 without memory.
  static int Tones(CUtterance& utterance, int chunkIndex, CSynthChunk& chunk, int* unitsUsed) {
    const CTextUnitStore& store = *utterance.Store();
    const TextUnit& first = *store.At(chunkIndex);
    int n = 0;
    while (n < kMaxChunkUnits && chunkIndex + n < store.Count()) {
      const TextUnit& u = *store.At(chunkIndex + n);
      if (u.type != kUnitText || u.doubleByte != first.doubleByte || IsPause(u)) break;
      ++n;
    }
    const std::size_t needed = static_cast<std::size_t>(n) * kBytesPerUnit;
    if (chunk.Capacity() < needed && !chunk.Alloc(needed)) return -1;
    DWORD lastSyllableStart = 0;
    for (int i = 0; i < n; ++i) {
      const TextUnit& u = *store.At(chunkIndex + i);
      const UnitKind kind = KindOfUnit(u);
      PutTone(chunk, i * kSamplesPerUnit, u.code, kind == UnitKind::Punctuation);
      chunk.units.push_back({static_cast<WORD>(4 * kStandInUnitMs), i == 0 ? 0 : kBytesPerUnit});
      const WORD viseme = kind == UnitKind::Syllable       ? kSyllableViseme
                          : kind == UnitKind::EnglishLetter ? kLetterViseme
                                                            : kSilenceViseme;
      chunk.labels.push_back({viseme, kBytesPerUnit});
      if (kind == UnitKind::Syllable) {
        const DWORD start = static_cast<DWORD>(i) * kBytesPerUnit;
        chunk.syllableBytes.push_back(start - lastSyllableStart);
        lastSyllableStart = start;
      }
    }
    *unitsUsed = n;
    return n * kSamplesPerUnit;
  }
};

}  // namespace

std::unique_ptr<IChunkSource> MakeDefaultChunkSource() { return std::make_unique<StandInChunkSource>(); }
