// mandarin_tones: the tones of the installed Mandarin voices, as bench/tones.sh
// runs it. Each voice says twelve syllables in their four tones through
// kvspeak, each syllable alone and inside the carrier sentence 我說＿這個字
// ("I say the character _"); SPTK's SWIPE' tracker gives F0 in 5 ms frames
// and the phoneme events place the syllable. Prints, per voice and
// syllable, the voiced frames and the start, middle, end and lowest F0 (Hz)
// of each tone, and whether the tone figures hold:
//   tone 1 level (start and end within 8 % of the middle), tone 2 end/start
//   at least 1.25, tone 3 lowest at most 0.85 x the tone-1 middle, tone 4
//   start/end at least 1.35;
// then per voice the share of figures that hold (target: 90 %) and the
// shortest voiced length of a syllable said alone (target: 250 ms).
//
//   mandarin_tones --kvspeak PATH [--voice NAME]...
//
// Without --voice: every installed voice whose language is 404. Speaks in
// the machine root of KV_WINROOT (or the user's default), as kvspeak does.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "install/builders/chn_voice/tone_figures.h"
#include "platform/base/byte_io.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/file_read.h"

namespace {

namespace fs = std::filesystem;
using chnvoice::ToneContour;

// Each a syllable in tones 1..4, with initials of every kind: voiced (ㄇ),
// none (ㄧ ㄨ ㄩ), stops, fricatives and affricates.
constexpr std::array<std::string_view, 12> kQuadruples = {"媽麻馬罵", "衣移以意", "屋無五霧", "迂魚雨玉",
                                                          "湯糖躺燙", "飛肥匪費", "通同桶痛", "八拔把爸",
                                                          "詩十使是", "七騎起氣", "鍋國果過", "禿圖土兔"};
constexpr std::string_view kCarrierBefore = "我說";
constexpr std::string_view kCarrierAfter = "這個字";
constexpr double kTargetShare = 0.9;
constexpr int kTargetAloneFrames = 50;  // 250 ms
constexpr int kMsPerFrame = 5;

constexpr std::size_t kMaxListing = 1 << 20;

std::string Slurp(const fs::path& path) {
  std::string bytes;
  if (kv::win32::readWholeFile(path, bytes, kMaxListing)) bytes.clear();
  return bytes;
}

// The UTF-8 characters of `text`.
std::vector<std::string> Characters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    out.emplace_back(text.substr(i, n));
    i += n;
  }
  return out;
}

// The voices kvspeak lists whose language is 404.
std::vector<std::string> MandarinVoices(const std::string& kvspeak, const fs::path& work) {
  const fs::path list = work / "voices.txt";
  if (!chnvoice::RunShell(chnvoice::ShellQuote(kvspeak) + " --list > " + chnvoice::ShellQuote(list.string()))) {
    return {};
  }
  std::vector<std::string> voices;
  std::istringstream in(Slurp(list));
  std::string current;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("  ")) {
      current = line;
    } else if (line == "  language: 404" && !current.empty()) {
      voices.push_back(current);
    }
  }
  return voices;
}

struct Spoken {
  std::vector<std::int16_t> samples;
  std::vector<chnvoice::PhonemeEvent> events;
  std::int64_t endFrame = -1;
};

