/*
 * Loads one voice and generates chunks of speech from it. LoadModelParameters must succeed first.
 * LoadVoiceModels then clears the engine, reads and cross-checks the six tree and pdf files, and
 * prepares the vocoder. GenerateSpeech selects each label's pdfs into the reused chunk_, chooses
 * durations, smooths voicing and generates samples with the vocoder, whose state carries on
 * between chunks.
 */
#include "engine/synth/hsmm_engine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <string>

#include "engine/data/data_file.h"
#include "engine/synth/hsmm_error.h"
#include "engine/synth/voicing.h"
#include "platform/win32/paths.h"

namespace {

// A voice's tree and pdf files are a few megabytes at most.
constexpr std::size_t kMaxModelFileBytes = std::size_t{256} << 20;

// ReadDataFile signals failure with a true result, so its result is inverted here; the file name
// is matched ignoring case before reading.
bool ReadModelFile(const std::filesystem::path& folder, const char* name, std::string& bytes) {
  const std::filesystem::path path = kv::win32::resolveIgnoringCase(folder / name);
  return !ReadDataFile(path, kMaxModelFileBytes, bytes);
}

// Every leaf of `tree` names a pdf among the `count` of its state.
bool LeavesWithin(const DecisionTree& tree, int count) {
  // A tree without nodes is a single leaf. Otherwise a negative child is a leaf naming pdf -child,
  // so with count 3 a child of -3 passes and -4 fails.
  if (tree.nodes.empty()) return tree.leafPdf >= 1 && tree.leafPdf <= count;
  for (const TreeNode& node : tree.nodes) {
    for (int child : {node.no, node.yes}) {
      if (child < 0 && -child > count) return false;
    }
  }
  return true;
}

}  // namespace

CHsmmEngine::CHsmmEngine(BYTE mcepWindows, BYTE logF0Windows)
    : mcepWindows_(mcepWindows), logF0Windows_(logF0Windows) {}

// The flag is set only on success. A failed read leaves it as it was, and LoadFolder refuses every
// voice until it is set.
bool CHsmmEngine::LoadModelParameters(const std::filesystem::path& path) {
  if (!LoadModelParameterFile(path, working_, second_)) return false;
  parametersRead_ = true;
  return true;
}

void CHsmmEngine::Unload() {
  loaded_ = 0;
  model_ = ModelSet{};
  trees_ = TreeSet{};
}

bool CHsmmEngine::LoadVoiceModels(const std::filesystem::path& folder, std::string_view modelName, BYTE voiceVariant) {
  // Unloading first means a failed load never leaves the previous voice in use.
  Unload();
  bool ok = false;
  try {
    ok = LoadFolder(kv::win32::resolveIgnoringCase(folder / std::string(modelName)));
  } catch (const std::bad_alloc&) {
    HsmmError(1, "HsmmCalloc: Cannot allocate memory.\n");
  }
  // The second Unload drops any trees or pdfs parsed before the failure, allocation failures
  // included.
  if (!ok) {
    Unload();
    return false;
  }
  voiceVariant_ = voiceVariant;
  loaded_ = 1;
  return true;
}

bool CHsmmEngine::LoadFolder(const std::filesystem::path& dir) {
  std::string tdi, tpi, tsi, dp, pp, sp;
  // All six files are read before any option check, so a missing file fails first.
  if (!ReadModelFile(dir, "tdi.bin", tdi) || !ReadModelFile(dir, "tpi.bin", tpi) ||
      !ReadModelFile(dir, "tsi.bin", tsi) || !ReadModelFile(dir, "dp.bin", dp) || !ReadModelFile(dir, "pp.bin", pp) ||
      !ReadModelFile(dir, "sp.bin", sp)) {
    return false;
  }
  if (!parametersRead_) {
    HsmmError(1, "hsmm_engine: the model parameters (mp.bin) are not loaded.\n");
    return false;
  }
  if (working_.stateAlignment && working_.phoneAlignment) {
    HsmmError(1, "hsmm_engine: options '-vs' and '-vp' are exclusive.\n");
    return false;
  }
  // A fixed length makes ChooseDurations compute rho itself, so a rho given as well is refused.
  if (working_.length > 0 && working_.durationRho != 0) {
    HsmmError(1, "hsmm_engine: options '-r' and '-l' are exclusive.\n");
    return false;
  }
  // The parsers say what is wrong; the file it is in is said here.
  const struct {
    const char* name;
    const std::string& text;
    TreeKind kind;
  } treeFiles[] = {{"tdi.bin", tdi, kDurationTree}, {"tpi.bin", tpi, kLogF0Tree}, {"tsi.bin", tsi, kMcepTree}};
  // The references in treeFiles stay valid through the loop because the strings are locals of this
  // call; each kind's trees go to trees_ at that kind's index.
  for (const auto& file : treeFiles) {
    if (!LoadTreesFile(file.text, file.kind, trees_[file.kind])) {
      HsmmError(1, "%s is refused.", kv::win32::resolveIgnoringCase(dir / file.name).string().c_str());
      return false;
    }
  }
  if (!LoadModelFiles(dp, sp, pp, model_)) {
    HsmmError(1, "the pdf files dp.bin, sp.bin, pp.bin in %s are refused.", dir.string().c_str());
    return false;
  }
  if (logF0Windows_ < 1 || logF0Windows_ > kMaxWindows || logF0Windows_ != model_.logF0StreamCount) {
    HsmmError(1, "hsmm_engine: #window for log f0 is not matched to acoustic model.\n");
    return false;
  }
  // The mel-cepstrum vector must split evenly into the windows: V 75 with 3 windows gives 25
  // values per window, while V 76 is refused.
  if (mcepWindows_ < 1 || mcepWindows_ > kMaxWindows || model_.mcepVectorSize % mcepWindows_ != 0) {
    HsmmError(1, "hsmm_engine: #window for mcep is not matched to acoustic model.\n");
    return false;
  }
  if (!CheckLoadedModel()) return false;

  streams_.mcepWindows = mcepWindows_;
  streams_.logF0Windows = logF0Windows_;
  vocoder_.Prepare(model_.mcepVectorSize - 1, working_.rate, working_.framePeriod);
  return true;
}

