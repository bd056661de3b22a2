/*
 * Walks SAPI's fragment list one sentence at a time and feeds each fragment's text, silence,
 * bookmark, phone ids or unknown tag into the utterance. For each fragment, ParseTextFragments
 * builds an attribute block and dispatches on the action. position_ keeps the place inside a
 * fragment that a sentence end has split, and current_ advances only when position_ is back at 0.
 * ApplyTag can consume a tag together with the text and end tag it encloses by moving current_ to
 * the end-tag fragment. PronounceToUnits turns phone ids into items, and ReadPronunciation groups
 * those items into words.
 */
#include "engine/sapi/fragment_walker.h"

#include <algorithm>
#include <string_view>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/fragment_tags.h"
#include "engine/sapi/phone_code.h"
#include "engine/text/utterance.h"
#include "platform/base/diagnostics.h"

namespace {

// Syllable ids become syllable indices through SyllableIndexOfCode; tone ids 10..14 become tones
// 1..5.
constexpr SPPHONEID kFirstSyllableId = 15;
constexpr SPPHONEID kLastSyllableId = 422;
constexpr SPPHONEID kFirstToneId = 10;
constexpr SPPHONEID kLastToneId = 14;
constexpr SPPHONEID kSyllableBoundaryId = 1;

// Separator texts of the phone ids 1..7.
constexpr const char16_t* kSeparators[] = {u"", u"！", u"", u"，", u"。", u"？", u" "};

bool IsSeparatorId(SPPHONEID id) { return id >= 1 && id <= 7; }
bool IsSyllableId(SPPHONEID id) { return id >= kFirstSyllableId && id <= kLastSyllableId; }
bool IsToneId(SPPHONEID id) { return id >= kFirstToneId && id <= kLastToneId; }

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

bool IsTextAction(SPVACTIONS action) { return action == SPVA_Speak || action == SPVA_SpellOut; }

std::u16string_view TextOf(const SPVTEXTFRAG& fragment) {
  if (!fragment.pTextStart) return {};
  return {fragment.pTextStart, fragment.ulTextLen};
}

std::int32_t OffsetOf(const SPVTEXTFRAG& fragment) { return static_cast<std::int32_t>(fragment.ulTextSrcOffset); }

// The tags' texts are bytes; each becomes the UTF-16 unit of the same value.
std::u16string Widen(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  // Going through unsigned char makes a byte such as 0xE9 become U+00E9 rather than a
  // sign-extended value.
  for (char c : bytes) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
  return out;
}

// The English number tags: `<eNum Cardinal>` or `<eContext ID="number_cardinal">`.
struct NumberTag {
  const char* eNumName;
  const char* contextValue;
  const char16_t* readerContext;
};

constexpr NumberTag kNumberTags[] = {
    {"eNum Cardinal", "number_cardinal", u"english_number_cardinal"},
    {"eNum Decimal", "number_decimal", u"english_number_decimal"},
    {"eNum Digit", "number_digit", u"english_number_digit"},
    {"eNum Fraction", "number_fraction", u"english_number_fraction"},
    {"eNum Ordinal", "number_ordinal", u"english_number_ordinal"},
    {"eNum Roman", "number_roman", u"english_number_roman"},
    {"eNum Year", "number_year", u"english_number_year"},
};

// The first matching row wins. The eContext form matches only when the tag encloses text closed by
// an eContext end tag, so a self-closed eContext finds no row.
const NumberTag* FindNumberTag(const ScannedTag& tag, const std::string& closing) {
  for (const NumberTag& row : kNumberTags) {
    if (SameTagText(tag.name, row.eNumName)) return &row;
    if (SameTagText(tag.name, "eContext ID") && SameTagText(tag.value, row.contextValue) &&
        SameTagText(closing, "eContext"))
      return &row;
  }
  return nullptr;
}

}  // namespace

