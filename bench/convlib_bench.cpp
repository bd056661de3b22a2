// Speed of the conversion library's text conversions on a 10 MB UTF-16 text
// (5.2 million units of mixed simplified Chinese, ASCII and punctuation in
// lines of about 60 characters), each next to ICU doing the same job on the
// same text in the same run; bytes_per_second counts the UTF-16 input.
//   UniBig5/workers:N  KVUniBig5's engine (synchronous, N workers, our
//                      Unicode-to-Big5 component per line, registered in a
//                      machine root of the benchmark's own);
//   ComponentWhole     the component on the whole text at once;
//   IcuBig5RoundTrip   ICU's windows-950-2000 converter to Big5 bytes and
//                      back (what the component's repertoire amounts to);
//   Big5Encode         WideCharToMultiByte(950) to Big5 bytes, next to
//   IcuBig5Encode      ICU's converter to Big5 bytes;
//   ToSimplified       KVBig5GB's traditional -> simplified mapping, next to
//   IcuHantHans        ICU's Hant-Hans transliterator.
#include <benchmark/benchmark.h>
#include <unicode/translit.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "convlib/big5gb/big5_gb_converter.h"
#include "convlib/unibig5/uni_big5_converter.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/win32/chinese_mapping.h"
#include "platform/win32/codepage.h"

