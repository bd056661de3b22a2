/*
 * Builds the bytes of mDic.dat from DictionaryContents and writes them to a file. BuildDictionary
 * checks the character count, then runs three passes: PlaceCharacterReadings fills the polyphone
 * table and each character's reading field, PackCharacterTags packs the character tag fields along
 * with the one-character tag list and its readings and scores, and PlaceWords checks each word,
 * works out its selectors and sorts it by length. WriteBody then lays out the body and records
 * where each part starts in a BodyLayout, and WriteHeader puts the magic, version, counts and
 * those offsets in front. TagTables is shared: WriteBody appends the longer words' tag lists to
 * the tables that PackCharacterTags began, so the passes must run in this order. The first pass
 * that fails stops the build with its reason.
 */
#include "engine/text/dictionary_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "engine/text/syllable_table.h"
#include "platform/base/byte_io.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"

namespace {

// Valid only when ReadingTone gives a tone of 1 to 5 and ReadingSyllable gives a syllable of 1 to
// kSyllableCount.
bool validReading(WORD reading) {
  const int tone = ReadingTone(reading);
  const int syllable = ReadingSyllable(reading);
  return tone >= 1 && tone <= 5 && syllable >= 1 && syllable <= kSyllableCount;
}

// Four upper-case, zero-padded hex digits, for example 0xA440 gives "A440". The 8-byte buffer
// holds those four digits and the terminator.
std::string hex(WORD code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

// Joins the codes with single spaces for refusal messages, for example codes A440 and A441 give
// "word A440 A441".
std::string describe(const DicWord& word) {
  std::string text;
  for (WORD code : word.codes) text += (text.empty() ? "" : " ") + hex(code);
  return "word " + text;
}

// The polyphone reading table: each list of two or more readings is stored
// once, and a list that begins another list already stored points into it,
// so that the 13-bit indices reach every polyphonic character.
class PolyphoneTable {
 public:
  // Returns the stored start index when the list, or a longer stored list it begins, is already
  // known, so nothing is appended. Otherwise the list is appended at the end, and each prefix of
  // two or more readings is recorded under that start. Example: placing {a,b,c} at 0 records {a,b}
  // and {a,b,c}, so a later {a,b} gets 0 and adds nothing. Because callers place longer lists
  // first, shorter ones can share this way.
  bool Place(const std::vector<WORD>& readings, std::size_t& index) {
    if (auto it = placed_.find(readings); it != placed_.end()) {
      index = it->second;
      return true;
    }
    // Only the start index must fit within kReadingValueMask. The list's own entries may run past
    // that limit.
    index = entries_.size();
    if (index > kReadingValueMask) return false;
    entries_.insert(entries_.end(), readings.begin(), readings.end());
    ++lists_;
    // Prefixes start at two readings, because a single reading is stored inline in the character
    // record and is never looked up here.
    for (std::size_t n = 2; n <= readings.size(); ++n) {
      placed_.emplace(std::vector<WORD>(readings.begin(), readings.begin() + n), index);
    }
    return true;
  }
  const std::vector<WORD>& Entries() const { return entries_; }
  std::size_t Lists() const { return lists_; }

 private:
  // entries_ holds the concatenated lists. placed_ maps every recorded prefix to its start. lists_
  // counts only the lists actually appended.
  std::vector<WORD> entries_;
  std::map<std::vector<WORD>, std::size_t> placed_;
  std::size_t lists_ = 0;
};

struct PlacedWord {
  int first;  // character index of the first character
  const DicWord* word;
  // Three bits per character, giving the position of the word's reading in that character's
  // reading list, with character i at bit 3·i.
  DWORD selectors;
};

// Sorts by first character index, then by the codes after the first. The first code itself need
// not be compared: PlaceWords only accepts codes that CharIndex maps back to themselves, so an
// equal index means an equal first code.
bool laterCodes(const PlacedWord& a, const PlacedWord& b) {
  if (a.first != b.first) return a.first < b.first;
  return std::lexicographical_compare(a.word->codes.begin() + 1, a.word->codes.end(),
                                      b.word->codes.begin() + 1, b.word->codes.end());
}

// After sorting with laterCodes, duplicate words end up next to each other, so this equality check
// finds them with adjacent_find.
bool sameWord(const PlacedWord& a, const PlacedWord& b) {
  return a.first == b.first && a.word->codes == b.word->codes;
}

// The character records' reading fields: a single reading inline, two or
// more as an index into the polyphone table, whose lists are shared, the
// longest placed first.
bool PlaceCharacterReadings(const std::vector<DicCharacter>& chars, PolyphoneTable& polyphones,
                            std::vector<WORD>& readingField, DictionaryFigures& figs, std::string& why) {
  const std::size_t n = chars.size();
  // A character with no readings keeps the field value 0.
  readingField.assign(n, 0);
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < n; ++c) {
    const auto& readings = chars[c].readings;
    // The count of readings is later stored less one in three bits, so more than
    // kMaxCharacterReadings cannot be stored.
    if (readings.size() > static_cast<std::size_t>(kMaxCharacterReadings)) {
      why = "character " + hex(CodeOfCharIndex(static_cast<int>(c))) + " has more than 8 readings";
      return false;
    }
    for (WORD r : readings) {
      if (!validReading(r)) {
        why = "character " + hex(CodeOfCharIndex(static_cast<int>(c))) + ": bad reading";
        return false;
      }
    }
    // One reading goes inline in the record. Two or more are queued for the polyphone table.
    if (readings.size() == 1) readingField[c] = readings[0];
    if (readings.size() >= 2) order.push_back(c);
  }
  // Sorting by list length, longest first, lets shorter lists find a longer list they begin. The
  // stable sort keeps characters of equal list size in index order, so the output is repeatable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return chars[a].readings.size() > chars[b].readings.size();
  });
  for (std::size_t c : order) {
    std::size_t index = 0;
    if (!polyphones.Place(chars[c].readings, index)) {
      why = "the polyphone table needs more than 8192 entries";
      return false;
    }
    // The reading count less one goes in the top three bits and the table index in the low
    // thirteen. Example: 3 readings at index 10 give (2<<13)|10 = 16394.
    readingField[c] = static_cast<WORD>(((chars[c].readings.size() - 1) << 13) | index);
  }
  figs.polyphoneCharacters = order.size();
  figs.polyphoneEntries = polyphones.Entries().size();
  figs.polyphoneLists = polyphones.Lists();
  return true;
}