bool PronounceToUnits(const SPPHONEID* ids, std::size_t* position, std::u16string* separator, bool* done,
                      std::vector<PronouncedItem>& items) {
  items.clear();
  *done = false;
  if (!ids || ids[*position] == 0) {
    *done = true;
    return false;
  }
  bool meaningful = false;
  std::size_t p = *position;
  // The loop stops at the terminator or at kMaxPronouncedItems; in the latter case `*position` is
  // left mid-list for the next call.
  while (ids[p] != 0 && items.size() < kMaxPronouncedItems) {
    const SPPHONEID id = ids[p];
    PronouncedItem item;
    item.id = id;
    ++p;
    if (IsSeparatorId(id)) {
      item.kind = PronouncedItem::Kind::Separator;
      item.separator = kSeparators[id - 1];
      *separator = item.separator;
      meaningful = true;
    } else if (IsSyllableId(id)) {
      item.kind = PronouncedItem::Kind::Syllable;
      item.syllableIndex = SyllableIndexOfCode(id);
      // The tone id follows its syllable; a syllable that ends the list has
      // none, and the terminator is not stepped over.
      if (ids[p] != 0) {
        // The id after a syllable is consumed even when it is no tone id, so that id never becomes
        // an item of its own.
        if (IsToneId(ids[p])) {
          // Worked: ids {200, 12, 4, 0} give a syllable with tone 12 − 10 + 1 = 3 and a separator;
          // the call answers true and leaves `*position` at 3, where the next call finds the
          // terminator.
          item.tone = ids[p] - kFirstToneId + 1;
          meaningful = true;
        }
        ++p;
      }
    }
    items.push_back(item);
  }
  *position = p;
  return meaningful;
}

void CFragmentWalker::Start(const SPVTEXTFRAG* head) {
  current_ = head;
  position_ = 0;
  sentenceEnd_ = false;
}

HRESULT CFragmentWalker::ParseTextFragments(CUtterance& utterance, const std::string& userFolder) {
  // With no fragment list, S_FALSE is answered and the utterance is left untouched, because it is
  // cleared only below.
  if (!current_) return S_FALSE;
  utterance.Clear();
  sentenceEnd_ = false;
  while (current_) {
    const SPVTEXTFRAG& fragment = *current_;
    UnitAttributes block;
    ApplyFragmentState(&fragment.State, &block);
    // The name is copied after the state is applied, because ApplyFragmentState zeroes the whole
    // block.
    CopyPitchInfoName(block);
    bool ok = true;
    bool ended = false;
    switch (fragment.State.eAction) {
      case SPVA_Speak:
      case SPVA_SpellOut:
        ok = ReadText(utterance, fragment, block);
        break;
      case SPVA_Silence:
        ok = utterance.AddSilence(fragment.State.SilenceMSecs, OffsetOf(fragment), block, &ended);
        position_ = 0;
        break;
      case SPVA_Bookmark: {
        const std::u16string_view name = TextOf(fragment);
        ok = utterance.AddBookmark(name.data(), static_cast<std::int32_t>(name.size()), OffsetOf(fragment), block,
                                   &ended);
        position_ = 0;
        break;
      }
      case SPVA_Pronounce:
        ok = ReadPronunciation(utterance, fragment, block);
        break;
      case SPVA_ParseUnknownTag:
        ok = ApplyTag(utterance, block, userFolder);
        break;
      default:
        position_ = 0;
        break;
    }
    if (!ok) {
      // For a pronunciation, position_ indexes phone ids rather than text, so only the fragment's
      // offset is reported.
      kv::diagnosticf("engine", "the text at position %d could not be read; the request ends there",
                   OffsetOf(fragment) + (fragment.State.eAction == SPVA_Pronounce ? 0 : position_));
      current_ = nullptr;
      position_ = 0;
      return E_FAIL;
    }
    sentenceEnd_ = sentenceEnd_ || ended;
    // A nonzero position_ means the fragment still has unread text or ids, so it is read again
    // from there. After ApplyTag has consumed an element, this step passes over its end tag.
    if (position_ == 0) current_ = current_->pNext;
    if (sentenceEnd_) {
      // A sentence end with no units is dropped, and the walk goes on into the following
      // fragments.
      if (utterance.Count() > 0) return S_OK;
      sentenceEnd_ = false;
    }
  }
  return utterance.Count() > 0 ? S_OK : S_FALSE;
}

