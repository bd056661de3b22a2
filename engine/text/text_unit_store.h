// The text units of the sentence being spoken, with the utterance's prosody
// settings and the bookmarks and silences kept aside during the front end.
// An utterance owns one store; the normaliser makes scratch stores of its own.
// The text-input operations that the fragment walker calls live here too:
// they convert UTF-16 to the engine's Big5 units and decide where a sentence
// ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/text_unit.h"

// A sentence never holds more units than this from the plain text input; a
// run of text without a break is cut there.
constexpr int kSentenceUnitLimit = 49;

class CTextUnitStore {
 public:
  // A scratch store: no utterance, 8-bit flag 0.
  CTextUnitStore();
  // The store of an utterance whose output has 8 bits per sample or not.
  explicit CTextUnitStore(bool eightBit);

  // ---- units -------------------------------------------------------------
  int Count() const { return static_cast<int>(units_.size()); }
  // The unit at `index`, or null when out of range.
  TextUnit* At(int index);
  const TextUnit* At(int index) const;
  // Direct access for the front-end passes, which rebuild the list whole.
  std::vector<TextUnit>& Units() { return units_; }
  const std::vector<TextUnit>& Units() const { return units_; }
  // Appends or inserts (before `position`, at the end when it is Count());
  // false when memory cannot be had, the store then unchanged.
  bool Append(const TextUnit& unit);
  bool Insert(int position, std::span<const TextUnit> units);
  // Lowers the count to `count` (no effect when it is not lower).
  void Truncate(int count);
  // Removes `count` units at `first`; their markup records stay and are
  // attached after the unit before `first` (or become a unit at the front).
  // False for first < 0, count <= 0 or count above the unit count; a range
  // that runs past the end changes nothing and answers true.
  bool RemoveUnits(int first, int count);
  // Empties the units and the markup records.
  void Clear();

  // ---- markup records ----------------------------------------------------
  int MarkupCount() const { return static_cast<int>(markup_.size()); }
  const MarkupRecord* Markup(int index) const;
  // Appends `record` and links it at the end of the unit's chain.
  bool AttachMarkup(int unitIndex, const MarkupRecord& record);
  // Links chain `tail` at the end of chain `head`; answers the joined head.
  // Either may be -1 (empty).
  int JoinChains(int head, int tail);
  // A unit of the record's kind, position and payload (code 0xF9D5, no chain).
  TextUnit UnitFromMarkup(int record) const;
  // Every unit with a chain gets, right after it and in chain order, one unit
  // per record; the chain is then cleared.
  bool ExpandMarkup();

  // ---- the utterance's settings -----------------------------------------
  std::int32_t pendingSilence() const { return pendingSilence_; }
  void setPendingSilence(std::int32_t samples) { pendingSilence_ = samples; }
  std::int32_t volume() const { return volume_; }
  void setVolume(std::int32_t v) { volume_ = v; }
  // Two 7-bit fields: bits 0..6 and bits 8..14.
  std::uint16_t pitch() const { return pitch_; }
  void setPitch(std::uint16_t p) { pitch_ = p; }
  std::int32_t rate() const { return rate_; }
  void setRate(std::int32_t r) { rate_ = r; }
  bool eightBit() const { return eightBit_ != 0; }

  // ---- text inputs (the fragment walker's) -------------------------------
  // Each reports through `sentenceEnd` whether the sentence has ended and
  // answers false on bad arguments; positions count UTF-16 units.

  // Plain text from `*position` on: one unit per character until the
  // sentence ends; `*position` is left where the next sentence starts (0 when
  // the text is used up). `advance` is always set.
  bool AddText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
               const UnitAttributes& attributes, bool* sentenceEnd, bool* advance);
  // The rest of the fragment with a part-of-speech tag (no sentence split).
  bool AddTaggedText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
                     const UnitAttributes& attributes, PosTag tag, bool* sentenceEnd);
  // The rest of the fragment, then read by the context reader of `contextCode`.
  bool AddContextText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
                      const UnitAttributes& attributes, int contextCode, bool* sentenceEnd);
  // A bookmark (name cut to 127 characters) or a silence: a unit of its own
  // in an empty store, else a markup record after the last unit.
  bool AddBookmark(const char16_t* name, std::int32_t nameLength, std::int32_t textPosition,
                   const UnitAttributes& attributes, bool* sentenceEnd);
  bool AddSilence(std::uint32_t milliseconds, std::int32_t textPosition, const UnitAttributes& attributes,
                  bool* sentenceEnd);
  // Syllables given by index (1..syllableCount) and tone (1..5), one word.
  bool AddPronouncedUnits(std::span<const std::int32_t> syllables, std::span<const std::int32_t> tones,
                          std::int32_t textPosition, std::int32_t textLength, const UnitAttributes& attributes,
                          PosTag tag, bool* sentenceEnd, int syllableCount);
  // One English word unit (ePron, eNum): written form and form for speech,
  // then read by the context reader of a nonzero `contextCode`.
  bool AddPronouncedWord(std::u16string_view written, std::u16string_view pronunciation, std::int32_t textPosition,
                         const UnitAttributes& attributes, bool* sentenceEnd, int contextCode);

 private:
  bool Reserve(std::size_t count);
  bool AppendMarkup(const MarkupRecord& record, int* index);
  // Runs the context reader of `code` over the units from `first` on.
  bool ReadContext(int contextCode, int first);

  std::vector<TextUnit> units_;
  std::vector<MarkupRecord> markup_;
  std::int32_t pendingSilence_ = 0;
  std::int32_t volume_ = 92;
  std::uint16_t pitch_ = 64 | (64 << 8);
  std::int32_t rate_ = 80;
  std::int32_t eightBit_ = 0;
};

// A zeroed text unit with its position, length 1, no markup chain and the
// given attributes.
TextUnit MakeTextUnit(const UnitAttributes& attributes, std::int32_t textPosition);
// The unit a bookmark or silence record becomes (code 0xF9D5, no chain).
TextUnit UnitFromRecord(const MarkupRecord& record);