// What the tags of the characters and words add to the file: the character
// records' tag fields, the tag lists of words of 1..5 characters, and the
// per-tag readings and scores of single characters.
struct TagTables {
  // characterTags has one field per character. lists[0] is the one-character tag list and
  // lists[1..4] serve words of 2..5 characters. readings and scores run in step with lists[0].
  std::vector<DWORD> characterTags;
  std::array<std::string, kMaxWordLength> lists;
  std::string readings;
  std::string scores;
};

// Character tags: one inline, more through the one-character tag list with
// their per-tag readings and scores at the same positions.
bool PackCharacterTags(const std::vector<DicCharacter>& chars, TagTables& tags, std::string& why) {
  const std::size_t n = chars.size();
  tags.characterTags.assign(n, 0);
  kv::ByteWriter readingsOut(tags.readings);
  kv::ByteWriter scoresOut(tags.scores);
  for (std::size_t c = 0; c < n; ++c) {
    std::vector<DicTagOption> options = chars[c].tags;
    // A character without tags is given one default DicTagOption, so it still gets an inline tag
    // field.
    if (options.empty()) options.push_back(DicTagOption{});
    if (options.size() > static_cast<std::size_t>(kMaxTagOptions)) {
      why = "a character has more than 16 tags";
      return false;
    }
    for (const auto& o : options) {
      // A reading of 0 is allowed and means the option has no reading of its own.
      if (!IsTagNumber(TagNumber(o.tag)) || (o.reading != 0 && !validReading(o.reading))) {
        why = "character " + hex(CodeOfCharIndex(static_cast<int>(c))) + ": bad tag option";
        return false;
      }
    }
    if (options.size() == 1) {
      // The option count less one, here 0, sits in the low four bits and the tag number above
      // them. A single option keeps no reading or score.
      tags.characterTags[c] = static_cast<DWORD>(TagNumber(options[0].tag)) << 4;
      continue;
    }
    const std::size_t position = tags.lists[0].size();
    // The list position has to fit in the 28 bits above the four-bit count.
    if (position >= (1u << 28)) {
      why = "the tag list is too long";
      return false;
    }
    // Example: 3 options starting at list position 5 give 2 | (5<<4) = 82.
    tags.characterTags[c] = static_cast<DWORD>(options.size() - 1) | static_cast<DWORD>(position << 4);
    // One tag byte goes into lists[0], with one reading and one score appended in the same order.
    // The k-th entry of each table therefore belongs to the same option.
    for (const auto& o : options) {
      tags.lists[0] += static_cast<char>(TagNumber(o.tag));
      readingsOut.le16(o.reading);
      scoresOut.leFloat(o.score);
    }
  }
  return true;
}

