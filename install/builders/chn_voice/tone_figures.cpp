/*
 * Measures the pitch of synthetic Mandarin speech and judges its four tones. TrackPitch writes the
 * samples to a raw file and runs SPTK's x2x and pitch through the shell. ParsePhonemeEvents turns
 * event lines into start frames and codes, and SpanOf gives each event its frame range. ContourOf
 * reduces the F0 values in a range to the means of its fifths. JudgeTones checks one syllable's
 * four contours, using tone 1's middle as the reference for tone 3.
 */
#include "install/builders/chn_voice/tone_figures.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include "platform/base/byte_io.h"

namespace chnvoice {

namespace {

// Event offsets count bytes, so dividing by two bytes times kFramePeriod samples gives frames; at
// 80 samples a frame, offset 3200 is frame 20.
constexpr std::int64_t kFrameBytes = 2 * kFramePeriod;  // 16-bit samples

// With no SPTK folder set, the bare name is left for the shell to find on PATH; otherwise the full
// path is quoted.
std::string Program(const RecordingTools& tools, const char* name) {
  return tools.sptk.empty() ? std::string(name) : ShellQuote((tools.sptk / name).string());
}

// Only called with non-empty spans: ContourOf averages only once it has at least five voiced
// frames.
double Mean(std::span<const float> v) {
  return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

// The number after `key` in `line`, or -1.
std::int64_t NumberAfter(std::string_view line, std::string_view key) {
  const std::size_t at = line.find(key);
  if (at == std::string_view::npos) return -1;
  std::int64_t value = -1;
  const char* first = line.data() + at + key.size();
  // At least one digit must follow the key directly, so "Phoneme 3200 code=2024" gives 3200. A
  // minus sign parses as a negative number, which the callers treat like -1.
  const auto [end, ec] = std::from_chars(first, line.data() + line.size(), value);
  return ec == std::errc() && end != first ? value : -1;
}

}  // namespace

std::vector<float> TrackPitch(std::span<const std::int16_t> samples, const std::filesystem::path& scratch,
                              const RecordingTools& tools) {
  const std::string raw = scratch.string() + ".raw";
  const std::string f0 = scratch.string() + ".f0";
  std::string bytes;
  kv::ByteWriter writer(bytes);
  // Each sample is written as two little-endian bytes, the raw 16-bit layout that the pipeline
  // below reads.
  for (std::int16_t v : samples) writer.le16(static_cast<std::uint16_t>(v));
  {
    std::ofstream file(raw, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream closes at the end of this block, before the shell opens the file. A failed write
    // returns an empty vector.
    if (!file.flush()) return {};
  }
  // x2x +sf converts shorts to floats. In pitch, -a 1 picks SWIPE', -s 16 sets the rate in kHz, -p
  // sets the frame shift, -L and -H bound the search to 60-500 Hz, and -o 1 asks for F0 in Hz.
  const std::string command = Program(tools, "x2x") + " +sf < " + ShellQuote(raw) + " | " + Program(tools, "pitch") +
                              " -a 1 -s 16 -p " + std::to_string(kFramePeriod) + " -L 60 -H 500 -o 1 > " +
                              ShellQuote(f0);
  std::vector<float> out;
  // A failed command or a failed read gives an empty vector rather than a partial one.
  if (!RunShell(command) || !ReadFloats(f0, out)) out.clear();
  // Both scratch files are removed whatever happened; the error_code overloads do not throw when a
  // file is missing.
  std::error_code ec;
  std::filesystem::remove(raw, ec);
  std::filesystem::remove(f0, ec);
  return out;
}

std::vector<PhonemeEvent> ParsePhonemeEvents(std::string_view events, std::int64_t* endFrame) {
  std::vector<PhonemeEvent> out;
  if (endFrame) *endFrame = -1;
  while (!events.empty()) {
    const std::size_t newline = events.find('\n');
    const std::string_view line = events.substr(0, newline);
    // A last line without a newline uses up the rest of the input, which ends the loop.
    events.remove_prefix(newline == std::string_view::npos ? events.size() : newline + 1);
    if (line.starts_with("Phoneme ")) {
      const std::int64_t offset = NumberAfter(line, "Phoneme ");
      const std::int64_t code = NumberAfter(line, " code=");
      // For example, "Phoneme 6400 code=3012" gives frame 40 and code 3012, whose tone is 3. A
      // line missing either number is skipped.
      if (offset >= 0 && code >= 0) out.push_back({offset / kFrameBytes, static_cast<int>(code)});
    } else if (line.starts_with("EndStream ") && endFrame) {
      const std::int64_t offset = NumberAfter(line, "EndStream ");
      if (offset >= 0) *endFrame = offset / kFrameBytes;
    }
  }
  return out;
}

FrameSpan SpanOf(const std::vector<PhonemeEvent>& events, std::size_t index, std::int64_t endFrame) {
  // An index past the end gives the empty span {0, 0}.
  if (index >= events.size()) return {};
  const std::int64_t begin = events[index].frame;
  const std::int64_t end = index + 1 < events.size() ? events[index + 1].frame : endFrame;
  // The clamp turns an earlier next frame, or an endFrame of -1, into an empty span instead of a
  // negative length.
  return {begin, std::max(begin, end)};
}

ToneContour ContourOf(std::span<const float> f0) {
  std::vector<float> voiced;
  for (float v : f0) {
    // Unvoiced zeros are dropped, so the voiced frames on either side of a gap are joined.
    if (v > 0) voiced.push_back(v);
  }
  ToneContour c;
  c.voiced = static_cast<int>(voiced.size());
  if (!c.Measured()) return c;
  const std::size_t n = voiced.size();
  const std::span<const float> all(voiced);
  // With n = 10 the fifths are frames [0,2), [4,6) and [8,10). With fewer than five voiced frames,
  // only the count is set.
  c.start = Mean(all.subspan(0, n / 5));
  c.middle = Mean(all.subspan(2 * n / 5, 3 * n / 5 - 2 * n / 5));
  c.end = Mean(all.subspan(n - n / 5));
  c.lowest = *std::min_element(voiced.begin(), voiced.end());
  return c;
}

std::array<bool, 4> JudgeTones(const std::array<ToneContour, 4>& c, const ToneBounds& b) {
  const ToneContour& one = c[0];
  std::array<bool, 4> ok{};
  // Tone 1 is level: with a middle of 200 Hz and a bound of 0.08, start and end must both lie
  // within 184-216 Hz.
  ok[0] = one.Measured() && std::fabs(one.start / one.middle - 1.0) <= b.level &&
          std::fabs(one.end / one.middle - 1.0) <= b.level;
  // For example, a start of 160 Hz needs an end of at least 200 Hz at a rise bound of 1.25.
  ok[1] = c[1].Measured() && c[1].end >= b.rise * c[1].start;
  // The dip is measured against tone 1, so tone 1 must be measured too: with a middle of 200 Hz,
  // the lowest value must be at most 170 Hz.
  ok[2] = c[2].Measured() && one.Measured() && c[2].lowest <= b.dip * one.middle;
  // For example, an end of 150 Hz needs a start of at least 202.5 Hz at a fall bound of 1.35.
  ok[3] = c[3].Measured() && c[3].start >= b.fall * c[3].end;
  return ok;
}

std::string Describe(const ToneContour& c) {
  char text[64];
  std::snprintf(text, sizeof text, "%3d %3.0f %3.0f %3.0f %3.0f", c.voiced, c.start, c.middle, c.end, c.lowest);
  return text;
}

}  // namespace chnvoice
