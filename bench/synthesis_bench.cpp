// Speed of label-to-samples synthesis on one core: tree search, state
// durations, parameter generation and the MLSA vocoder, for a voice of the
// usual shape (5 states, mel-cepstrum order 24 with deltas, 16 kHz, 5 ms
// frames, postfilter on) built with the model writers. "x_realtime" is
// seconds of speech made per second of work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth/hsmm_engine.h"
#include "engine/synth/mlsa_vocoder.h"
#include "engine/testing/small_model.h"

namespace {

namespace fs = std::filesystem;

// The voice folder, written once and removed at exit.
class BenchVoice {
 public:
  BenchVoice() {
    std::string pattern = (fs::temp_directory_path() / "kv-synthesis-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    ok_ = synthtest::WriteSmallVoice(folder_, "ENGW", synthtest::MakeSmallModel());
  }
  ~BenchVoice() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  bool Load(CHsmmEngine& engine) const {
    return ok_ && engine.LoadModelParameters(folder_ / "ENGW" / "mp.bin") && engine.LoadVoiceModels(folder_, "ENGW", 0);
  }

 private:
  fs::path folder_;
  bool ok_ = false;
};

const BenchVoice& Voice() {
  static BenchVoice voice;
  return voice;
}

void BM_LabelsToSamples(benchmark::State& state) {
  CHsmmEngine engine(3, 3);
  if (!Voice().Load(engine)) {
    state.SkipWithError("cannot build the benchmark voice");
    return;
  }
  const std::vector<LabelRecord> labels = synthtest::MakeLabels(static_cast<int>(state.range(0)));
  GeneratedSpeech speech;
  // Steady state: the engine's work arrays have grown to the chunk once.
  if (!engine.GenerateSpeech(labels, {}, speech)) {
    state.SkipWithError("generation failed");
    return;
  }
  double seconds = 0.0;
  for (auto _ : state) {
    if (!engine.GenerateSpeech(labels, {}, speech)) {
      state.SkipWithError("generation failed");
      return;
    }
    benchmark::DoNotOptimize(speech.samples.data());
    seconds += static_cast<double>(speech.samples.size()) / engine.GetSamplingRate();
  }
  state.counters["audio_s"] = static_cast<double>(speech.samples.size()) / engine.GetSamplingRate();
  state.counters["x_realtime"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LabelsToSamples)->Arg(300)->Unit(benchmark::kMillisecond);

// The vocoder alone, frame after frame, on a voiced and an unvoiced frame in
// turn.
void BM_VocoderFrames(benchmark::State& state) {
  const int order = 24;
  MlsaVocoder vocoder;
  vocoder.Prepare(order, 16000, 80);
  std::vector<double> mc(order + 1);
  for (int k = 0; k <= order; ++k) mc[k] = k == 0 ? 5.0 : 0.6 * std::pow(-0.55, k);
  std::vector<SHORT> out(80);
  std::int64_t frames = 0;
  for (auto _ : state) {
    vocoder.SynthesizeFrame(frames % 2 ? 0.0 : 150.0, mc.data(), order, 0.42, 0.4, 1.0, out.data());
    benchmark::DoNotOptimize(out.data());
    ++frames;
  }
  state.counters["x_realtime"] = benchmark::Counter(frames * 80.0 / 16000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VocoderFrames);

}  // namespace

BENCHMARK_MAIN();