using PlacedWords = std::array<std::vector<PlacedWord>, kMaxWordLength + 1>;

// Words: checked, given their selectors, sorted within their first
// character's range by the codes that follow.
bool PlaceWords(const DictionaryContents& contents, PlacedWords& words, DictionaryFigures& figs, std::string& why) {
  // Words are bucketed by length, so slots 0 and 1 of `words` stay empty.
  const auto& chars = contents.characters;
  const std::size_t n = chars.size();
  auto refuse = [&](std::string reason) {
    why = std::move(reason);
    return false;
  };
  for (const auto& w : contents.words) {
    const std::size_t length = w.codes.size();
    if (length < 2 || length > static_cast<std::size_t>(kMaxWordLength)) return refuse(describe(w) + ": bad length");
    if (w.readings.size() != length) return refuse(describe(w) + ": one reading per character is needed");
    if (w.tags.empty() || w.tags.size() > static_cast<std::size_t>(kMaxTagOptions))
      return refuse(describe(w) + ": needs 1 to 16 tags");
    for (PosTag t : w.tags) {
      if (!IsTagNumber(TagNumber(t))) return refuse(describe(w) + ": tag above 48");
    }
    DWORD selectors = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const int index = CharIndex(w.codes[i]);
      // The code must map to an index that maps back to the same code, and that index must have a
      // character record.
      if (CodeOfCharIndex(index) != w.codes[i] || index >= static_cast<int>(n))
        return refuse(describe(w) + ": " + hex(w.codes[i]) + " has no character record of its own");
      const auto& readings = chars[index].readings;
      // A character with zero or one readings leaves its selector at 0. The word's reading must
      // then equal that reading, or 0 when the character has none.
      if (readings.size() <= 1) {
        if (w.readings[i] != (readings.empty() ? 0 : readings[0]))
          return refuse(describe(w) + ": a reading that its character lacks");
        continue;
      }
      auto it = std::find(readings.begin(), readings.end(), w.readings[i]);
      if (it == readings.end()) return refuse(describe(w) + ": a reading that its character lacks");
      // Example: if the second character (i = 1) uses its third reading, this adds 2<<3 = 16.
      selectors |= static_cast<DWORD>(it - readings.begin()) << (3 * i);
    }
    words[length].push_back(PlacedWord{CharIndex(w.codes[0]), &w, selectors});
  }
  for (int length = 2; length <= kMaxWordLength; ++length) {
    auto& list = words[length];
    // Sorting orders each length's table for its readers and brings duplicates together for the
    // check on the next line.
    std::sort(list.begin(), list.end(), laterCodes);
    if (std::adjacent_find(list.begin(), list.end(), sameWord) != list.end()) return refuse("a word is listed twice");
    // T1 stores 16-bit first-entry indices into each word table, so one table cannot hold more
    // words than kMaxWordsPerTable.
    if (list.size() > kMaxWordsPerTable) {
      return refuse(std::to_string(list.size()) + " words of " + std::to_string(length) +
                    " characters: more than 16-bit ranges reach");
    }
    figs.wordsByLength[length] = list.size();
  }
  // The one-character figure is the number of character records, not counting the closing record.
  figs.wordsByLength[1] = n;
  return true;
}

