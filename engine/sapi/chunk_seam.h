// The chunk producer as the Speak loop sees it: asked again and again for
// the audio that starts at a unit of the prepared sentence, it answers a
// CSynthChunk (engine/synth/synth_chunk.h) and how many units the chunk
// covers. The engine object owns one: the chunk driver over the voice's
// synthesizers (chunk_driver.h); tests may put in their own.
#pragma once

#include <memory>

#include "engine/synth/synth_chunk.h"
#include "platform/win32/types.h"

class CUtterance;
class CTextUnitCursor;

class IChunkSource {
 public:
  virtual ~IChunkSource() = default;
  // The chunk that starts at unit `chunkIndex`, with `*unitsUsed` the units
  // it covers: 0 for a bookmark (which has no audio); a silence longer than
  // the buffer comes as several chunks for the same unit, each but the last
  // with IsLast() false. The cursor is left on the unit at `chunkIndex`.
  // False when no chunk can be made.
  virtual bool SynthesizeNextChunk(CUtterance& utterance, int chunkIndex, CTextUnitCursor& cursor,
                                   CSynthChunk& chunk, int* unitsUsed) = 0;
};

// The engine's output: 16 kHz, 16-bit mono PCM, whatever the client asks.
constexpr DWORD kEngineOutputRate = 16000;

// The producer a new engine object speaks with: the chunk driver.
std::unique_ptr<IChunkSource> MakeDefaultChunkSource();
