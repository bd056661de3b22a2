/*
 * Loads Mandarin voice data from the CHN folder and synthesizes runs of text units into chunks.
 * LoadS2P fills the syllable-to-phone table that SynthesizeChunk later gives the label builder,
 * then loads the engine's parameters and models. SynthesizeChunk builds the labels, copies the
 * pitch-file name into the chunk and hands both to the shared chunk synthesis.
 */
#include "engine/synth/chinese_synthesizer.h"

#include <cstring>

#include "engine/data/data_file.h"
#include "engine/synth/chunk_synthesis.h"
#include "engine/synth/synth_chunk.h"
#include "engine/text/text_unit_store.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/paths.h"

namespace {

constexpr BYTE kChineseMcepWindows = 2;
constexpr BYTE kChineseLogF0Windows = 3;
// S2P.dat is 420 records of at most 2 + 4 × 4 bytes; anything longer is not one.
constexpr std::size_t kMaxS2PBytes = 420 * 18;

bool ReadSyllablePhones(const std::filesystem::path& path, SyllablePhoneTable& table) {
  std::string bytes;
  if (ReadDataFile(path, kMaxS2PBytes, bytes)) return false;
  std::string problem;
  if (ParseSyllablePhones(bytes, table, &problem)) return true;
  kv::diagnostic("engine", path.string() + ": " + problem);
  return false;
}

}  // namespace

CChineseSynthesizer::CChineseSynthesizer() : CHsmmEngine(kChineseMcepWindows, kChineseLogF0Windows) {}

bool CChineseSynthesizer::LoadS2P(const std::string& folder, BYTE variant) {
  const std::filesystem::path root = kv::win32::hostPathA(folder);
  // The && chain stops at the first failure, so without a readable S2P.dat neither mp.bin nor the
  // models are loaded.
  if (!ReadSyllablePhones(root / "CHN" / "S2P.dat", phones_)) return false;
  return LoadModelParameters(root / "CHN" / "mp.bin") && LoadVoiceModels(root, "CHN", variant);
}

bool CChineseSynthesizer::SynthesizeChunk(const CTextUnitStore& store, int first, int count, int* samples,
                                          CSynthChunk& chunk) {
  *samples = 0;
  // This is reset before the load check, so a refused call reports 0 entries rather than the
  // previous chunk's count.
  phoneEntries_ = 0;
  if (!IsLoaded()) return false;
  const ChineseLabels labels = BuildChineseLabels(store, first, count, phones_, VoiceVariant());
  phoneEntries_ = labels.phoneEntryCount;

  // The pitch contour goes where the sentence's first unit says.
  std::memset(chunk.pitchFile, 0, sizeof chunk.pitchFile);
  // With no unit at index 0 the name stays all zero, and the shared synthesis then gets an empty
  // dump path.
  if (const TextUnit* head = store.At(0)) {
    const char* name = head->attributes.pitchInfoFile;
    // At most the buffer size minus one bytes are copied, so the zeroed last byte always ends the
    // name.
    std::memcpy(chunk.pitchFile, name, strnlen(name, sizeof chunk.pitchFile - 1));
  }
  return SynthesizeLabelsIntoChunk(*this, labels.labels, TimingMode::Chinese, chunk, samples);
}
