// What the fragment walker takes from a SAPI fragment's state: the engine's
// 0..127 scales for SAPI's rate, volume and pitch, the context-name and
// part-of-speech tables, the attribute block every unit of the fragment
// carries, and the process-wide pitch-information file name that the
// PitchInfo tag sets.
#pragma once

#include <optional>

#include <string>
#include <string_view>

#include "engine/text/text_unit.h"
#include "platform/sapi/sapi_types.h"

// SAPI rate −10..10 (clamped) → 0..127: 64 + 6.4 × rate × log2 3, so that
// the engine's speed factor 2^((x − 64)/64) is about 3^(rate/10).
int RateToInternal(LONG rate);
// SAPI volume (a percentage, clamped to 100) → 0..127.
int VolumeToInternal(USHORT volume);
// SAPI pitch MiddleAdj −24..24 (clamped) → 0..127.
int PitchToInternal(LONG middleAdj);

// The engine's code of a SAPI context name (compared ignoring case): 1..79
// select a context reader, 101 and 102 mean plain text; 0 for no name, an
// empty one or one the engine does not know.
int ContextCodeFromName(const char16_t* name);
// Whether a context code asks for a context reader (not 0, 101 or 102).
bool IsReaderContext(int contextCode);

// The part-of-speech tag of a SAPI part of speech; none when the fragment
// gives none (SPPS_NotOverriden, SPPS_Unknown). A value SAPI may add beyond
// the five it defines reads as a noun.
std::optional<PosTag> PartOfSpeechTag(SPPARTOFSPEECH partOfSpeech);

// The attribute block of a fragment's state (all zero without a state);
// the pitch-information name is not filled here. Always true.
bool ApplyFragmentState(const SPVSTATE* state, UnitAttributes* block);

// The pitch-information name that blocks carry: a full path inside the
// engine's user folder, or empty (no pitch contour is written). Shared by
// every engine object of the process; reads and writes are whole.
std::string PitchInfoName();
void CopyPitchInfoName(UnitAttributes& block);
// Sets the name from a PitchInfo tag's value. Only a plain file name is
// honoured, joined to `userFolder`: a value naming another folder, a drive
// or a path too long for the block is refused (the name is cleared and the
// reason goes to the diagnostics channel), so that spoken text cannot have the
// engine write anywhere else. An empty value clears the name. Answers
// whether the value was taken.
bool SetPitchInfoName(std::string_view value, const std::string& userFolder);
