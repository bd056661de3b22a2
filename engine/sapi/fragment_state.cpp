/*
 * Turns a SAPI fragment's state into the attribute block each unit carries, and keeps one
 * process-wide pitch-information file name. The scale helpers clamp SAPI's rate, volume and pitch
 * and map them onto 0..127; ApplyFragmentState uses the rate and pitch ones after zeroing the
 * block. The pitch name is a function-local string behind its own mutex: SetPitchInfoName writes
 * it, and CopyPitchInfoName must run after ApplyFragmentState, whose zeroing would otherwise wipe
 * the copied name.
 */
#include "engine/sapi/fragment_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "engine/sapi/phonetic_dump.h"
#include "platform/win32/case_fold.h"
#include "platform/base/diagnostics.h"

namespace {

constexpr int kScaleTop = 127;
constexpr int kScaleMiddle = 64;

struct ContextName {
  const char16_t* name;
  int code;
};

constexpr ContextName kContextNames[] = {
    {u"date_mdy", 1},
    {u"date_dmy", 2},
    {u"date_ymd", 3},
    {u"date_ym", 4},
    {u"date_my", 5},
    {u"date_dm", 6},
    {u"date_md", 7},
    {u"date_year", 8},
    {u"chs_date_ymdhm", 9},
    {u"time", 11},
    {u"chs_time_hms", 12},
    {u"chs_time_hm", 13},
    {u"number_cardinal", 21},
    {u"number_digit", 22},
    {u"number_fraction", 23},
    {u"number_decimal", 24},
    {u"chs_number_percentage", 25},
    {u"chs_number_scientific", 26},
    {u"phone_number", 31},
    {u"chs_phone_postal", 32},
    {u"currency", 41},
    {u"web_url", 51},
    {u"e-mail_address", 61},
    {u"address", 71},
    {u"address_postal", 72},
    {u"english_number_cardinal", 73},
    {u"english_number_decimal", 74},
    {u"english_number_digit", 75},
    {u"english_number_fraction", 76},
    {u"english_number_ordinal", 77},
    {u"english_number_roman", 78},
    {u"english_number_year", 79},
    {u"chs_matchspeed", 101},
    {u"chs_name", 102},
};

// A context name longer than this is no name of the table.
constexpr std::size_t kContextNameLimit = 31;

// Pitch-contour paths live in the block's 256-byte field.
constexpr std::size_t kPitchPathLimit = sizeof(UnitAttributes::pitchInfoFile) - 1;

// Function-local statics are built on first use, and the lock and the name are shared by every
// caller in the process.
std::mutex& PitchLock() {
  static std::mutex lock;
  return lock;
}

std::string& PitchName() {
  static std::string name;
  return name;
}

}  // namespace

int RateToInternal(LONG rate) {
  rate = std::clamp<LONG>(rate, -10, 10);
  // Worked: rate 3 gives 64 + 3 × 6.4 × log2 3 ≈ 94.4, cast down to 94; rate 10 gives about 165.4,
  // cut to 127, and rate −10 about −37.4, raised to 0.
  const double x = kScaleMiddle + rate * 64.0 * std::log10(3.0) / (10.0 * std::log10(2.0));
  if (x > kScaleTop) return kScaleTop;
  if (x < 0) return 0;
  return static_cast<int>(x);
}

// Multiplying before dividing keeps integer division from losing more: 50 gives 50 × 127 / 100 =
// 63, and 100 gives 127.
int VolumeToInternal(USHORT volume) { return std::min<int>(volume, 100) * kScaleTop / 100; }

int PitchToInternal(LONG middleAdj) {
  // Worked: 10 gives 64 + 640 / 24 = 64 + 26 = 90, and −10 gives 38; 24 gives 128 and is cut to
  // 127, while −24 gives 0.
  middleAdj = std::clamp<LONG>(middleAdj, -24, 24);
  // Integer division truncates toward zero, as the scale asks.
  return std::min(kScaleTop, kScaleMiddle + static_cast<int>(middleAdj) * 64 / 24);
}

