#include "engine/synth/chinese_synthesizer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/sapi/chunk_seam.h"
#include "engine/synth/chunk_timings.h"
#include "engine/text/text_unit_store.h"
#include "platform/win32/paths.h"

namespace {

constexpr BYTE kChineseMcepWindows = 2;
constexpr BYTE kChineseLogF0Windows = 3;
// S2P.dat is 420 records of at most 2 + 4 × 4 bytes; anything longer is not one.
constexpr std::streamsize kMaxS2PBytes = 420 * 18 + 1;

bool ReadSyllablePhones(const std::filesystem::path& path, SyllablePhoneTable& table) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    // Standard error, not output: the host may be writing its own data there.
    std::fprintf(stderr, "Can't open S2P.dat...\n");
    return false;
  }
  std::string bytes(static_cast<std::size_t>(kMaxS2PBytes), '\0');
  file.read(bytes.data(), kMaxS2PBytes);
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  return ParseSyllablePhones(bytes, table);
}

}  // namespace

bool StoreChunkSamples(const std::vector<SHORT>& samples, std::size_t slackBytes, CSynthChunk& chunk) {
  const std::size_t bytes = samples.size() * 2;
  if (chunk.Capacity() < bytes && !chunk.Alloc(bytes + slackBytes)) return false;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const auto bits = static_cast<std::uint16_t>(samples[i]);
    chunk.samples[2 * i] = static_cast<BYTE>(bits & 0xFF);
    chunk.samples[2 * i + 1] = static_cast<BYTE>(bits >> 8);
  }
  return true;
}

CChineseSynthesizer::CChineseSynthesizer() : CHsmmEngine(kChineseMcepWindows, kChineseLogF0Windows) {}

bool CChineseSynthesizer::LoadS2P(const std::string& folder, BYTE variant) {
  const std::filesystem::path root = kv::win32::hostPathA(folder);
  if (!ReadSyllablePhones(root / "CHN" / "S2P.dat", phones_)) return false;
  return LoadModelParameters(root / "CHN" / "mp.bin") && LoadVoiceModels(root, "CHN", variant);
}

bool CChineseSynthesizer::SynthesizeChunk(const CTextUnitStore& store, int first, int count, int* samples,
                                          CSynthChunk& chunk) {
  *samples = 0;
  phoneEntries_ = 0;
  if (!IsLoaded()) return false;
  const ChineseLabels labels = BuildChineseLabels(store, first, count, phones_, VoiceVariant());
  phoneEntries_ = labels.phoneEntryCount;

  // The pitch contour goes where the sentence's first unit says.
  std::memset(chunk.pitchFile, 0, sizeof chunk.pitchFile);
  if (const TextUnit* head = store.At(0)) {
    const char* name = head->attributes.pitchInfoFile;
    std::memcpy(chunk.pitchFile, name, strnlen(name, sizeof chunk.pitchFile - 1));
  }
  const std::filesystem::path dump = chunk.pitchFile[0] ? kv::win32::hostPathA(chunk.pitchFile) : std::filesystem::path();

  GeneratedSpeech speech;
  if (labels.labels.empty() || !GenerateSpeech(labels.labels, dump, speech)) return false;
  FillChunkTimings(labels.labels, speech.labelFrames, WorkingParameters().framePeriod, GetSamplingRate(),
                   TimingMode::Chinese, chunk);
  if (!StoreChunkSamples(speech.samples, static_cast<std::size_t>(GetSamplingRate()), chunk)) {
    chunk.ReleaseTimings();
    return false;
  }
  *samples = static_cast<int>(speech.samples.size());
  return true;
}
