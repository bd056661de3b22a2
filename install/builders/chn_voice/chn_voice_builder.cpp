/*
 * Builds a Chinese voice model folder from rendered recordings and puts it in place of the output
 * folder only once it is complete. BuildChnVoice first checks the syllable file against the
 * engine's spellings, then renders every chosen syllable in four tones and places phones in each
 * recording. From the usable recordings it models spectra, durations and pitch. It checks that
 * every label reaches a tree leaf and writes the model with a measuring gain. Then it measures the
 * loudest sample, rewrites mp.bin with the gain for the peak target, and swaps the folder in with
 * PutInPlace.
 */
#include "install/builders/chn_voice/chn_voice_builder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/synth/model_writer.h"
#include "engine/text/big5.h"
#include "engine/text/syllable_table.h"
#include "install/builders/chn_voice/voice_check.h"
#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"
#include "platform/base/byte_io.h"

namespace chnvoice {

namespace {

constexpr double kPeakTarget = 0.708 * 32767;  // -3 dBFS
constexpr double kMeasuringGain = 0.05;        // low enough that nothing clips while measuring
// No postfilter: the formant renderer's spectra are not smoothed as a
// trained model's are, and sharpening their formants further thins the voice
// and, at a man's pitch, drowns the pitch (the men's voices lost most of
// their voiced frames in a pitch tracker with it).
constexpr double kPostfilterBeta = 0.0;

// Every setting is fixed except the gain; the build writes these parameters twice, once with
// kMeasuringGain and once with the measured gain.
SynthesisParameters Parameters(double gain) {
  SynthesisParameters p;
  p.rate = kRate;
  p.framePeriod = kFramePeriod;
  p.alpha = kAlpha;
  p.f0Scale = 1.0;
  p.f0Offset = 0.0;
  p.postfilterBeta = kPostfilterBeta;
  p.voicingThreshold = 0.5;
  p.gain = gain;
  return p;
}

// The file is truncated first, and success is the stream's state after the flush, so a failed open
// or write answers false.
bool WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file.flush());
}

// Answers false so that callers can write "return Fail(...)"; a null `error` just drops the
// message.
bool Fail(std::string* error, const std::string& message) {
  if (error) *error = message;
  return false;
}

// Replaces `out` by the complete folder `fresh`; the old one goes only after
// the new one is in place.
bool PutInPlace(const std::filesystem::path& fresh, const std::filesystem::path& out, std::string* error) {
  std::error_code ec;
  // The old folder is kept as a hidden sibling of `out`, so both renames stay within one folder.
  const std::filesystem::path old = out.parent_path() / ("." + out.filename().string() + ".old");
  // Removal errors are ignored here and at the end; only the two renames can fail the swap.
  std::filesystem::remove_all(old, ec);
  if (std::filesystem::exists(out)) {
    std::filesystem::rename(out, old, ec);
    if (ec) return Fail(error, "cannot move the old " + out.string() + " aside: " + ec.message());
  }
  std::filesystem::rename(fresh, out, ec);
  if (ec) return Fail(error, "cannot put " + out.string() + " in place: " + ec.message());
  std::filesystem::remove_all(old, ec);
  return true;
}

}  // namespace

bool CheckSyllableFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return Fail(error, "cannot read " + path.string());
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (bytes.size() < 2) return Fail(error, path.string() + " is too short");
  // The first two bytes hold the record count, little-endian; the records follow it back to back.
  const std::size_t count = kv::loadLe16(bytes.data());
  if (count != kSyllableCount || bytes.size() < 2 + count * kSyllableRecordSize) {
    return Fail(error, path.string() + " does not hold the 420 syllables");
  }
  for (int k = 1; k <= kSyllableCount; ++k) {
    const char* record = bytes.data() + 2 + static_cast<std::size_t>(k - 1) * kSyllableRecordSize;
    // A record holds a NUL-padded spelling; strnlen keeps a record that fills all
    // kSyllableRecordSize bytes without a terminator from reading past it.
    const std::string spelling(record, strnlen(record, kSyllableRecordSize));
    // Syllable k is the k-th record, counting from 1.
    if (spelling != big5::Encode(ZhuyinSpelling(k))) {
      return Fail(error, path.string() + ": syllable " + std::to_string(k) + " is not the engine's spelling");
    }
  }
  return true;
}

