/*
 * Turns recording requests into analysed recordings: for each syllable and tone it builds one
 * shell pipeline, runs it through /bin/sh and reads the float files it leaves back into a
 * Recording. MakeRecordings hands request indices to worker threads through a shared atomic
 * counter. Each worker calls Record, which spells the syllable into eSpeak phonemes, runs the
 * pipeline in the work folder, trims the two analyses to a common frame count and deletes its
 * files. After the first failure no worker takes a new request, and only that failure is printed.
 */
#include "install/builders/chn_voice/syllable_recordings.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/text/syllable_table.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

extern char** environ;

namespace chnvoice {

namespace {

// With no SPTK folder set, the bare command name is used and the shell finds it on the PATH;
// otherwise the full path is used, quoted.
std::string Program(const RecordingTools& tools, const char* name) {
  return tools.sptk.empty() ? std::string(name) : ShellQuote((tools.sptk / name).string());
}

bool Record(const RecordingTools& tools, const std::filesystem::path& work, const RecordingRequest& r, Recording& out,
            std::string& error) {
  const std::string phonemes = EspeakPhonemes(ZhuyinSpelling(r.syllable), r.tone);
  if (phonemes.empty()) {
    error = "syllable " + std::to_string(r.syllable) + " has no phonemes";
    return false;
  }
  // Files are named by syllable and tone, e.g. s24_3.wav, so workers on different syllable and
  // tone pairs never touch the same files.
  const std::filesystem::path stem = work / ("s" + std::to_string(r.syllable) + "_" + std::to_string(r.tone));
  const std::string wav = ShellQuote(stem.string() + ".wav");
  const std::string raw = ShellQuote(stem.string() + ".raw");
  const std::string mcep = ShellQuote(stem.string() + ".mcep");
  const std::string f0 = ShellQuote(stem.string() + ".f0");
  // 16-bit samples, so that the cepstra carry the level of 16-bit speech;
  // halved first, as the renderer's peaks would clip in the resampler.
  // Voicing by RAPT: at the renderer's lowest pitch SWIPE' calls half of an
  // open vowel unvoiced.
  const std::string command =
      tools.espeak + " -v " + ShellQuote(tools.espeakVoice) + " -s " + std::to_string(tools.espeakSpeed) + " -p " +
      std::to_string(tools.espeakPitch) + " -w " + wav + " " + ShellQuote(phonemes) + " && " + tools.sox + " -V1 -D " +
      wav + " -t raw -e signed-integer -b 16 -c 1 -r " + std::to_string(kRate) + " " + raw + " vol 0.5 && " +
      Program(tools, "x2x") + " +sf < " + raw + " | " + Program(tools, "frame") + " -l 400 -p " +
      std::to_string(kFramePeriod) + " | " + Program(tools, "window") + " -l 400 -L 512 | " + Program(tools, "mcep") +
      " -l 512 -m " + std::to_string(kOrder) + " -a " + std::to_string(kAlpha) + " -e 1e-8 > " + mcep + " && " +
      Program(tools, "x2x") + " +sf < " + raw + " | " + Program(tools, "pitch") + " -a 0 -s 16 -p " +
      std::to_string(kFramePeriod) + " -L 50 -H 300 -o 1 > " + f0;
  // The stages are joined with &&, so a failing espeak or sox stops the chain. Inside each pipe
  // only the last program's status reaches the shell, so a failing x2x or frame shows up only as
  // missing or malformed output in the check below.
  if (!RunShell(command)) {
    error = "the recording pipeline of syllable " + std::to_string(r.syllable) + " tone " + std::to_string(r.tone) +
            " failed: " + command;
    return false;
  }
  out.syllable = r.syllable;
  out.tone = r.tone;
  // A mel-cepstrum file must hold whole frames of 25 coefficients each, and neither analysis may
  // be empty.
  if (!ReadFloats(stem.string() + ".mcep", out.mcep) || !ReadFloats(stem.string() + ".f0", out.f0) ||
      out.mcep.size() % kCoefficients != 0 || out.mcep.empty() || out.f0.empty()) {
    error = "the analysis of syllable " + std::to_string(r.syllable) + " is missing or malformed";
    return false;
  }
  // The two analyses may differ by a frame at the end.
  out.frames = static_cast<int>(std::min(out.mcep.size() / kCoefficients, out.f0.size()));
  // E.g. 61 mel-cepstrum frames and 60 F0 values leave 60 frames, and both vectors are cut to that
  // size, so Frame(t) stays inside mcep for every t below frames.
  out.mcep.resize(static_cast<std::size_t>(out.frames) * kCoefficients);
  out.f0.resize(static_cast<std::size_t>(out.frames));
  std::error_code ec;
  // Files are removed only after a success; every failure return above leaves them in the work
  // folder. Removal errors go into ec and are ignored.
  for (const char* ext : {".wav", ".raw", ".mcep", ".f0"}) std::filesystem::remove(stem.string() + ext, ec);
  return true;
}

}  // namespace

bool ReadFloats(const std::filesystem::path& path, std::vector<float>& out) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A byte count that is not a multiple of 4 would end in a partial float, so the file is treated
  // as malformed.
  if (bytes.size() % 4 != 0) return false;
  // SPTK writes the machine's own floats; the builder runs on the machine
  // that ran SPTK, so the bytes are copied as they are.
  out.resize(bytes.size() / 4);
  // memcpy is used rather than a cast of the char buffer, which carries no float alignment.
  for (std::size_t k = 0; k < out.size(); ++k) std::memcpy(&out[k], bytes.data() + 4 * k, 4);
  return true;
}

