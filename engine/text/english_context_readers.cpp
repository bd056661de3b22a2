// The English number context readers: the context arrives as one English
// word unit (ePron/eNum) whose written text is read; the reading replaces it
// with one word unit per English word.
#include <cstring>
#include <string>
#include <vector>

#include "engine/text/context_readers.h"
#include "engine/text/english_numbers.h"
#include "engine/text/unit_editing.h"

namespace {

// The context's text: the word unit's written text, or, for a context that
// came in as characters, the characters themselves.
std::string ContextText(const CTextUnitStore& store, int first) {
  const TextUnit& head = *store.At(first);
  // A single remaining unit with written text supplies that text directly. Otherwise the context
  // is every unit from `first` to the end of the store, with the high byte of double-byte codes
  // first.
  if (store.Count() - first == 1 && head.writtenWord[0] != 0) return head.writtenWord;
  std::string text;
  for (int i = first; i < store.Count(); ++i) {
    const TextUnit& u = *store.At(i);
    if (u.doubleByte) text += static_cast<char>(u.code >> 8);
    text += static_cast<char>(u.code & 0xFF);
  }
  return text;
}

// Keeps only ASCII digits, for example "1,234" gives "1234".
std::string Digits(std::string_view text) {
  std::string d;
  for (char c : text)
    if (c >= '0' && c <= '9') d += c;
  return d;
}

// Replaces the context by one word unit per word of `reading`, each a copy
// of the context's first unit spanning the whole context.
void WriteWords(CTextUnitStore& store, int first, const std::string& reading) {
  TextUnit model = *store.At(first);
  const TextUnit& last = *store.At(store.Count() - 1);
  // A context of several units is reshaped into a one-code word unit whose text length covers
  // everything from the first unit to the last.
  if (store.Count() - first > 1) {
    model.textLength = SpanOf(model, last).length;
    model.code = 'a';
    model.doubleByte = 0;
    SetWordTag(model, PosTag::PronouncedWord);
    model.wordLength = 1;
    model.positionInWord = 1;
    model.spokenWord[0] = 0;
  }
  // The copies carry no markup.
  model.firstMarkup = -1;
  std::vector<TextUnit> words;
  std::size_t p = 0;
  // Words are split on spaces, tabs and newlines, and each one is cut to kWordTextSize − 1 bytes
  // plus the terminator. An empty reading produces no units at all.
  while (p < reading.size()) {
    const std::size_t start = reading.find_first_not_of(" \t\n", p);
    if (start == std::string::npos) break;
    std::size_t end = reading.find_first_of(" \t\n", start);
    if (end == std::string::npos) end = reading.size();
    TextUnit unit = model;
    const std::size_t n = std::min<std::size_t>(end - start, kWordTextSize - 1);
    std::memcpy(unit.writtenWord, reading.data() + start, n);
    unit.writtenWord[n] = 0;
    words.push_back(unit);
    p = end;
  }
  // The units from `first` onward are dropped through `keep`, which collects their bookmarks. The
  // store is cut back to `first`, then the kept units and the new words are appended. This reads
  // store.At(first - 1), so `first` must be at least 1.
  UnitListWriter keep(store, store.At(first - 1));
  for (int i = first; i < store.Count(); ++i) keep.Drop(*store.At(i));
  std::vector<TextUnit>& units = store.Units();
  units.resize(static_cast<std::size_t>(first));
  // A dropped first unit's bookmark leads the list (store.At(first - 1)
  // took the others).
  units.insert(units.end(), keep.Units().begin(), keep.Units().end());
  units.insert(units.end(), words.begin(), words.end());
}

bool ReadCardinal(CTextUnitStore& store, int first, bool teensStyle) {
  WriteWords(store, first, EnglishCardinal(Digits(ContextText(store, first)), teensStyle));
  return true;
}

}  // namespace

bool ReadEnglishCardinalContext(CTextUnitStore& store, int first) { return ReadCardinal(store, first, false); }

bool ReadEnglishYearContext(CTextUnitStore& store, int first) { return ReadCardinal(store, first, true); }

bool ReadEnglishOrdinalContext(CTextUnitStore& store, int first) {
  WriteWords(store, first, EnglishOrdinal(Digits(ContextText(store, first))));
  return true;
}

bool ReadEnglishDigitContext(CTextUnitStore& store, int first) {
  WriteWords(store, first, EnglishDigitWords(Digits(ContextText(store, first))));
  return true;
}

bool ReadEnglishDecimalContext(CTextUnitStore& store, int first) {
  const std::string text = ContextText(store, first);
  const std::size_t point = text.find('.');
  // Without a point, the text is read as a whole cardinal.
  if (point == std::string::npos) return ReadCardinal(store, first, false);
  WriteWords(store, first,
             EnglishCardinal(Digits(text.substr(0, point)), false) + "point" +
                 EnglishDigitWords(Digits(text.substr(point + 1))));
  return true;
}

bool ReadEnglishFractionContext(CTextUnitStore& store, int first) {
  const std::string text = ContextText(store, first);
  const std::size_t slash = text.find('/');
  // Without a slash, the text is read as a whole cardinal.
  if (slash == std::string::npos) return ReadCardinal(store, first, false);
  const std::string numerator = Digits(text.substr(0, slash));
  const std::string denominator = Digits(text.substr(slash + 1));
  // True when the digits equal `value` once leading zeros are dropped, so "01" counts as 1 and an
  // empty string as nothing.
  auto isValue = [](const std::string& digits, char value) {
    const std::size_t lead = digits.find_first_not_of('0');
    return lead != std::string::npos && lead + 1 == digits.size() && digits[lead] == value;
  };
  if (isValue(numerator, '1') && isValue(denominator, '2')) {
    WriteWords(store, first, "a half");
    return true;
  }
  std::string ordinal = EnglishOrdinal(denominator);
  // For a numerator other than 1, an "s" goes after the ordinal's last non-space character, and
  // any trailing spaces stay after it.
  if (!isValue(numerator, '1')) {
    const std::size_t end = ordinal.find_last_not_of(' ');
    if (end != std::string::npos) ordinal.insert(end + 1, "s");
  }
  WriteWords(store, first, EnglishCardinal(numerator, false) + ordinal);
  return true;
}

bool ReadEnglishRomanContext(CTextUnitStore& store, int first) {
  std::string reading;
  // When the Roman text cannot be read, this returns false and the store stays as it was.
  if (!RomanTextToEnglish(ContextText(store, first), &reading)) return false;
  WriteWords(store, first, reading);
  return true;
}