bool BuildChnVoice(const ChnVoiceOptions& options, ChnVoiceFigures& figures, std::string* error) {
  figures = ChnVoiceFigures{};
  auto say = [&](const std::string& text) {
    if (options.progress) options.progress(text);
  };
  if (!CheckSyllableFile(options.syllableFile, error)) return false;
  SyllablePhoneTable table{};
  if (!MakeSyllablePhoneTable(table)) return Fail(error, "the syllables do not split into phones");

  // An empty list means every syllable from 1 to kSyllableCount.
  std::vector<int> syllables = options.syllables;
  if (syllables.empty()) {
    for (int k = 1; k <= kSyllableCount; ++k) syllables.push_back(k);
  }
  std::vector<RecordingRequest> requests;
  for (int k : syllables) {
    // A single syllable out of range fails the whole build before anything is rendered.
    if (k < 1 || k > kSyllableCount) return Fail(error, "no syllable " + std::to_string(k));
    for (int tone = 1; tone <= 4; ++tone) requests.push_back({k, tone});
  }

  // An output with no folder part is built in the current folder, so `fresh` and `work` are always
  // siblings of `out`.
  const std::filesystem::path parent = options.out.parent_path().empty() ? "." : options.out.parent_path();
  const std::string freshName = "." + options.out.filename().string() + ".new";
  const std::filesystem::path fresh = parent / freshName;
  const std::filesystem::path work = parent / ("." + options.out.filename().string() + ".work");
  std::error_code ec;
  // Leftovers of an earlier interrupted build are cleared; errors are ignored.
  std::filesystem::remove_all(fresh, ec);
  std::filesystem::remove_all(work, ec);

  say("rendering " + std::to_string(requests.size()) + " recordings (" + std::to_string(syllables.size()) +
      " syllables in 4 tones) with " + std::to_string(options.jobs) + " jobs");
  // Progress is reported about every tenth of the recordings and at the last one. With 420
  // syllables there are 1680 requests, and a report comes every 168 recordings.
  const std::size_t step = std::max<std::size_t>(1, requests.size() / 10);
  auto rendered = [&](std::size_t done, std::size_t total) {
    if (done % step == 0 || done == total) {
      say("rendered and analysed " + std::to_string(done) + " of " + std::to_string(total) + " recordings");
    }
  };
  std::vector<Recording> recordings;
  const bool recorded = MakeRecordings(options.tools, work, requests, options.jobs, recordings, rendered);
  // The work folder goes whether or not the rendering succeeded.
  std::filesystem::remove_all(work, ec);
  if (!recorded) return Fail(error, "the recordings failed");
  figures.recordings = recordings.size();

  std::vector<SegmentedRecording> data;
  for (const Recording& r : recordings) {
    SyllablePhoneList list;
    SplitSyllable(ZhuyinSpelling(r.syllable), list);
    SegmentedRecording s;
    // s.recording points into `recordings`, which is not changed after this, so the pointers stay
    // valid while the models are built.
    s.recording = &r;
    if (!SegmentRecording(r, list.phones, s.phones)) {
      // A recording whose phones cannot be placed is counted and left out; the build fails only
      // when none is usable.
      ++figures.unusable;
      continue;
    }
    data.push_back(std::move(s));
  }
  if (data.empty()) return Fail(error, "no recording held usable speech");
  say("placed the phones of " + std::to_string(data.size()) + " recordings (" + std::to_string(figures.unusable) +
      " unusable)");

  TreeSet trees;
  ModelSet model;
  BuildSpectrumModel(data, trees[kMcepTree], model);
  int mcepPdfs = 0;
  for (int n : model.mcepPdfCount) mcepPdfs += n;
  say("modelled the spectra of the phones: " + std::to_string(mcepPdfs) + " pdfs over " + std::to_string(kStates) +
      " states");
  // The duration model answers the frames that the pitch model is built from, so the two must run
  // in this order.
  const SyllableFrames frames = BuildDurationModel(data, trees[kDurationTree], model);
  BuildPitchModel(frames, trees[kLogF0Tree], model);
  say("modelled the durations (" + std::to_string(model.durationPdfCount) + " pdfs) and the tones (" +
      std::to_string(model.logF0PdfCount.empty() ? 0 : model.logF0PdfCount[0]) + " log F0 pdfs a state)");
  std::string failure;
  if (!EveryLabelReachesLeaf(trees, table, &failure)) return Fail(error, "the label " + failure + " leaves a tree");
  say("every label the engine makes reaches a leaf of the trees");

  // mp.bin is written with the measuring gain first, so the new voice can already speak while it
  // is measured.
  if (!WriteModelFolder(fresh, trees, model) || !WriteBytes(fresh / "S2P.dat", SyllablePhoneBytes(table)) ||
      !WriteModelParameters(fresh / "mp.bin", Parameters(kMeasuringGain), nullptr)) {
    return Fail(error, "cannot write " + fresh.string());
  }
  say("wrote the trees, the pdfs and S2P.dat; measuring the level of " + std::to_string(syllables.size()) +
      " syllables");
  // The gain that puts the loudest syllable at -3 dBFS: every syllable once,
  // the tones taken in turn (the spectra, which set the level, do not depend
  // on the tone).
  std::vector<SpokenSyllable> probe;
  for (std::size_t k = 0; k < syllables.size(); ++k) {
    // Tones cycle 1, 2, 3, 4 over the syllable list, so that each syllable is rendered once.
    probe.push_back({syllables[k], 1 + static_cast<int>(k % 4)});
  }
  const double loudest = LoudestSample(parent, freshName, table, probe);
  if (loudest <= 0) return Fail(error, "the new voice does not speak");
  figures.loudestBeforeGain = loudest / kMeasuringGain;
  // The measured peak scales with the gain. At gain 0.05 a peak of 1000 gives loudestBeforeGain
  // 20000 and a gain of 0.05 × 23199 / 1000 ≈ 1.16, which brings the peak to about 23199.
  figures.gain = kMeasuringGain * kPeakTarget / loudest;
  if (!WriteModelParameters(fresh / "mp.bin", Parameters(figures.gain), nullptr)) {
    return Fail(error, "cannot write " + (fresh / "mp.bin").string());
  }

  figures.durationPdfs = model.durationPdfCount;
  figures.logF0Pdfs = model.logF0PdfCount.empty() ? 0 : model.logF0PdfCount[0];
  for (int n : model.mcepPdfCount) figures.mcepPdfs += n;
  // The sizes are read from the fresh folder before it is moved; a size that cannot be read leaves
  // its error in `ec`, which is not checked.
  for (const char* name : {"tdi.bin", "tpi.bin", "tsi.bin", "dp.bin", "sp.bin", "pp.bin", "mp.bin", "S2P.dat"}) {
    figures.files.emplace_back(name, std::filesystem::file_size(fresh / name, ec));
  }
  // Reached only after every file is written, so a failed build never touches the existing `out`.
  return PutInPlace(fresh, options.out, error);
}

}  // namespace chnvoice
