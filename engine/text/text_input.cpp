// The text inputs other than plain text: tagged text, context text,
// bookmarks, silences, pronounced syllables and pronounced English words.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/text/big5.h"
#include "engine/text/context_readers.h"
#include "engine/text/text_unit_store.h"
#include "platform/win32/codepage.h"

namespace {

// Tagged text, context text and pronounced words end the sentence once the store holds more units
// than this.
constexpr int kTaggedStoreLimit = 48;     // more units than this end the sentence
constexpr int kPronouncedStoreLimit = 29;
// wordLength and positionInWord are single bytes, so a word can span at most 255 units.
constexpr int kMaxWordUnits = 255;        // word length and position are bytes
// One slot of the name is kept for the terminator, so at most 127 characters are copied.
constexpr int kBookmarkNameChars = kBookmarkNameSize - 1;

// One character in the ANSI code page; nothing for what it cannot hold
// (reading an emoji as "?" would speak a question).
big5::Big5Char AnsiCharacter(char16_t ch, bool* held) {
  big5::Big5Char c;
  bool usedDefault = false;
  // Converts through code page 950. The character counts as held only if no default character was
  // used and one or two bytes came out. Otherwise the default-constructed Big5Char is returned and
  // the caller skips the character.
  const std::string bytes = kv::win32::toMultiByte(std::u16string_view(&ch, 1), 950, &usedDefault);
  *held = !usedDefault && !bytes.empty() && bytes.size() <= 2;
  if (!*held) return c;
  c.b0 = static_cast<std::uint8_t>(bytes[0]);
  c.bytes = static_cast<int>(bytes.size());
  if (c.bytes == 2) c.b1 = static_cast<std::uint8_t>(bytes[1]);
  return c;
}

void SetCharacter(TextUnit& unit, const big5::Big5Char& c) {
  unit.doubleByte = c.bytes == 2 ? 1 : 0;
  unit.code = c.bytes == 2 ? big5::Pair(c.b0, c.b1) : c.b0;
}

bool IsChineseCharacter(const TextUnit& unit) {
  return unit.doubleByte && big5::IsValid(unit.code) && !big5::IsSymbol(unit.code);
}

// ANSI text cut to `size` - 1 bytes without splitting a double-byte character.
void CopyWord(std::u16string_view text, char (&out)[kWordTextSize]) {
  const std::string bytes = kv::win32::toMultiByte(text, 950);
  std::size_t n = 0;
  while (n < bytes.size()) {
    const bool lead = static_cast<std::uint8_t>(bytes[n]) > 0x7F && n + 1 < bytes.size();
    const std::size_t width = lead ? 2 : 1;
    if (n + width > static_cast<std::size_t>(kWordTextSize - 1)) break;
    n += width;
  }
  std::memcpy(out, bytes.data(), n);
  out[n] = 0;
}

}  // namespace

// Reads from *position to the end of the text. Consecutive Chinese characters become one word;
// each other character becomes a word of one unit. Characters the code page cannot hold, blanks
// and control bytes are skipped. If Append fails, the units already added stay and *position is
// left unchanged.
bool CTextUnitStore::AddTaggedText(const char16_t* text, std::int32_t* position, std::int32_t length,
                                   std::int32_t fragmentOffset, const UnitAttributes& attributes, PosTag tag,
                                   bool* sentenceEnd) {
  if (!text || !position || !sentenceEnd) return false;
  if (length <= 0 || *position < 0 || *position >= length) return false;
  int runStart = -1;  // first unit of the run of Chinese characters in hand
  auto closeRun = [&](int end) {
    if (runStart < 0) return;
    // A run longer than a byte can count becomes several words.
    for (int w = runStart; w < end; w += kMaxWordUnits) {
      const int n = std::min(kMaxWordUnits, end - w);
      for (int k = 0; k < n; ++k) units_[static_cast<std::size_t>(w + k)].wordLength = static_cast<std::uint8_t>(n);
    }
    runStart = -1;
  };
  for (std::int32_t j = *position; j < length; ++j) {
    bool held;
    const big5::Big5Char c = AnsiCharacter(text[j], &held);
    if (!held) continue;
    if (c.bytes == 1 && (c.b0 < 0x21 || c.b0 > 0x7E)) continue;
    TextUnit unit = MakeTextUnit(attributes, fragmentOffset + j);
    SetCharacter(unit, c);
    SetWordTag(unit, tag);
    if (IsChineseCharacter(unit)) {
      if (runStart < 0) runStart = Count();
      // This numbering restarts at 1 every 255 units, matching the cut made in closeRun: the run's
      // unit 255 is position 1 of the second word.
      unit.positionInWord = static_cast<std::uint8_t>((Count() - runStart) % kMaxWordUnits + 1);
    } else {
      closeRun(Count());
      unit.wordLength = 1;
      unit.positionInWord = 1;
    }
    if (!Append(unit)) return false;
  }
  closeRun(Count());
  *position = 0;
  *sentenceEnd = Count() > kTaggedStoreLimit;
  return true;
}

