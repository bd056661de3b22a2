#include "engine/synth/chunk_timings.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/synth/synth_chunk.h"

namespace {

constexpr WORD kSilenceId = 50;
// A Mandarin phone whose name carries no id of its own.
constexpr WORD kNoChineseId = 0;
constexpr WORD kFirstEnglishId = 51;
constexpr WORD kUnknownEnglishId = 90;

constexpr std::array<std::string_view, 39> kEnglishPhones = {
    "aa", "ae", "ah", "ao", "aw", "ay", "b",  "ch", "d",  "dh", "eh", "er", "ey", "f",  "g",  "h",  "ih", "iy", "j", "k",
    "l",  "m",  "n",  "ng", "ow", "oy", "p",  "r",  "s",  "sh", "t",  "th", "uh", "uw", "v",  "w",  "y",  "z",  "zh"};

}  // namespace

WORD ChineseEventId(std::string_view label) {
  const std::string_view phone = CentrePhone(label);
  if (phone == "sil" || phone == "sp") return kSilenceId;
  // The digits that end the name, never its first character ("a12", "zh3").
  std::size_t start = phone.size();
  while (start > 1 && phone[start - 1] >= '0' && phone[start - 1] <= '9') --start;
  if (start == phone.size()) return kNoChineseId;
  unsigned value = 0;
  for (std::size_t k = start; k < phone.size(); ++k) {
    value = value * 10 + static_cast<unsigned>(phone[k] - '0');
    // From 50 on the ids are silence's and the English phones'.
    if (value >= kSilenceId) return kNoChineseId;
  }
  return static_cast<WORD>(value);
}

WORD EnglishEventId(std::string_view label) {
  const std::string_view phone = CentrePhone(label);
  const auto at = std::find(kEnglishPhones.begin(), kEnglishPhones.end(), phone);
  if (at == kEnglishPhones.end()) return kUnknownEnglishId;
  return static_cast<WORD>(kFirstEnglishId + (at - kEnglishPhones.begin()));
}

void FillChunkTimings(std::span<const LabelRecord> labels, std::span<const std::int64_t> labelFrames,
                      int framePeriod, int rate, TimingMode mode, CSynthChunk& chunk) {
  const std::size_t count = std::min(labels.size(), labelFrames.size());
  chunk.labels.clear();
  chunk.syllableBytes.clear();
  chunk.units.clear();
  // Entry 0 gathers what precedes the first opening; entry k is the k-th
  // syllable or unit.
  std::vector<DWORD> syllables(count + 1, 0);
  std::vector<DWORD> units(count + 1, 0);
  std::size_t syllableCount = 0;
  std::size_t unitCount = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text = labels[i].Text();
    const auto bytes = static_cast<DWORD>(labelFrames[i] * framePeriod * 2);
    if (mode == TimingMode::English) {
      chunk.labels.push_back({EnglishEventId(text), bytes});
      continue;
    }
    chunk.labels.push_back({ChineseEventId(text), bytes});
    const bool firstPhone = text.find("0/B") != std::string_view::npos;
    const bool pause = i > 0 && text.find("x/B") != std::string_view::npos;
    if (firstPhone) ++syllableCount;
    syllables[syllableCount] += bytes;
    if (firstPhone || pause) ++unitCount;
    units[unitCount] += bytes;
  }
  if (mode == TimingMode::English) return;
  chunk.syllableBytes.assign(syllables.begin(), syllables.begin() + static_cast<std::ptrdiff_t>(syllableCount));
  for (std::size_t k = 0; k < unitCount; ++k) {
    // Four times the unit's length in ms; a unit beyond the field's 16 s
    // saturates rather than wrapping to a short one.
    const std::uint64_t scaled = rate > 0 ? std::uint64_t{units[k + 1]} * 2000 / static_cast<unsigned>(rate) : 0;
    chunk.units.push_back({static_cast<WORD>(std::min<std::uint64_t>(scaled, 0xFFFF)), units[k]});
  }
}
