#include "engine/synth/chinese_synthesizer.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/synth/synth_chunk.h"
#include "engine/synth/chunk_synthesis.h"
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
  return SynthesizeLabelsIntoChunk(*this, labels.labels, TimingMode::Chinese, chunk, samples);
}