namespace {

namespace fs = std::filesystem;

// 5 × 1024 × 1024 = 5,242,880 UTF-16 units, which at two bytes each is 10,485,760 bytes.
constexpr size_t kTextUnits = 5u * 1024 * 1024;  // 10 MB of UTF-16

// A machine root of the benchmark's own with the component registered; made
// before anything reads KV_WINROOT, removed at exit.
class BenchRoot {
 public:
  // When mkdtemp fails the constructor returns with folder_ empty and registered_ false, so
  // nothing is removed and both component benchmarks skip.
  BenchRoot() {
    std::string pattern = (fs::temp_directory_path() / "kv-convlib-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    folder_ = pattern;
    // Set with overwrite before kvregsvr runs, so the child process inherits it and registers into
    // this folder.
    setenv("KV_WINROOT", folder_.c_str(), 1);
    // /proc/self/exe names the running executable, so kvregsvr and UniBig5Conv.so are looked up
    // beside the benchmark binary.
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    // Both paths are single-quoted for the shell and all output is discarded; registered_ is true
    // exactly when the exit status is 0.
    const std::string command =
        "'" + (bin / "kvregsvr").string() + "' '" + (bin / "UniBig5Conv.so").string() + "' >/dev/null 2>&1";
    registered_ = std::system(command.c_str()) == 0;
  }
  ~BenchRoot() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  bool registered() const { return registered_; }

 private:
  fs::path folder_;
  bool registered_ = false;
};

// A function-local static, built once on first call; main calls it first so the environment is set
// before any benchmark runs.
const BenchRoot& Root() {
  static BenchRoot root;
  return root;
}

const std::u16string& SimplifiedText() {
  // Built once on first use by an immediately invoked lambda; the fixed seed gives every run the
  // same text.
  static const std::u16string text = [] {
    const std::u16string_view han =
        u"这个发现后来的时候我们说话问题经济发展国际学习东西电脑时间关系为了进行历史开始应该还是没"
        u"有出现";
    const std::u16string_view ascii[] = {u" KV ", u" 2024 ", u" text ", u" ok "};
    const std::u16string_view marks = u"，。、；：！？";
    std::u16string out;
    out.reserve(kTextUnits + 64);
    unsigned seed = 12345;
    // A linear congruential step on a 32-bit unsigned state that wraps on overflow; the comma
    // expression stores the new state and returns bits 16 to 30, a value from 0 to 32767.
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    size_t column = 0;
    while (out.size() < kTextUnits) {
      // r is 0..19: values 0–14 (75 %) add one Han character, 15–16 (10 %) one ASCII fragment,
      // 17–19 (15 %) one punctuation mark.
      const unsigned r = next() % 20;
      if (r < 15) {
        out.push_back(han[next() % han.size()]);
      } else if (r < 17) {
        out.append(ascii[next() % 4]);
      } else {
        out.push_back(marks[next() % marks.size()]);
      }
      // column counts items, not units: the fragment u" 2024 " adds six units but one column, so
      // lines run longer than 60 units before the two-unit CR LF.
      if (++column >= 60) {
        out.append(u"\r\n");
        column = 0;
      }
    }
    // The loop can overshoot by a fragment plus CR LF, within the 64 extra reserved; resize cuts
    // back to exactly kTextUnits, possibly splitting the last fragment.
    out.resize(kTextUnits);
    return out;
  }();
  return text;
}

const std::u16string& TraditionalText() {
  static const std::u16string text = kv::win32::toTraditionalChinese(SimplifiedText());
  return text;
}

void setBytes(benchmark::State& state, const std::u16string& text) {
  // Counts UTF-16 input bytes: for 3 iterations, 3 × 5,242,880 × 2 = 31,457,280 bytes, which the
  // library divides by elapsed time.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size() * 2));
}

void BM_UniBig5(benchmark::State& state) {
  if (!Root().registered()) {
    state.SkipWithError("the component could not be registered");
    return;
  }
  // The engine lives in the block below so it is destroyed before CoUninitialize ends the
  // apartment.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    CUniBig5Converter engine;
    engine.SetWorkerCount(static_cast<LONG>(state.range(0)));
    if (!engine.Client().Connected()) {
      state.SkipWithError("the component is not connected");
    } else {
      const std::u16string& text = SimplifiedText();
      for (auto _ : state) {
        // Each iteration converts the whole text and waits for completion, so the timing covers
        // the full job.
        engine.Start(text, true);
        engine.WaitUntilDone();
        benchmark::DoNotOptimize(engine.GetResult());
      }
      setBytes(state, text);
    }
  }
  CoUninitialize();
}
// Runs once with 1 and once with 4 workers, reported as workers:1 and workers:4; UseRealTime
// measures wall-clock time, which includes work done on threads other than the benchmark's.
BENCHMARK(BM_UniBig5)->ArgName("workers")->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ComponentWhole(benchmark::State& state) {
  if (!Root().registered()) {
    state.SkipWithError("the component could not be registered");
    return;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  {
    kv::com::ComPtr<IUniBig5ConverterComponent> component;
    CoCreateInstance(CLSID_UniBig5ConverterComponent, nullptr, CLSCTX_INPROC_SERVER, IID_IUniBig5ConverterComponent,
                     component.putVoid());
    // The BSTR copy of the 10 MB text is made once outside the loop, so only put_Text and
    // get_Result are timed.
    const kv::com::Bstr text(SimplifiedText());
    for (auto _ : state) {
      component->put_Text(text.get());
      kv::com::Bstr out;
      component->get_Result(out.put());
      benchmark::DoNotOptimize(out.get());
    }
    setBytes(state, SimplifiedText());
  }
  CoUninitialize();
}
BENCHMARK(BM_ComponentWhole)->Unit(benchmark::kMillisecond);

using ConverterPtr = std::unique_ptr<UConverter, decltype(&ucnv_close)>;

void BM_IcuBig5RoundTrip(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open("windows-950-2000", &status), ucnv_close);
  const std::u16string& text = SimplifiedText();
  std::string bytes(text.size() * 2 + 16, '\0');
  std::u16string back(text.size() + 16, u'\0');
  for (auto _ : state) {
    // ICU calls return at once when status already holds a failure, so it is reset before each
    // call.
    status = U_ZERO_ERROR;
    // n is the number of bytes written; the decode reads only those back.
    const int32_t n = ucnv_fromUChars(conv.get(), bytes.data(), static_cast<int32_t>(bytes.size()), text.data(),
                                      static_cast<int32_t>(text.size()), &status);
    status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(
        ucnv_toUChars(conv.get(), back.data(), static_cast<int32_t>(back.size()), bytes.data(), n, &status));
  }
  setBytes(state, text);
}
BENCHMARK(BM_IcuBig5RoundTrip)->Unit(benchmark::kMillisecond);

void BM_Big5Encode(benchmark::State& state) {
  const std::u16string& text = SimplifiedText();
  std::string bytes(text.size() * 2 + 16, '\0');
  for (auto _ : state) {
    benchmark::DoNotOptimize(WideCharToMultiByte(CP_BIG5, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                                                 static_cast<int>(bytes.size()), nullptr, nullptr));
  }
  setBytes(state, text);
}
BENCHMARK(BM_Big5Encode)->Unit(benchmark::kMillisecond);

void BM_IcuBig5Encode(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  ConverterPtr conv(ucnv_open("windows-950-2000", &status), ucnv_close);
  const std::u16string& text = SimplifiedText();
  std::string bytes(text.size() * 2 + 16, '\0');
  for (auto _ : state) {
    status = U_ZERO_ERROR;
    benchmark::DoNotOptimize(ucnv_fromUChars(conv.get(), bytes.data(), static_cast<int32_t>(bytes.size()), text.data(),
                                             static_cast<int32_t>(text.size()), &status));
  }
  setBytes(state, text);
}
BENCHMARK(BM_IcuBig5Encode)->Unit(benchmark::kMillisecond);

void BM_ToSimplified(benchmark::State& state) {
  CBig5GBConverter converter;
  const std::u16string& text = TraditionalText();
  for (auto _ : state) benchmark::DoNotOptimize(converter.ToGBK2(text).size());
  setBytes(state, text);
}
BENCHMARK(BM_ToSimplified)->Unit(benchmark::kMillisecond);

void BM_IcuHantHans(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> mapper(icu::Transliterator::createInstance("Hant-Hans", UTRANS_FORWARD, status));
  const std::u16string& text = TraditionalText();
  for (auto _ : state) {
    // Rebuilt from the source each iteration because transliterate rewrites it in place; that copy
    // is part of the timing.
    icu::UnicodeString s(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    mapper->transliterate(s);
    benchmark::DoNotOptimize(s.length());
  }
  setBytes(state, text);
}
// Runs exactly two iterations instead of letting the library pick the count.
BENCHMARK(BM_IcuHantHans)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  Root();  // before anything reads the machine root
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
