/*
 * Turns a parsed HTS voice into the engine's English model. ConvertHtsVoice rewrites the three
 * tree kinds, copies the duration and log-F0 pdfs unchanged, and refits every mel-cepstrum pdf
 * through a SpectralMap to the target's order, all-pass constant and rate, recording how far the
 * refit lands from the source. WriteEngwFolder runs that conversion and then writes the model
 * files and mp.bin, whose parameters EngwParameters derives from the source frame period.
 * ConvertHtsVoice resets `figures` and `model` first, so they describe only the latest call.
 */
#include "install/builders/engw_voice/engw_converter.h"

#include <cmath>

#include "engine/synth/model_writer.h"
#include "install/builders/engw_voice/spectral_refit.h"

namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

SynthesisParameters EngwParameters(const EngwTarget& target, double framePeriodSeconds) {
  SynthesisParameters p;
  p.rate = target.rate;
  // The frame period in target samples, e.g. 0.005 s at 16000 Hz rounds to 80.
  p.framePeriod = static_cast<int>(std::lround(framePeriodSeconds * target.rate));
  p.durationRho = 0;
  p.alpha = target.alpha;
  p.f0Scale = 1;
  p.f0Offset = 0;
  // The engine has no global-variance generation; the postfilter gives back
  // the formant sharpness that averaging takes away.
  p.postfilterBeta = 0.4;
  p.voicingThreshold = 0.5;
  p.length = 0;
  p.gain = 1;
  return p;
}

bool ConvertHtsVoice(const HtsVoice& source, const EngwTarget& target, TreeSet& trees, ModelSet& model,
                     EngwFigures& figures, std::string* error) {
  figures = EngwFigures{};
  // Durations count frames; they carry over when a frame lasts as long.
  const long long scaled = static_cast<long long>(source.framePeriod) * target.rate;
  if (scaled % source.rate != 0) return fail(error, "the source frame is no whole number of target samples");
  // Refitting narrows the band; it cannot add spectrum above the source's Nyquist frequency.
  if (source.rate < target.rate) return fail(error, "the source band is narrower than the target's");

  for (int kind = 0; kind < 3; ++kind) {
    std::string why;
    if (!RewriteTreeFile(source.trees[kind], trees[kind], figures.trees[kind], &why))
      return fail(error, "trees: " + why);
  }

  const ModelSet& in = source.model;
  const int W = source.windowCount;
  const int from = source.mcepStatic;
  const int to = target.order + 1;
  // mcepStatic is order + 1, so from - 1 is the source order; the map is fitted over the target's
  // band up to half its rate on target.gridPoints points.
  const SpectralMap map({from - 1, source.alpha, static_cast<double>(source.rate)},
                        {target.order, target.alpha, static_cast<double>(target.rate)}, target.rate / 2.0,
                        target.gridPoints);
  // A unit-power excitation spreads over half the band at the lower rate, so
  // the same filter would sound louder by the ratio of the rates.
  const double gainShift = 0.5 * std::log(static_cast<double>(target.rate) / source.rate);

  model = ModelSet{};
  model.stateCount = in.stateCount;
  model.durationPdfCount = in.durationPdfCount;
  model.durationPdfs = in.durationPdfs;
  // Each record holds `to` coefficients per window, e.g. 25 × 3 = 75 means, followed by as many
  // variances.
  model.mcepVectorSize = to * W;
  model.mcepPdfCount = in.mcepPdfCount;
  model.logF0StreamCount = in.logF0StreamCount;
  model.logF0PdfCount = in.logF0PdfCount;
  model.logF0Offset = in.logF0Offset;
  model.logF0Pdfs = in.logF0Pdfs;

  std::size_t offset = 0;
  // One record: W blocks of `to` means, then W blocks of `to` variances, the layout the loop below
  // fills and appends.
  std::vector<double> refit(static_cast<std::size_t>(2 * to * W));
  double distanceSum = 0;
  for (int s = 0; s < in.stateCount; ++s) {
    // Each state's offset is where its first record starts in mcepPdfs; pdfs are numbered from 1
    // within a state.
    model.mcepOffset.push_back(offset);
    for (int pdf = 1; pdf <= in.mcepPdfCount[static_cast<std::size_t>(s)]; ++pdf) {
      const double* means = in.McepMeans(s, pdf);
      const double* variances = in.McepVariances(s, pdf);
      for (int w = 0; w < W; ++w) {
        map.MapMeans(means + w * from, refit.data() + w * to);
        map.MapVariances(variances + w * from, refit.data() + to * W + w * to);
      }
      // The distance compares the static means before the gain shift, so the shift does not count
      // in the figures.
      const double d = map.DistanceDb(means, refit.data());
      distanceSum += d;
      figures.maxDistanceDb = std::max(figures.maxDistanceDb, d);
      ++figures.mcepPdfs;
      refit[0] += gainShift;
      model.mcepPdfs.insert(model.mcepPdfs.end(), refit.begin(), refit.end());
      offset += refit.size();
    }
  }
  // With no mel-cepstrum pdfs the mean stays 0 instead of dividing by zero.
  if (figures.mcepPdfs) figures.meanDistanceDb = distanceSum / static_cast<double>(figures.mcepPdfs);
  return true;
}

bool WriteEngwFolder(const HtsVoice& source, const EngwTarget& target, const std::filesystem::path& folder,
                     EngwFigures& figures, std::string* error) {
  TreeSet trees;
  ModelSet model;
  if (!ConvertHtsVoice(source, target, trees, model, figures, error)) return false;
  // The source frame period in seconds, samples over rate.
  const SynthesisParameters parameters = EngwParameters(target, static_cast<double>(source.framePeriod) / source.rate);
  // Either writer failing gives the same message naming the folder.
  if (!WriteModelFolder(folder, trees, model) || !WriteModelParameters(folder / "mp.bin", parameters, nullptr))
    return fail(error, "cannot write the model folder " + folder.string());
  return true;
}
