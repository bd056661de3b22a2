/*
 * CUtterance owns the sentence's text-unit store and forwards every input, setting and query to
 * it. When the store could not be allocated, each call answers as for an empty utterance: false, 0
 * or no effect. RunFrontEnd chains the front-end passes over that one store in a fixed order, each
 * pass working on what the previous one left. CTextUnitCursor only reads units: GetUnit points it
 * at a unit of the store, and BookmarkName copies that unit's bookmark name out.
 */
#include "engine/text/utterance.h"

#include <algorithm>
#include <new>

#include "engine/text/chinese_analysis.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/normaliser.h"
#include "engine/text/syllable_table.h"

// The length is the distance to the first terminator within kBookmarkNameSize characters, or
// kBookmarkNameSize when there is none. One more slot is needed for the terminator, so a name "ab"
// needs a capacity of at least 3; with less, nothing is copied and 0 is answered.
int CTextUnitCursor::BookmarkName(char16_t* buffer, int capacity) const {
  if (!unit_) return 0;
  const char16_t* name = unit_->bookmarkName;
  const int length = static_cast<int>(std::find(name, name + kBookmarkNameSize, u'\0') - name);
  if (!buffer || capacity <= length) return 0;
  std::copy(name, name + length, buffer);
  buffer[length] = 0;
  return length;
}

// Only std::bad_alloc is caught, which leaves store_ null; any other exception from the store's
// constructor leaves the constructor.
CUtterance::CUtterance(CVoiceInstance* voice, bool eightBit) : voice_(voice) {
  try {
    store_ = std::make_unique<CTextUnitStore>(eightBit);
  } catch (const std::bad_alloc&) {
    // Every operation answers as for an utterance without a store.
  }
}

CUtterance::~CUtterance() = default;

bool CUtterance::AddText(const char16_t* text, std::int32_t* position, std::int32_t length,
                         std::int32_t fragmentOffset, const UnitAttributes& attributes, bool* sentenceEnd,
                         bool* advance) {
  // The && short-circuits, so without a store the call answers false before the store is touched.
  // The other Add methods below do the same.
  return store_ && store_->AddText(text, position, length, fragmentOffset, attributes, sentenceEnd, advance);
}

bool CUtterance::AddTaggedText(const char16_t* text, std::int32_t* position, std::int32_t length,
                               std::int32_t fragmentOffset, const UnitAttributes& attributes, PosTag tag,
                               bool* sentenceEnd) {
  return store_ && store_->AddTaggedText(text, position, length, fragmentOffset, attributes, tag, sentenceEnd);
}

bool CUtterance::AddContextText(const char16_t* text, std::int32_t* position, std::int32_t length,
                                std::int32_t fragmentOffset, const UnitAttributes& attributes, int contextCode,
                                bool* sentenceEnd) {
  return store_ &&
         store_->AddContextText(text, position, length, fragmentOffset, attributes, contextCode, sentenceEnd);
}

bool CUtterance::AddBookmark(const char16_t* name, std::int32_t nameLength, std::int32_t textPosition,
                             const UnitAttributes& attributes, bool* sentenceEnd) {
  return store_ && store_->AddBookmark(name, nameLength, textPosition, attributes, sentenceEnd);
}

bool CUtterance::AddSilence(std::uint32_t milliseconds, std::int32_t textPosition, const UnitAttributes& attributes,
                            bool* sentenceEnd) {
  return store_ && store_->AddSilence(milliseconds, textPosition, attributes, sentenceEnd);
}

bool CUtterance::AddPronouncedUnits(std::span<const std::int32_t> syllables, std::span<const std::int32_t> tones,
                                    std::int32_t textPosition, std::int32_t textLength,
                                    const UnitAttributes& attributes, PosTag tag, bool* sentenceEnd) {
  // The count is read before the store is called; an unloaded table gives the store a count of 0.
  const int syllableCount = CSyllableTable::Instance().IsLoaded() ? CSyllableTable::Instance().Count() : 0;
  return store_ && store_->AddPronouncedUnits(syllables, tones, textPosition, textLength, attributes, tag,
                                              sentenceEnd, syllableCount);
}

bool CUtterance::AddPronouncedWord(std::u16string_view written, std::u16string_view pronunciation,
                                   std::int32_t textPosition, const UnitAttributes& attributes, bool* sentenceEnd,
                                   int contextCode) {
  return store_ && store_->AddPronouncedWord(written, pronunciation, textPosition, attributes, sentenceEnd,
                                             contextCode);
}

void CUtterance::SetRate(std::int32_t value) {
  // Only an upper bound is applied; a value of 127 or less, negative ones included, reaches the
  // store as it is.
  if (store_) store_->setRate(std::min(value, 127));
}

void CUtterance::SetVolume(std::int32_t value) {
  if (store_) store_->setVolume(std::min(value, 127));
}

int CUtterance::Count() const { return store_ ? store_->Count() : 0; }

// The cursor is set even when no unit is found; Set then clears its index to -1.
bool CUtterance::GetUnit(int index, CTextUnitCursor& cursor) const {
  const TextUnit* unit = store_ ? store_->At(index) : nullptr;
  cursor.Set(unit, index);
  return unit != nullptr;
}

bool CUtterance::IsSpelled(int index) const {
  const TextUnit* unit = store_ ? store_->At(index) : nullptr;
  // False both without a store and for an index that has no unit.
  return unit && IsSpelledUnit(*unit);
}

void CUtterance::Clear() {
  if (store_) store_->Clear();
}

// Every pass works on the store in place, so a pass that answers false stops the chain with the
// earlier passes' changes kept.
bool CUtterance::RunFrontEnd(const std::string& userFolder) {
  if (!store_) return false;
  // A sentence that normalises to nothing (a dropped invalid date, say) is
  // no failure: there is just nothing to speak.
  NormalizeText(*store_);
  if (!AnalyzeChinese(*store_, userFolder)) return false;
  if (!CEnglishLexicon::Instance().ProcessEnglishWords(*store_)) return false;
  if (!store_->ExpandMarkup()) return false;
  // Reached only when every pass succeeds; after a failure the pending silence is left as it was.
  store_->setPendingSilence(0);
  return true;
}