// Where the body's parts begin, for the header.
struct BodyLayout {
  DWORD polyphoneAt = 0;
  std::array<DWORD, kMaxWordLength> tableAt{};
  std::array<DWORD, kMaxWordLength> tagListAt{};
  DWORD tagReadingsAt = 0;
  DWORD tagScoresAt = 0;
};

// The body: polyphone table, T1 (with its closing record), T2..T5, the tag
// lists, the per-tag readings and scores. Words with five or more tags add
// to the tag lists of their length here.
std::string WriteBody(const std::vector<DicCharacter>& chars, const PolyphoneTable& polyphones,
                      const std::vector<WORD>& readingField, TagTables& tags, const PlacedWords& words,
                      BodyLayout& layout) {
  const std::size_t n = chars.size();
  std::string body;
  kv::ByteWriter out(body);
  // Offsets are relative to the start of the body, and the polyphone table comes first at offset
  // 0.
  layout.polyphoneAt = 0;
  for (WORD r : polyphones.Entries()) out.le16(r);
  layout.tableAt[0] = static_cast<DWORD>(body.size());
  // firstEntry[length][c] is the index of character c's first word of that length, found by
  // counting words per first character and taking running sums. Example: n = 3 and words first at
  // 0, 0 and 2 give counts [0,2,0,1] and sums [0,2,2,3]. Character 1's range is then empty, and
  // the closing record holds 3.
  std::array<std::vector<std::size_t>, kMaxWordLength + 1> firstEntry;
  for (int length = 2; length <= kMaxWordLength; ++length) {
    auto& first = firstEntry[length];
    first.assign(n + 1, 0);
    for (const auto& p : words[length]) ++first[p.first + 1];
    for (std::size_t c = 1; c <= n; ++c) first[c] += first[c - 1];
  }
  // The loop writes one record per character plus a closing record. The closing record is zero
  // apart from its first-entry indices, which mark where the last character's ranges end.
  for (std::size_t c = 0; c <= n; ++c) {
    const bool closing = c == n;
    out.le16(closing ? 0 : readingField[c]);
    out.u8(closing ? 0 : chars[c].frequency);
    out.le32(closing ? 0 : tags.characterTags[c]);
    // The cast to 16 bits holds, because PlaceWords already limited each table to
    // kMaxWordsPerTable words.
    for (int length = 2; length <= kMaxWordLength; ++length) out.le16(static_cast<WORD>(firstEntry[length][c]));
  }
  for (int length = 2; length <= kMaxWordLength; ++length) {
    layout.tableAt[length - 1] = static_cast<DWORD>(body.size());
    for (const auto& p : words[length]) {
      const DicWord& w = *p.word;
      // The first code is left out, because the T1 record that owns the range already gives it.
      for (std::size_t i = 1; i < w.codes.size(); ++i) out.le16(w.codes[i]);
      out.u8(w.frequency);
      // SelectorBytes(length) decides whether this length's selectors take one byte or two.
      if (SelectorBytes(length) == 1) {
        out.u8(static_cast<BYTE>(p.selectors));
      } else {
        out.le16(static_cast<WORD>(p.selectors));
      }
      const std::size_t count = w.tags.size();
      // Up to four tags are stored inline, six bits each from bit 4, with the count less one in
      // the low four bits. Example: tags 3 and 7 give 1 | 3<<4 | 7<<10 = 7217. Five or more tags
      // store a position in this length's tag list instead.
      DWORD packed = static_cast<DWORD>(count - 1);
      if (count <= 4) {
        for (std::size_t k = 0; k < count; ++k) packed |= static_cast<DWORD>(TagNumber(w.tags[k])) << (4 + 6 * k);
      } else {
        packed |= static_cast<DWORD>(tags.lists[length - 1].size() << 4);
        for (PosTag t : w.tags) tags.lists[length - 1] += static_cast<char>(TagNumber(t));
      }
      out.le32(packed);
    }
  }
  // The tag lists can only be written once all tables are done, because the loop above still
  // appends to lists[1..4].
  for (int i = 0; i < kMaxWordLength; ++i) {
    layout.tagListAt[i] = static_cast<DWORD>(body.size());
    body += tags.lists[i];
  }
  layout.tagReadingsAt = static_cast<DWORD>(body.size());
  body += tags.readings;
  layout.tagScoresAt = static_cast<DWORD>(body.size());
  body += tags.scores;
  return body;
}