bool Speak(const std::string& kvspeak, const std::string& voice, const std::string& text, const fs::path& work,
           Spoken& out, std::string& error) {
  const fs::path wav = work / "speech.wav";
  const fs::path events = work / "events.txt";
  const std::string command = chnvoice::ShellQuote(kvspeak) + " --voice " + chnvoice::ShellQuote(voice) +
                              " --events -o " + chnvoice::ShellQuote(wav.string()) + " " + chnvoice::ShellQuote(text) +
                              " > " + chnvoice::ShellQuote(events.string());
  if (!chnvoice::RunShell(command)) {
    error = "kvspeak failed on " + text;
    return false;
  }
  kv::sapi::WavData data;
  if (!kv::sapi::readWavFile(wav, data, &error)) return false;
  if (data.format.nSamplesPerSec != 16000 || data.format.wBitsPerSample != 16 || data.format.nChannels != 1) {
    error = "kvspeak did not write 16 kHz 16-bit mono";
    return false;
  }
  out.samples.resize(data.samples.size() / 2);
  for (std::size_t i = 0; i < out.samples.size(); ++i) {
    out.samples[i] = static_cast<std::int16_t>(kv::loadLe16(data.samples.data() + 2 * i));
  }
  out.events = chnvoice::ParsePhonemeEvents(Slurp(events), &out.endFrame);
  if (out.endFrame < 0) out.endFrame = static_cast<std::int64_t>(out.samples.size() / chnvoice::kFramePeriod);
  return true;
}

