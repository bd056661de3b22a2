/*
 * Turns the chosen states of one chunk into samples. State durations are expanded into a per-frame
 * voicing list, the mel-cepstrum stream is filled for every frame, and the log-F0 stream for
 * voiced frames only. Both streams are generated, then each frame goes through the vocoder. Two
 * counters must stay in step: t over all frames and v over voiced frames. FillLogF0 and the
 * synthesis loop advance v in the same frame order. The streams object is reset to the chunk's
 * sizes on each call, so it can be reused across chunks.
 */
#include "engine/synth/waveform_generation.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/base/byte_io.h"

namespace {

// Walks labels in order and, within each, its states, writing one frame per unit of duration with
// the state's means and inverse variances; t ends at the chunk's frame count.
void FillMcep(const ChunkModel& chunk, const ModelSet& model, ParameterStream& stream) {
  const int V = model.mcepVectorSize;
  int t = 0;
  for (std::size_t l = 0; l < chunk.labels.size(); ++l) {
    const LabelModel& label = chunk.labels[l];
    const StateModel* states = chunk.StatesOf(l);
    for (int s = 0; s < chunk.stateCount; ++s) {
      for (int f = 0; f < states[s].duration; ++f, ++t) {
        double* mean = stream.Mean(t);
        double* ivar = stream.InverseVariances(t);
        for (int k = 0; k < V; ++k) {
          mean[k] = states[s].mcepMeans[k];
          ivar[k] = InverseVariance(states[s].mcepVariances[k]);
        }
        // The label's volume offset shifts only coefficient 0.
        mean[0] += label.logVolume;
      }
    }
  }
}

// Writes only voiced frames, at their voiced index v, so the stream holds exactly as many frames
// as `voiced` has ones.
void FillLogF0(const ChunkModel& chunk, const ModelSet& model, const std::vector<char>& voiced,
               ParameterStream& stream) {
  const int L = model.logF0StreamCount;
  const int T = static_cast<int>(voiced.size());
  int t = 0;
  int v = 0;
  for (std::size_t l = 0; l < chunk.labels.size(); ++l) {
    const LabelModel& label = chunk.labels[l];
    const StateModel* states = chunk.StatesOf(l);
    for (int s = 0; s < chunk.stateCount; ++s) {
      for (int f = 0; f < states[s].duration; ++f, ++t) {
        if (!voiced[t]) continue;
        // Dynamic features only where their whole window lies on voiced
        // frames: across a voicing boundary they mean nothing.
        const bool neighbours = t - kWindowExtent >= 0 && t + kWindowExtent < T && voiced[t - 1] && voiced[t + 1];
        double* mean = stream.Mean(v);
        double* ivar = stream.InverseVariances(v);
        for (int j = 0; j < L; ++j) {
          // The label's pitch offset shifts only the static log-F0 term.
          mean[j] = states[s].logF0[j].mean + (j == 0 ? label.logPitch : 0.0);
          // A zero inverse variance leaves a dynamic term out of generation, while the static term
          // is always weighted.
          ivar[j] = j == 0 || neighbours ? InverseVariance(states[s].logF0[j].variance) : 0.0;
        }
        ++v;
      }
    }
  }
}

// Appends the F0 values as little-endian floats in one write; if the file cannot be opened, the
// dump is skipped without error.
void AppendF0Dump(const std::filesystem::path& path, const std::vector<float>& f0) {
  std::ofstream file(path, std::ios::binary | std::ios::app);
  if (!file) return;
  std::string bytes;
  bytes.reserve(f0.size() * 4);
  kv::ByteWriter out(bytes);
  for (float value : f0) out.leFloat(value);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

void GenerateWaveform(const ChunkModel& chunk, const ModelSet& model, WaveformStreams& streams,
                      const SynthesisParameters& parameters, MlsaVocoder& vocoder,
                      const std::filesystem::path& f0DumpPath, std::vector<SHORT>& samples) {
  std::vector<char>& voiced = streams.frameVoiced;
  voiced.clear();
  // Each state adds `duration` copies of its flag: durations 2 and 1 with voicing 0 and 1 give 0 0
  // 1.
  for (const StateModel& state : chunk.states) voiced.insert(voiced.end(), state.duration, state.voiced ? 1 : 0);
  const int T = static_cast<int>(voiced.size());
  int voicedFrames = 0;
  for (char v : voiced) voicedFrames += v;

  streams.mcep.Reset(T, model.mcepVectorSize, streams.mcepWindows);
  FillMcep(chunk, model, streams.mcep);
  // Sized by voiced frames, so it is indexed by voiced order, not by chunk frame.
  streams.logF0.Reset(voicedFrames, model.logF0StreamCount, streams.logF0Windows);
  FillLogF0(chunk, model, voiced, streams.logF0);
  streams.mcep.Generate();
  // Skipped when no frame is voiced, leaving the empty stream ungenerated.
  if (voicedFrames > 0) streams.logF0.Generate();

  const int period = vocoder.FramePeriod();
  // Zeroed to T x period samples; each frame writes only its own slice.
  samples.assign(static_cast<std::size_t>(T) * period, 0);
  const bool dumping = !f0DumpPath.empty();
  streams.f0.clear();
  const int m = streams.mcep.Order() - 1;
  int v = 0;
  for (int t = 0; t < T; ++t) {
    double f0 = 0.0;
    // For example, a generated log F0 of 5 gives exp(5), about 148.4, times f0Scale plus f0Offset;
    // unvoiced frames pass 0.
    if (voiced[t]) f0 = std::exp(streams.logF0.Static(v++)[0]) * parameters.f0Scale + parameters.f0Offset;
    vocoder.SynthesizeFrame(f0, streams.mcep.Static(t), m, parameters.alpha, parameters.postfilterBeta,
                            parameters.gain, samples.data() + static_cast<std::size_t>(t) * period);
    // F0 values are collected only when a dump path is set, and are written once after the last
    // frame.
    if (dumping) streams.f0.push_back(static_cast<float>(f0));
  }
  if (dumping) AppendF0Dump(f0DumpPath, streams.f0);
}