// The searches trust what is checked here: one log-F0 and one mel-cepstrum
// tree per state, and every leaf a pdf that exists.
bool CHsmmEngine::CheckLoadedModel() const {
  // Only the first duration tree is checked, the one SelectLabelPdfs walks. State s uses log-F0
  // and mel-cepstrum tree s, so each list needs at least S trees.
  const int S = model_.stateCount;
  for (TreeKind kind : {kLogF0Tree, kMcepTree}) {
    if (static_cast<int>(trees_[kind].trees.size()) < S) {
      HsmmError(1, "LoadVoiceModels: the %s trees are fewer than the %d states.\n",
                kind == kLogF0Tree ? "log f0" : "mel-cepstrum", S);
      return false;
    }
  }
  if (!LeavesWithin(trees_[kDurationTree].trees.front(), model_.durationPdfCount)) {
    HsmmError(1, "LoadVoiceModels: a duration leaf names a pdf beyond the %d pdfs.\n", model_.durationPdfCount);
    return false;
  }
  for (int s = 0; s < S; ++s) {
    if (!LeavesWithin(trees_[kLogF0Tree].trees[s], model_.logF0PdfCount[s]) ||
        !LeavesWithin(trees_[kMcepTree].trees[s], model_.mcepPdfCount[s])) {
      HsmmError(1, "LoadVoiceModels: a leaf of the state %d trees names a pdf beyond the state's pdfs.\n", s + 2);
      return false;
    }
  }
  return true;
}

// Durations for the chunk (steps that depend on the length mode).
bool CHsmmEngine::ChooseDurations() {
  // remainder is shared by all labels, so rounding carries across label boundaries as well as
  // across states.
  const int S = model_.stateCount;
  double remainder = 0.0;
  if (working_.length <= 0) {
    for (std::size_t l = 0; l < chunk_.labels.size(); ++l) {
      LabelModel& label = chunk_.labels[l];
      ChooseStateDurations(label, chunk_.StatesOf(l), model_, working_.durationRho, remainder, label.speed);
    }
    return true;
  }

  const double available = working_.length * working_.rate / working_.framePeriod;
  // Every state lasts at least one frame. With length 1, rate 16000 and frame period 80, 200
  // frames are available, so 10 labels of 5 states fit.
  if (static_cast<double>(chunk_.labels.size()) * S > available) {
    HsmmError(1, "hsmm_engine: specified utterance length is too short.\n");
    return false;
  }
  double sumMeans = 0.0;
  double sumDeviations = 0.0;
  for (const LabelModel& label : chunk_.labels) {
    const double* means = model_.DurationMeans(label.durationPdf);
    const double* variances = model_.DurationVariances(label.durationPdf);
    for (int s = 0; s < S; ++s) {
      sumMeans += means[s];
      sumDeviations += std::sqrt(variances[s]);
    }
  }
  // Whole seconds, bounded so that no length converts out of range.
  const std::int64_t seconds = static_cast<std::int64_t>(std::min(working_.length, 1.0e9));
  // The length is truncated to whole seconds: 2.7 gives 2, so the target is 2 * 16000 / 80 = 400
  // frames.
  const std::int64_t target = seconds * working_.rate / working_.framePeriod;
  // Without any spread the means are all there is to go on.
  working_.durationRho = sumDeviations > 0.0 ? (static_cast<double>(target) - sumMeans) / sumDeviations : 0.0;
  for (std::size_t l = 0; l < chunk_.labels.size(); ++l) {
    ChooseStateDurations(chunk_.labels[l], chunk_.StatesOf(l), model_, working_.durationRho, remainder);
  }
  return true;
}

bool CHsmmEngine::GenerateSpeech(std::span<const LabelRecord> labels, const std::filesystem::path& f0DumpPath,
                                 GeneratedSpeech& out) {
  // out is emptied first so every failure returns with nothing in it.
  out.samples.clear();
  out.labelFrames.clear();
  out.frames = 0;
  if (!loaded_) {
    HsmmError(1, "hsmm_engine: no voice model is loaded.\n");
    return false;
  }
  try {
    if (!SelectLabelPdfs(labels, model_, trees_, working_.voicingThreshold, chunk_)) return false;
    if (!ChooseDurations()) return false;
    SmoothVoicing(chunk_);

    std::int64_t frames = 0;
    for (const LabelModel& label : chunk_.labels) {
      out.labelFrames.push_back(label.totalDuration);
      frames += label.totalDuration;
    }
    // Byte lengths of the chunk are 32-bit: refuse what they cannot count.
    if (frames > INT_MAX / 2 / working_.framePeriod) {
      HsmmError(1, "hsmm_engine: a chunk of %lld frames is too long.\n", static_cast<long long>(frames));
      out.labelFrames.clear();
      return false;
    }
    out.frames = frames;
    GenerateWaveform(chunk_, model_, streams_, working_, vocoder_, f0DumpPath, out.samples);
    // The label models point into the caller's records; none may outlive them.
    chunk_.labels.clear();
    chunk_.states.clear();
  } catch (const std::bad_alloc&) {
    HsmmError(1, "HsmmCalloc: Cannot allocate memory.\n");
    out.samples.clear();
    out.labelFrames.clear();
    out.frames = 0;
    return false;
  }
  return true;
}