int ContextCodeFromName(const char16_t* name) {
  if (!name || !*name) return 0;
  const std::u16string_view wanted(name);
  // Longer names are refused before any comparison; every name in the table fits within the limit.
  if (wanted.size() > kContextNameLimit) return 0;
  for (const ContextName& row : kContextNames) {
    if (kv::win32::equalsIgnoringCase(wanted, row.name)) return row.code;
  }
  return 0;
}

bool IsReaderContext(int contextCode) { return contextCode != 0 && contextCode != 101 && contextCode != 102; }

std::optional<PosTag> PartOfSpeechTag(SPPARTOFSPEECH partOfSpeech) {
  switch (partOfSpeech) {
    case SPPS_NotOverriden:
    case SPPS_Unknown:
      return std::nullopt;
    case SPPS_Noun:
      return PosTag::Noun;
    case SPPS_Verb:
      return PosTag::Verb;
    case SPPS_Modifier:
      return PosTag::Modifier;
    case SPPS_Function:
      return PosTag::Function;
    case SPPS_Interjection:
      return PosTag::Interjection;
  }
  // Reached only by a value outside the enumerators above, since each handled case returns.
  return PosTag::Noun;
}

bool ApplyFragmentState(const SPVSTATE* state, UnitAttributes* block) {
  if (!block) return true;
  std::memset(block, 0, sizeof(*block));
  // A null state stops here and leaves an all-zero block.
  if (!state) return true;
  block->emphasis = state->EmphAdj != 0 ? 4 : 0;
  block->flags = kAttrVolumeGiven;
  block->volumeKind = 4;
  // Kept as the SAPI percentage capped at 100 (150 becomes 100.0), not on the 0..127 scale.
  block->volume = static_cast<float>(std::min<ULONG>(state->Volume, 100));
  if (state->RateAdj != 0) {
    block->flags |= kAttrRateGiven;
    block->rateKind = 15;
    block->rate = static_cast<float>(RateToInternal(state->RateAdj));
  }
  if (state->PitchAdj.MiddleAdj != 0) {
    block->flags |= kAttrPitchGiven;
    block->pitchKind = 15;
    block->pitch = static_cast<float>(PitchToInternal(state->PitchAdj.MiddleAdj));
  }
  if (state->eAction == SPVA_SpellOut) block->flags |= kAttrSpellOut;
  return true;
}

std::string PitchInfoName() {
  std::lock_guard g(PitchLock());
  return PitchName();
}

void CopyPitchInfoName(UnitAttributes& block) {
  std::lock_guard g(PitchLock());
  const std::string& name = PitchName();
  // At most kPitchPathLimit bytes are copied and a terminator follows, so the fixed field always
  // ends in a zero.
  const std::size_t n = std::min(name.size(), kPitchPathLimit);
  std::memcpy(block.pitchInfoFile, name.data(), n);
  block.pitchInfoFile[n] = 0;
}

bool SetPitchInfoName(std::string_view value, const std::string& userFolder) {
  std::string path;
  bool taken = true;
  // An empty value skips the checks: the path stays empty, the stored name is cleared and true is
  // answered.
  if (!value.empty()) {
    // The name comes from the text being spoken: it may only name a file of
    // the engine's own folder.
    const std::string name(value);
    path = userFolder + "\\" + name;
    if (!CPhoneticDump::IsPlainFileName(name)) {
      kv::diagnostic("engine", "PitchInfo refused: \"" + name + "\" is not a plain file name");
      taken = false;
    } else if (path.size() > kPitchPathLimit) {
      kv::diagnostic("engine", "PitchInfo refused: the path of \"" + name + "\" is too long");
      taken = false;
    }
    // A refused value does not keep the old name; an empty path is stored below.
    if (!taken) path.clear();
  }
  std::lock_guard g(PitchLock());
  PitchName() = std::move(path);
  return taken;
}
