/*
 * This is the shared tail of both language synthesizers. It runs the engine over ready labels,
 * fills the chunk's event timings, then copies the samples in as little-endian 16-bit PCM, undoing
 * the timings when the sample copy fails.
 */
#include "engine/synth/chunk_synthesis.h"

#include <cstdint>
#include <filesystem>

#include "platform/base/byte_io.h"
#include "platform/win32/paths.h"

bool SynthesizeLabelsIntoChunk(CHsmmEngine& engine, std::span<const LabelRecord> labels, TimingMode mode,
                               CSynthChunk& chunk, int* samples) {
  *samples = 0;
  if (!engine.IsLoaded()) return false;
  const std::filesystem::path dump =
      chunk.pitchFile[0] ? kv::win32::hostPathA(chunk.pitchFile) : std::filesystem::path();
  GeneratedSpeech speech;
  if (labels.empty() || !engine.GenerateSpeech(labels, dump, speech)) return false;
  const int rate = engine.GetSamplingRate();
  FillChunkTimings(labels, speech.labelFrames, engine.WorkingParameters().framePeriod, rate, mode, chunk);
  if (!StoreChunkSamples(speech.samples, static_cast<std::size_t>(rate), chunk)) {
    // Timings were filled before the samples, so they are released here to leave none behind on
    // failure.
    chunk.ReleaseTimings();
    return false;
  }
  *samples = static_cast<int>(speech.samples.size());
  return true;
}

bool StoreChunkSamples(const std::vector<SHORT>& samples, std::size_t slackBytes, CSynthChunk& chunk) {
  const std::size_t bytes = samples.size() * 2;
  // The slack is the sampling rate in bytes: 1000 samples at 16000 Hz need 2000 bytes, and when
  // the buffer is short 18000 are allocated.
  if (chunk.Capacity() < bytes && !chunk.Alloc(bytes + slackBytes)) return false;
  for (std::size_t i = 0; i < samples.size(); ++i)
    kv::storeLe16(chunk.samples.data() + 2 * i, static_cast<std::uint16_t>(samples[i]));
  return true;
}