// The reader for contextCode is checked before any unit is added. Controls other than the tab are
// dropped, and the tab and single bytes from 0x7F up become blanks. The new units are then given
// to the context reader, whose result is not checked here.
bool CTextUnitStore::AddContextText(const char16_t* text, std::int32_t* position, std::int32_t length,
                                    std::int32_t fragmentOffset, const UnitAttributes& attributes, int contextCode,
                                    bool* sentenceEnd) {
  if (!text || !position || !sentenceEnd) return false;
  if (length <= 0 || *position < 0 || *position >= length) return false;
  if (!ContextReaderForCode(contextCode)) return false;
  const int first = Count();
  for (std::int32_t j = *position; j < length; ++j) {
    bool held;
    big5::Big5Char c = AnsiCharacter(text[j], &held);
    if (!held) continue;
    if (c.bytes == 1) {
      if (c.b0 <= 8 || (c.b0 >= 10 && c.b0 <= 31)) continue;
      if (c.b0 == '\t' || c.b0 >= 0x7F) c.b0 = ' ';
    }
    TextUnit unit = MakeTextUnit(attributes, fragmentOffset + j);
    SetCharacter(unit, c);
    if (!Append(unit)) return false;
  }
  ReadContext(contextCode, first);
  *position = 0;
  *sentenceEnd = Count() > kTaggedStoreLimit;
  return true;
}

// An unknown code answers false. With no units from `first` on there is nothing to read, which
// counts as success. A reader that fails leaves its units marked for spelling out, and the call
// still answers true.
bool CTextUnitStore::ReadContext(int contextCode, int first) {
  const ContextReader reader = ContextReaderForCode(contextCode);
  if (!reader) return false;
  if (first >= Count()) return true;
  if (!reader(*this, first)) {
    // What the reader could not read is spelled out instead.
    for (int i = first; i < Count(); ++i) units_[static_cast<std::size_t>(i)].attributes.flags |= kAttrSpellOut;
  }
  return true;
}

bool CTextUnitStore::AddBookmark(const char16_t* name, std::int32_t nameLength, std::int32_t textPosition,
                                 const UnitAttributes& attributes, bool* sentenceEnd) {
  // A null name is accepted only with length 0, which gives an empty name.
  if (!sentenceEnd || nameLength < 0 || (!name && nameLength > 0)) return false;
  MarkupRecord record{};
  record.kind = UnitType::Bookmark;
  record.textPosition = textPosition;
  record.attributes = attributes;
  record.next = -1;
  const int n = std::min(nameLength, kBookmarkNameChars);
  if (n > 0) std::copy(name, name + n, record.payload.bookmarkName);
  record.payload.bookmarkName[n] = 0;
  // In an empty store the bookmark becomes a unit at once. Otherwise it is attached as markup to
  // the last unit, so the analysis sees only plain text until ExpandMarkup.
  if (Count() == 0) {
    if (!Append(UnitFromRecord(record))) return false;
  } else if (!AttachMarkup(Count() - 1, record)) {
    return false;
  }
  *sentenceEnd = Count() >= kSentenceUnitLimit;
  return true;
}

