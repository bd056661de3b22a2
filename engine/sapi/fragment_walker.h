// The fragment walker: turns SAPI's text fragments into the text units of
// one sentence per call, through the text inputs of the utterance, and reads
// the engine's own markup (ePron, eNum, eContext, PitchInfo) from the
// fragments SAPI did not know. The engine object owns one walker and starts
// it on each Speak's fragment list; the walker keeps its place (current
// fragment, text position) between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/text/text_unit.h"
#include "platform/com/hresult.h"
#include "platform/sapi/sapi_types.h"
#include "platform/win32/types.h"

class CUtterance;

// One item of a pronunciation: a syllable (syllable index 1.. and tone, 0
// when no tone id followed it), a separator with its text, or an id the
// engine does not use (skipped).
struct PronouncedItem {
  enum class Kind { Syllable, Separator, Skipped };
  Kind kind = Kind::Skipped;
  SPPHONEID id = 0;
  int syllableIndex = 0;
  int tone = 0;
  const char16_t* separator = nullptr;  // for Kind::Separator
};

// A pronunciation yields at most this many items per call (word lengths
// are bytes); the rest comes with the next call.
constexpr std::size_t kMaxPronouncedItems = 255;

// Reads the zero-terminated phone ids from `*position` into `items`:
// ids 1..7 are separators, 15..422 syllables by their SyllableCode, each
// followed by a tone id 10..14. `*done` is set (and false answered) when
// the ids are used up at `*position`; otherwise `*position` is left after
// what was read and the answer says whether any separator or tone id was
// met. `*separator` receives the last separator's text.
bool PronounceToUnits(const SPPHONEID* ids, std::size_t* position, std::u16string* separator, bool* done,
                      std::vector<PronouncedItem>& items);

class CFragmentWalker {
 public:
  // Starts on a new fragment list (may be null: nothing to walk).
  void Start(const SPVTEXTFRAG* head);

  // Fills the utterance with the next sentence: S_OK with units in it,
  // S_FALSE when the fragments are used up (the utterance is then left as
  // it was), E_FAIL when a text input refused a fragment (the reason goes to
  // the diagnostics channel and the walk ends there). `userFolder` is where a
  // PitchInfo file name may point.
  HRESULT ParseTextFragments(CUtterance& utterance, const std::string& userFolder);

  const SPVTEXTFRAG* CurrentFragment() const { return current_; }
  std::int32_t TextPosition() const { return position_; }

 private:
  // Each answers false when a text input failed.
  bool ReadText(CUtterance& utterance, const SPVTEXTFRAG& fragment, const UnitAttributes& block);
  bool ReadPronunciation(CUtterance& utterance, const SPVTEXTFRAG& fragment, const UnitAttributes& block);
  bool ReadSeparator(CUtterance& utterance, const std::u16string& text, const SPVTEXTFRAG& fragment,
                     const UnitAttributes& block);
  bool ApplyTag(CUtterance& utterance, const UnitAttributes& block, const std::string& userFolder);

  const SPVTEXTFRAG* current_ = nullptr;
  // Index into the current fragment's text (phone ids for a pronunciation)
  // at which the next sentence starts; 0 also means the fragment is used up
  // once it has been read.
  std::int32_t position_ = 0;
  bool sentenceEnd_ = false;
};
