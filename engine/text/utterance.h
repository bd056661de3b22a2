// The per-Speak object: the voice instance it speaks with and the text-unit
// store of the sentence in hand. The voice manager creates and frees it; the
// fragment walker fills it, RunFrontEnd prepares it for the chunk driver.
// CTextUnitCursor is the read view through which events, chunking and the
// dump look at single units.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/text_unit_store.h"

class CVoiceInstance;

// A view of one unit of an utterance; empty (no unit, index -1) until set.
class CTextUnitCursor {
 public:
  CTextUnitCursor() = default;
  virtual ~CTextUnitCursor() = default;

  void Set(const TextUnit* unit, int index) {
    unit_ = unit;
    index_ = unit ? index : -1;
  }
  void Reset() { Set(nullptr, -1); }
  const TextUnit* Unit() const { return unit_; }
  int Index() const { return index_; }

  // Values for an empty cursor in brackets.
  ::UnitType UnitType() const { return unit_ ? unit_->type : ::UnitType::None; }  // (None)
  std::int32_t TextPosition() const { return unit_ ? unit_->textPosition : 0; }  // (0)
  std::int32_t TextLength() const { return unit_ ? unit_->textLength : 0; }      // (0)
  UnitKind Kind() const { return unit_ ? KindOfUnit(*unit_) : UnitKind::None; }
  int SyllableIndex() const { return unit_ ? unit_->syllableIndex : -1; }  // (-1)
  int Tone() const { return unit_ ? unit_->tone : -1; }                    // (-1)
  std::uint16_t Code() const { return unit_ ? unit_->code : 0; }
  int BreakLevel() const { return unit_ ? unit_->breakLevel : 0; }
  int WordLength() const { return unit_ ? unit_->wordLength : 0; }
  const char* WrittenWord() const { return unit_ ? unit_->writtenWord : nullptr; }
  const char* SpokenWord() const { return unit_ ? unit_->spokenWord : nullptr; }
  // The bookmark name's length; copied (with its terminator) only when
  // `capacity` holds it. 0 when empty or too long.
  int BookmarkName(char16_t* buffer, int capacity) const;

 private:
  const TextUnit* unit_ = nullptr;
  int index_ = -1;
};

class CUtterance {
 public:
  CUtterance(CVoiceInstance* voice, bool eightBit);
  virtual ~CUtterance();
  CUtterance(const CUtterance&) = delete;
  CUtterance& operator=(const CUtterance&) = delete;

  CVoiceInstance* Voice() const { return voice_; }
  // The voice manager unbinds an utterance from its instance on release.
  void SetVoice(CVoiceInstance* voice) { voice_ = voice; }
  CTextUnitStore* Store() { return store_.get(); }
  const CTextUnitStore* Store() const { return store_.get(); }

  // Text inputs: as the store's (text_unit_store.h). Pronounced syllable
  // indices are checked against the loaded syllable table.
  bool AddText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
               const UnitAttributes& attributes, bool* sentenceEnd, bool* advance);
  bool AddTaggedText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
                     const UnitAttributes& attributes, PosTag tag, bool* sentenceEnd);
  bool AddContextText(const char16_t* text, std::int32_t* position, std::int32_t length, std::int32_t fragmentOffset,
                      const UnitAttributes& attributes, int contextCode, bool* sentenceEnd);
  bool AddBookmark(const char16_t* name, std::int32_t nameLength, std::int32_t textPosition,
                   const UnitAttributes& attributes, bool* sentenceEnd);
  bool AddSilence(std::uint32_t milliseconds, std::int32_t textPosition, const UnitAttributes& attributes,
                  bool* sentenceEnd);
  bool AddPronouncedUnits(std::span<const std::int32_t> syllables, std::span<const std::int32_t> tones,
                          std::int32_t textPosition, std::int32_t textLength, const UnitAttributes& attributes,
                          PosTag tag, bool* sentenceEnd);
  bool AddPronouncedWord(std::u16string_view written, std::u16string_view pronunciation, std::int32_t textPosition,
                         const UnitAttributes& attributes, bool* sentenceEnd, int contextCode);

  // Values above 127 give 127.
  void SetRate(std::int32_t value);
  void SetVolume(std::int32_t value);

  int Count() const;
  // True with the cursor on the unit; false with the cursor cleared when the
  // index is out of range.
  bool GetUnit(int index, CTextUnitCursor& cursor) const;
  bool IsSpelled(int index) const;
  void Clear();

  // Normalises the sentence, analyses its Chinese (with the user dictionary
  // of `userFolder`) and its English words, and expands its kept-aside
  // bookmarks and silences into units.
  bool RunFrontEnd(const std::string& userFolder);

 private:
  CVoiceInstance* voice_;
  std::unique_ptr<CTextUnitStore> store_;
};