// Builds the same kind of record as AddBookmark and places it the same way: as a unit in an empty
// store, otherwise attached as markup to the last unit.
bool CTextUnitStore::AddSilence(std::uint32_t milliseconds, std::int32_t textPosition,
                                const UnitAttributes& attributes, bool* sentenceEnd) {
  if (!sentenceEnd) return false;
  MarkupRecord record{};
  record.kind = UnitType::Silence;
  record.textPosition = textPosition;
  record.attributes = attributes;
  record.next = -1;
  // A silence unit of 0 ms would read as a plain blank.
  record.payload.silenceMs = std::max<std::uint32_t>(milliseconds, 1);
  if (Count() == 0) {
    if (!Append(UnitFromRecord(record))) return false;
  } else if (!AttachMarkup(Count() - 1, record)) {
    return false;
  }
  *sentenceEnd = Count() >= kSentenceUnitLimit;
  return true;
}

bool CTextUnitStore::AddPronouncedUnits(std::span<const std::int32_t> syllables, std::span<const std::int32_t> tones,
                                        std::int32_t textPosition, std::int32_t textLength,
                                        const UnitAttributes& attributes, PosTag tag, bool* sentenceEnd,
                                        int syllableCount) {
  // Every pair is checked before any unit is added, so one bad tone or syllable index adds
  // nothing.
  if (!sentenceEnd || syllables.size() != tones.size()) return false;
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    if (tones[i] < 1 || tones[i] > 5) return false;
    if (syllables[i] < 1 || syllables[i] > syllableCount) return false;
  }
  const int count = static_cast<int>(syllables.size());
  // Room for all units is reserved first; if that fails, nothing is added.
  if (!Reserve(units_.size() + syllables.size())) return false;
  for (int i = 0; i < count; ++i) {
    // Every syllable gets the same text position and length, those of the whole pronounced span.
    TextUnit unit = MakeTextUnit(attributes, textPosition);
    unit.textLength = textLength;
    unit.doubleByte = 1;
    unit.code = kPlaceholderCode;
    unit.tone = static_cast<std::uint8_t>(tones[static_cast<std::size_t>(i)]);
    unit.syllableIndex = static_cast<std::uint16_t>(syllables[static_cast<std::size_t>(i)]);
    SetWordTag(unit, tag);
    // Words longer than a byte can count are cut into words of 255.
    const int wordStart = i - i % kMaxWordUnits;
    unit.wordLength = static_cast<std::uint8_t>(std::min(kMaxWordUnits, count - wordStart));
    unit.positionInWord = static_cast<std::uint8_t>(i - wordStart + 1);
    units_.push_back(unit);
  }
  *sentenceEnd = Count() > kPronouncedStoreLimit;
  return true;
}

// Makes one single-byte unit standing for the whole word. Because it has code 'a' and is not
// double-byte, KindOfUnit treats it as an English letter. The written and spoken forms are each
// cut to at most 49 bytes.
bool CTextUnitStore::AddPronouncedWord(std::u16string_view written, std::u16string_view pronunciation,
                                       std::int32_t textPosition, const UnitAttributes& attributes,
                                       bool* sentenceEnd, int contextCode) {
  if (!sentenceEnd) return false;
  TextUnit unit = MakeTextUnit(attributes, textPosition);
  // The length counts UTF-16 units of the written form as given, before any cut.
  unit.textLength = static_cast<std::int32_t>(written.size());
  unit.code = 'a';
  SetWordTag(unit, PosTag::PronouncedWord);
  unit.wordLength = 1;
  unit.positionInWord = 1;
  CopyWord(written, unit.writtenWord);
  CopyWord(pronunciation, unit.spokenWord);
  const int first = Count();
  if (!Append(unit)) return false;
  // A contextCode of 0 skips the context reading; otherwise the reader gets this one unit.
  if (contextCode != 0) ReadContext(contextCode, first);
  *sentenceEnd = Count() > kTaggedStoreLimit;
  return true;
}