std::string WriteHeader(std::size_t characters, const PlacedWords& words, const BodyLayout& layout) {
  // The header is fixed-size and zero-filled, so any field not patched below reads as 0.
  std::string header(kDicHeaderSize, '\0');
  std::memcpy(header.data(), kDicMagic, kDicMagicSize);
  kv::storeLe16(header.data() + kDicVersionAt, kDicVersion);
  // Every field lies inside the fixed header.
  kv::ByteWriter fields(header);
  // The T1 count includes the closing record.
  fields.patchLe32(kDicCountsAt, static_cast<DWORD>(characters + 1));
  for (int length = 2; length <= kMaxWordLength; ++length) {
    fields.patchLe32(kDicCountsAt + 4 * (length - 1), static_cast<DWORD>(words[length].size()));
  }
  fields.patchLe32(kDicPolyphoneAt, layout.polyphoneAt);
  for (int i = 0; i < kMaxWordLength; ++i) {
    fields.patchLe32(kDicTablesAt + 4 * i, layout.tableAt[i]);
    fields.patchLe32(kDicTagListsAt + 4 * i, layout.tagListAt[i]);
  }
  fields.patchLe32(kDicTagReadingsAt, layout.tagReadingsAt);
  fields.patchLe32(kDicTagScoresAt, layout.tagScoresAt);
  return header;
}

}  // namespace

bool BuildDictionary(const DictionaryContents& contents, std::string& image,
                     DictionaryFigures* figures, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  const auto& chars = contents.characters;
  const std::size_t n = chars.size();
  // Zero characters are refused, as is more than four times kMaxWordsPerTable characters.
  if (n == 0) return fail("no characters");
  if (n > kMaxWordsPerTable * 4) return fail("too many characters");
  DictionaryFigures figs;
  std::string why;

  PolyphoneTable polyphones;
  std::vector<WORD> readingField;
  if (!PlaceCharacterReadings(chars, polyphones, readingField, figs, why)) return fail(why);
  TagTables tags;
  // PackCharacterTags has to run before WriteBody, because WriteBody appends word tag lists to the
  // TagTables this call fills.
  if (!PackCharacterTags(chars, tags, why)) return fail(why);
  PlacedWords words;
  if (!PlaceWords(contents, words, figs, why)) return fail(why);

  BodyLayout layout;
  const std::string body = WriteBody(chars, polyphones, readingField, tags, words, layout);
  // The header comes first, but its offsets stay relative to the body.
  image = WriteHeader(n, words, layout) + body;
  figs.bytes = image.size();
  // Figures are handed out only when the build succeeds.
  if (figures) *figures = figs;
  return true;
}

bool WriteDictionaryFile(const std::filesystem::path& file, const DictionaryContents& contents,
                         DictionaryFigures* figures, std::string* error) {
  std::string image;
  if (!BuildDictionary(contents, image, figures, error)) return false;
  // When the write fails, the error text comes from GetLastError.
  if (!kv::win32::writeFileAtomically(file, image)) {
    if (error)
      *error = file.string() + ": " + kv::win32::toUtf8(kv::win32::errorText(GetLastError()));
    return false;
  }
  return true;
}