RecordingTools DefaultRecordingTools() {
  RecordingTools tools;
  const std::filesystem::path debian = "/usr/libexec/sptk/bin";
  std::error_code ec;
  // The folder is used only when mcep is found there; otherwise sptk stays empty and Program falls
  // back to bare names.
  if (std::filesystem::exists(debian / "mcep", ec)) tools.sptk = debian;
  return tools;
}

// Inside single quotes the shell takes every character literally. An embedded quote becomes '\''
// (close the quotes, add an escaped quote, reopen), e.g. it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

bool RunShell(const std::string& command) {
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  // waitpid is retried when a signal interrupts it; any other error counts as failure.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A child killed by a signal is not WIFEXITED, so it counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool MakeRecordings(const RecordingTools& tools, const std::filesystem::path& work,
                    const std::vector<RecordingRequest>& requests, int jobs, std::vector<Recording>& out,
                    const RecordingProgress& progress) {
  std::error_code ec;
  std::filesystem::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "build_chn_voice: cannot make the work folder %s.\n", work.c_str());
    return false;
  }
  // Each worker writes only its own out[k], so results land in request order without locking.
  out.assign(requests.size(), Recording{});
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex reportLock;
  std::size_t done = 0;
  auto worker = [&] {
    // next++ is atomic, so each index goes to exactly one worker. The failed check stops workers
    // only between requests; recordings already running still finish.
    for (std::size_t k = next++; k < requests.size() && !failed; k = next++) {
      std::string error;
      const bool recorded = Record(tools, work, requests[k], out[k], error);
      // The lock guards both the done counter and the progress call, which keeps the callback to
      // one thread at a time.
      std::lock_guard<std::mutex> hold(reportLock);
      if (!recorded) {
        if (!failed.exchange(true)) std::fprintf(stderr, "build_chn_voice: %s\n", error.c_str());
      } else if (progress) {
        progress(++done, requests.size());
      }
    }
  };
  std::vector<std::thread> threads;
  // A jobs value below 1 still starts one thread.
  for (int j = 0; j < std::max(1, jobs); ++j) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  return !failed;
}

}  // namespace chnvoice