bool CFragmentWalker::ReadText(CUtterance& utterance, const SPVTEXTFRAG& fragment, const UnitAttributes& block) {
  const std::u16string_view text = TextOf(fragment);
  const auto length = static_cast<std::int32_t>(text.size());
  // A fragment read to its last unit is also closed here: the next call finds position_ == length
  // and resets it to 0.
  if (length <= 0 || position_ < 0 || position_ >= length) {
    position_ = 0;
    return true;
  }
  // Blanks before a sentence's first unit say nothing; between units they
  // keep words apart and are read.
  if (utterance.Count() == 0 && std::all_of(text.begin() + position_, text.end(), IsBlank)) {
    position_ = 0;
    return true;
  }
  const std::int32_t entry = position_;
  const std::optional<PosTag> tag = PartOfSpeechTag(fragment.State.ePartOfSpeech);
  const int context = ContextCodeFromName(fragment.State.Context.pCategory);
  bool ended = false;
  bool ok;
  // A part of speech wins over a context, and a context code of 0, 101 or 102 falls through to
  // plain text.
  if (tag) {
    ok = utterance.AddTaggedText(text.data(), &position_, length, OffsetOf(fragment), block, *tag, &ended);
  } else if (IsReaderContext(context)) {
    ok = utterance.AddContextText(text.data(), &position_, length, OffsetOf(fragment), block, context, &ended);
  } else {
    bool advance = false;
    ok = utterance.AddText(text.data(), &position_, length, OffsetOf(fragment), block, &ended, &advance);
  }
  if (!ok) return false;
  // Every call must move on, or the walk would never end.
  if (position_ != 0 && (position_ <= entry || position_ > length)) return false;
  sentenceEnd_ = sentenceEnd_ || ended;
  return true;
}

bool CFragmentWalker::ReadPronunciation(CUtterance& utterance, const SPVTEXTFRAG& fragment,
                                        const UnitAttributes& block) {
  const SPPHONEID* ids = fragment.State.pPhoneIds;
  if (!ids) {
    position_ = 0;
    return true;
  }
  // position_ resumes a list that kMaxPronouncedItems or a sentence end has split.
  std::size_t p = static_cast<std::size_t>(position_);
  std::vector<PronouncedItem> items;
  std::u16string lastSeparator;
  bool done = false;
  const bool meaningful = PronounceToUnits(ids, &p, &lastSeparator, &done, items);
  if (done) {
    position_ = 0;
    return true;
  }
  // The next call goes on after these items (and finds the end).
  position_ = static_cast<std::int32_t>(p);
  // Items with no separator and no tone add nothing, yet the position has already moved on, so the
  // list is still used up over later calls.
  if (!meaningful) return true;

  // A pronunciation without a part of speech gives its units tag 1, as a
  // Zhuyin letter of the text has.
  const PosTag tag = PartOfSpeechTag(fragment.State.ePartOfSpeech).value_or(PosTag::Conjunction);
  // Syllables in a row are one word; a separator ends it and is read as its
  // text. Ids the engine does not use are skipped.
  std::vector<std::int32_t> syllables;
  std::vector<std::int32_t> tones;
  auto flush = [&]() -> bool {
    if (syllables.empty()) return true;
    bool ended = false;
    const bool ok = utterance.AddPronouncedUnits(syllables, tones, OffsetOf(fragment),
                                                 static_cast<std::int32_t>(fragment.ulTextLen), block, tag, &ended);
    sentenceEnd_ = sentenceEnd_ || ended;
    syllables.clear();
    tones.clear();
    return ok;
  };
  for (const PronouncedItem& item : items) {
    if (item.kind == PronouncedItem::Kind::Syllable) {
      syllables.push_back(item.syllableIndex);
      tones.push_back(item.tone);
    } else if (item.kind == PronouncedItem::Kind::Separator && item.id != kSyllableBoundaryId) {
      if (!flush() || !ReadSeparator(utterance, item.separator, fragment, block)) return false;
    }
  }
  return flush();
}