// The contour of the syllable event `index` (the first syllable event when
// `index` is negative).
bool Measure(const Spoken& s, int index, const fs::path& work, ToneContour& out, int& code) {
  if (index < 0) {
    const auto first = std::find_if(s.events.begin(), s.events.end(), [](const auto& e) { return e.Tone() > 0; });
    if (first == s.events.end()) return false;
    index = static_cast<int>(first - s.events.begin());
  }
  if (index >= static_cast<int>(s.events.size())) return false;
  const chnvoice::FrameSpan span = chnvoice::SpanOf(s.events, static_cast<std::size_t>(index), s.endFrame);
  const std::vector<float> f0 = chnvoice::TrackPitch(s.samples, work / "pitch");
  if (f0.empty()) return false;
  const std::int64_t end = std::min<std::int64_t>(span.end, static_cast<std::int64_t>(f0.size()));
  const std::int64_t begin = std::min(span.begin, end);
  out = chnvoice::ContourOf(
      std::span<const float>(f0).subspan(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
  code = s.events[static_cast<std::size_t>(index)].code;
  return true;
}

struct VoiceTally {
  int held = 0;
  int checked = 0;
  std::array<int, 4> heldByTone{};
  int shortestAlone = -1;
  int longestAlone = 0;
  int aloneBelowTarget = 0;
};

bool BenchVoice(const std::string& kvspeak, const std::string& voice, const fs::path& work, VoiceTally& tally) {
  std::printf("== %s\n", voice.c_str());
  // Four characters take eight columns.
  std::printf("%-10s%-9s%-22s %-22s %-22s %-22s %s\n", "syllables", "place", "tone 1: n start mid end low", "tone 2",
              "tone 3", "tone 4", "1234");
  for (std::string_view quadruple : kQuadruples) {
    const std::vector<std::string> characters = Characters(quadruple);
    std::array<int, 4> aloneCodes{};
    for (const bool alone : {true, false}) {
      std::array<ToneContour, 4> contours;
      for (std::size_t tone = 0; tone < 4 && tone < characters.size(); ++tone) {
        const std::string text =
            alone ? characters[tone] : std::string(kCarrierBefore) + characters[tone] + std::string(kCarrierAfter);
        Spoken spoken;
        std::string error;
        if (!Speak(kvspeak, voice, text, work, spoken, error)) {
          std::fprintf(stderr, "mandarin_tones: %s: %s\n", voice.c_str(), error.c_str());
          return false;
        }
        // Inside the carrier: the event with the code the syllable had
        // alone (the third syllable when none has it).
        int index = alone ? -1 : 2;
        if (!alone) {
          for (std::size_t k = 0; k < spoken.events.size(); ++k) {
            if (spoken.events[k].code == aloneCodes[tone]) index = static_cast<int>(k);
          }
        }
        int code = 0;
        if (!Measure(spoken, index, work, contours[tone], code)) {
          std::fprintf(stderr, "mandarin_tones: %s: no syllable measured in %s\n", voice.c_str(), text.c_str());
          return false;
        }
        if (alone) {
          aloneCodes[tone] = code;
          const int voiced = contours[tone].voiced;
          tally.shortestAlone = tally.shortestAlone < 0 ? voiced : std::min(tally.shortestAlone, voiced);
          tally.longestAlone = std::max(tally.longestAlone, voiced);
          if (voiced < kTargetAloneFrames) ++tally.aloneBelowTarget;
        }
      }
      const std::array<bool, 4> ok = chnvoice::JudgeTones(contours, chnvoice::ToneBounds{});
      std::string marks;
      for (std::size_t t = 0; t < 4; ++t) {
        marks += ok[t] ? '.' : 'X';
        tally.held += ok[t];
        tally.heldByTone[t] += ok[t];
        ++tally.checked;
      }
      std::printf("%s  %-9s%-22s %-22s %-22s %-22s %s\n", std::string(quadruple).c_str(), alone ? "alone" : "carrier",
                  chnvoice::Describe(contours[0]).c_str(), chnvoice::Describe(contours[1]).c_str(),
                  chnvoice::Describe(contours[2]).c_str(), chnvoice::Describe(contours[3]).c_str(), marks.c_str());
    }
  }
  const int perTone = tally.checked / 4;
  std::printf(
      "%s: tone figures held %d of %d (%.0f %%; tone 1 %d, 2 %d, 3 %d, 4 %d of %d each); "
      "alone voiced %d-%d ms, %d under %d ms\n\n",
      voice.c_str(), tally.held, tally.checked, 100.0 * tally.held / std::max(1, tally.checked), tally.heldByTone[0],
      tally.heldByTone[1], tally.heldByTone[2], tally.heldByTone[3], perTone, tally.shortestAlone * kMsPerFrame,
      tally.longestAlone * kMsPerFrame, tally.aloneBelowTarget, kTargetAloneFrames * kMsPerFrame);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: mandarin_tones --kvspeak PATH [--voice NAME]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kvspeak;
  std::vector<std::string> voices;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return Usage();
    if (option == "--kvspeak") {
      kvspeak = argv[++i];
    } else if (option == "--voice") {
      voices.emplace_back(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (kvspeak.empty()) return Usage();

  std::error_code ec;
  const fs::path work = fs::temp_directory_path(ec) / ("mandarin_tones." + std::to_string(::getpid()));
  fs::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "mandarin_tones: cannot make %s\n", work.c_str());
    return 1;
  }
  if (voices.empty()) voices = MandarinVoices(kvspeak, work);
  if (voices.empty()) {
    std::fprintf(stderr, "mandarin_tones: no Mandarin voice is installed\n");
    fs::remove_all(work, ec);
    return 1;
  }

  std::vector<std::pair<std::string, VoiceTally>> results;
  bool ok = true;
  for (const std::string& voice : voices) {
    VoiceTally tally;
    if (!BenchVoice(kvspeak, voice, work, tally)) {
      ok = false;
      continue;
    }
    results.emplace_back(voice, tally);
  }
  fs::remove_all(work, ec);

  std::printf(
      "mandarin_tones: %zu quadruples alone and in 我說＿這個字; targets: %.0f %% of the tone figures, "
      "every syllable alone voiced %d ms or more\n",
      kQuadruples.size(), 100 * kTargetShare, kTargetAloneFrames * kMsPerFrame);
  for (const auto& [voice, t] : results) {
    const double share = static_cast<double>(t.held) / std::max(1, t.checked);
    const bool met = share >= kTargetShare && t.aloneBelowTarget == 0;
    std::printf("  %-12s %5.1f %%  alone %3d-%3d ms  %s\n", voice.c_str(), 100 * share, t.shortestAlone * kMsPerFrame,
                t.longestAlone * kMsPerFrame, met ? "meets the targets" : "misses the targets");
  }
  return ok ? 0 : 1;
}