bool CFragmentWalker::ReadSeparator(CUtterance& utterance, const std::u16string& text, const SPVTEXTFRAG& fragment,
                                    const UnitAttributes& block) {
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t position = 0;
  while (position < length) {
    bool ended = false;
    bool advance = false;
    const std::int32_t entry = position;
    if (!utterance.AddText(text.data(), &position, length, OffsetOf(fragment), block, &ended, &advance)) return false;
    sentenceEnd_ = sentenceEnd_ || ended;
    // 0 means AddText finished the text; any other position must have moved forward, or the
    // separator would loop for ever.
    if (position == 0) break;
    if (position <= entry) return false;
  }
  return true;
}

bool CFragmentWalker::ApplyTag(CUtterance& utterance, const UnitAttributes& block, const std::string& userFolder) {
  const SPVTEXTFRAG* tagFragment = current_;
  position_ = 0;
  const ScannedTag tag = ScanTag(TextOf(*tagFragment), OffsetOf(*tagFragment));
  // An end tag met on its own closes nothing the engine opened.
  if (tag.endTag) return true;

  // A start tag encloses the next fragment when that is text and the one
  // after it ends the tag (its name a prefix of the tag's name).
  std::string enclosed;
  std::string closing;
  std::int32_t enclosedPosition = OffsetOf(*tagFragment);
  const SPVTEXTFRAG* closingFragment = nullptr;
  const SPVTEXTFRAG* next = tagFragment->pNext;
  if (!tag.selfClosed && next && IsTextAction(next->State.eAction) && next->pNext &&
      next->pNext->State.eAction == SPVA_ParseUnknownTag) {
    const std::u16string_view endText = TextOf(*next->pNext);
    const std::string name = ClosingName(endText);
    // Example: `<ePron sym="x">` has the name "ePron sym", and `</ePron>` has the closing name
    // "ePron", a prefix of it, so the middle fragment is enclosed.
    if (ScanTag(endText, 0).endTag && !name.empty() && TagTextStartsWith(tag.name, name)) {
      closingFragment = next->pNext;
      closing = name;
      std::int32_t first = 0;
      enclosed = EnclosedText(TextOf(*next), &first);
      // first is the index of the first non-blank character; with no enclosed text, the tag's own
      // offset stays.
      if (!enclosed.empty()) enclosedPosition = OffsetOf(*next) + first;
    }
  }

  bool ended = false;
  bool ok = true;
  if (SameTagText(tag.name, "ePron sym") && (closing.empty() || SameTagText(closing, "ePron"))) {
    if (!enclosed.empty() || !tag.value.empty())
      ok = utterance.AddPronouncedWord(Widen(enclosed), Widen(tag.value), enclosedPosition, block, &ended, 0);
  } else if (const NumberTag* number = FindNumberTag(tag, closing)) {
    const bool fromValue = enclosed.empty();
    const std::string& written = fromValue ? tag.value : enclosed;
    // valuePosition is −1 when no quote was read, and max then picks the tag's offset.
    const std::int32_t position = fromValue ? std::max(tag.valuePosition, OffsetOf(*tagFragment)) : enclosedPosition;
    // The reader context name becomes its code, so english_number_cardinal gives 73.
    if (!written.empty())
      ok = utterance.AddPronouncedWord(Widen(written), u"", position, block, &ended,
                                       ContextCodeFromName(number->readerContext));
  } else if (SameTagText(tag.name, "PitchInfo filename") && closing.empty()) {
    // Only an unenclosed tag counts. A refused name is logged inside SetPitchInfoName, and ok
    // stays true.
    SetPitchInfoName(tag.value, userFolder);
  } else if (closingFragment && TagTextStartsWith(closing, tag.name)) {
    // An element the engine does not know: its content is walked as text
    // (sentence by sentence) and its end tag is then passed over.
    return true;
  }
  sentenceEnd_ = sentenceEnd_ || ended;
  // The element is used up, its content included.
  if (closingFragment) current_ = closingFragment;
  return ok;
}
