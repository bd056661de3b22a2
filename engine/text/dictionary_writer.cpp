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

bool validReading(WORD reading) {
  const int tone = ReadingTone(reading);
  const int syllable = ReadingSyllable(reading);
  return tone >= 1 && tone <= 5 && syllable >= 1 && syllable <= kSyllableCount;
}

std::string hex(WORD code) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", code);
  return buf;
}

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
  bool Place(const std::vector<WORD>& readings, std::size_t& index) {
    if (auto it = placed_.find(readings); it != placed_.end()) {
      index = it->second;
      return true;
    }
    index = entries_.size();
    if (index > kReadingValueMask) return false;
    entries_.insert(entries_.end(), readings.begin(), readings.end());
    ++lists_;
    for (std::size_t n = 2; n <= readings.size(); ++n) {
      placed_.emplace(std::vector<WORD>(readings.begin(), readings.begin() + n), index);
    }
    return true;
  }
  const std::vector<WORD>& Entries() const { return entries_; }
  std::size_t Lists() const { return lists_; }

 private:
  std::vector<WORD> entries_;
  std::map<std::vector<WORD>, std::size_t> placed_;
  std::size_t lists_ = 0;
};

struct PlacedWord {
  int first;  // character index of the first character
  const DicWord* word;
  DWORD selectors;
};

bool laterCodes(const PlacedWord& a, const PlacedWord& b) {
  if (a.first != b.first) return a.first < b.first;
  return std::lexicographical_compare(a.word->codes.begin() + 1, a.word->codes.end(),
                                      b.word->codes.begin() + 1, b.word->codes.end());
}

bool sameWord(const PlacedWord& a, const PlacedWord& b) {
  return a.first == b.first && a.word->codes == b.word->codes;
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
  if (n == 0) return fail("no characters");
  if (n > kMaxWordsPerTable * 4) return fail("too many characters");
  DictionaryFigures figs;

  // Character readings, polyphones sharing their lists, longest lists first.
  PolyphoneTable polyphones;
  std::vector<WORD> readingField(n, 0);
  std::vector<std::size_t> order;
  for (std::size_t c = 0; c < n; ++c) {
    const auto& readings = chars[c].readings;
    if (readings.size() > static_cast<std::size_t>(kMaxCharacterReadings)) {
      return fail("character " + hex(CodeOfCharIndex(static_cast<int>(c))) +
                  " has more than 8 readings");
    }
    for (WORD r : readings) {
      if (!validReading(r))
        return fail("character " + hex(CodeOfCharIndex(static_cast<int>(c))) + ": bad reading");
    }
    if (readings.size() == 1) readingField[c] = readings[0];
    if (readings.size() >= 2) order.push_back(c);
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return chars[a].readings.size() > chars[b].readings.size();
  });
  for (std::size_t c : order) {
    std::size_t index = 0;
    if (!polyphones.Place(chars[c].readings, index))
      return fail("the polyphone table needs more than 8192 entries");
    readingField[c] = static_cast<WORD>(((chars[c].readings.size() - 1) << 13) | index);
  }
  figs.polyphoneCharacters = order.size();
  figs.polyphoneEntries = polyphones.Entries().size();
  figs.polyphoneLists = polyphones.Lists();

  // Character tags: one inline, more through the one-character tag list
  // with their per-tag readings and scores at the same positions.
  std::array<std::string, kMaxWordLength> tagLists;
  std::string tagReadings;
  std::string tagScores;
  std::vector<DWORD> charTags(n, 0);
  for (std::size_t c = 0; c < n; ++c) {
    std::vector<DicTagOption> options = chars[c].tags;
    if (options.empty()) options.push_back(DicTagOption{});
    if (options.size() > static_cast<std::size_t>(kMaxTagOptions))
      return fail("a character has more than 16 tags");
    for (const auto& o : options) {
      if (!IsTagNumber(TagNumber(o.tag)) || (o.reading != 0 && !validReading(o.reading))) {
        return fail("character " + hex(CodeOfCharIndex(static_cast<int>(c))) + ": bad tag option");
      }
    }
    if (options.size() == 1) {
      charTags[c] = static_cast<DWORD>(TagNumber(options[0].tag)) << 4;
      continue;
    }
    const std::size_t position = tagLists[0].size();
    if (position >= (1u << 28)) return fail("the tag list is too long");
    charTags[c] = static_cast<DWORD>(options.size() - 1) | static_cast<DWORD>(position << 4);
    for (const auto& o : options) {
      tagLists[0] += static_cast<char>(TagNumber(o.tag));
      kv::ByteWriter<std::string>(tagReadings).le16(o.reading);
      kv::ByteWriter<std::string>(tagScores).leFloat(o.score);
    }
  }

  // Words: checked, given their selectors, sorted within their first
  // character's range by the codes that follow.
  std::array<std::vector<PlacedWord>, kMaxWordLength + 1> words;
  for (const auto& w : contents.words) {
    const std::size_t length = w.codes.size();
    if (length < 2 || length > static_cast<std::size_t>(kMaxWordLength))
      return fail(describe(w) + ": bad length");
    if (w.readings.size() != length)
      return fail(describe(w) + ": one reading per character is needed");
    if (w.tags.empty() || w.tags.size() > static_cast<std::size_t>(kMaxTagOptions)) {
      return fail(describe(w) + ": needs 1 to 16 tags");
    }
    for (PosTag t : w.tags) {
      if (!IsTagNumber(TagNumber(t))) return fail(describe(w) + ": tag above 48");
    }
    DWORD selectors = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const int index = CharIndex(w.codes[i]);
      if (CodeOfCharIndex(index) != w.codes[i] || index >= static_cast<int>(n)) {
        return fail(describe(w) + ": " + hex(w.codes[i]) + " has no character record of its own");
      }
      const auto& readings = chars[index].readings;
      if (readings.size() <= 1) {
        if (w.readings[i] != (readings.empty() ? 0 : readings[0])) {
          return fail(describe(w) + ": a reading that its character lacks");
        }
        continue;
      }
      auto it = std::find(readings.begin(), readings.end(), w.readings[i]);
      if (it == readings.end()) return fail(describe(w) + ": a reading that its character lacks");
      selectors |= static_cast<DWORD>(it - readings.begin()) << (3 * i);
    }
    words[length].push_back(PlacedWord{CharIndex(w.codes[0]), &w, selectors});
  }
  for (int length = 2; length <= kMaxWordLength; ++length) {
    auto& list = words[length];
    std::sort(list.begin(), list.end(), laterCodes);
    if (std::adjacent_find(list.begin(), list.end(), sameWord) != list.end())
      return fail("a word is listed twice");
    if (list.size() > kMaxWordsPerTable) {
      return fail(std::to_string(list.size()) + " words of " + std::to_string(length) +
                  " characters: more than 16-bit ranges reach");
    }
    figs.wordsByLength[length] = list.size();
  }
  figs.wordsByLength[1] = n;

  // The body: polyphone table, T1 (with its closing record), T2..T5, the
  // tag lists, the per-tag readings and scores.
  std::string body;
  kv::ByteWriter out(body);
  const DWORD polyphoneAt = 0;
  for (WORD r : polyphones.Entries()) out.le16(r);
  std::array<DWORD, kMaxWordLength> tableAt{};
  tableAt[0] = static_cast<DWORD>(body.size());
  std::array<std::vector<std::size_t>, kMaxWordLength + 1> firstEntry;
  for (int length = 2; length <= kMaxWordLength; ++length) {
    auto& first = firstEntry[length];
    first.assign(n + 1, 0);
    for (const auto& p : words[length]) ++first[p.first + 1];
    for (std::size_t c = 1; c <= n; ++c) first[c] += first[c - 1];
  }
  for (std::size_t c = 0; c <= n; ++c) {
    const bool closing = c == n;
    out.le16(closing ? 0 : readingField[c]);
    out.u8(closing ? 0 : chars[c].frequency);
    out.le32(closing ? 0 : charTags[c]);
    for (int length = 2; length <= kMaxWordLength; ++length) out.le16(static_cast<WORD>(firstEntry[length][c]));
  }
  for (int length = 2; length <= kMaxWordLength; ++length) {
    tableAt[length - 1] = static_cast<DWORD>(body.size());
    for (const auto& p : words[length]) {
      const DicWord& w = *p.word;
      for (std::size_t i = 1; i < w.codes.size(); ++i) out.le16(w.codes[i]);
      out.u8(w.frequency);
      if (SelectorBytes(length) == 1) {
        out.u8(static_cast<BYTE>(p.selectors));
      } else {
        out.le16(static_cast<WORD>(p.selectors));
      }
      const std::size_t count = w.tags.size();
      DWORD packed = static_cast<DWORD>(count - 1);
      if (count <= 4) {
        for (std::size_t k = 0; k < count; ++k)
          packed |= static_cast<DWORD>(TagNumber(w.tags[k])) << (4 + 6 * k);
      } else {
        packed |= static_cast<DWORD>(tagLists[length - 1].size() << 4);
        for (PosTag t : w.tags) tagLists[length - 1] += static_cast<char>(TagNumber(t));
      }
      out.le32(packed);
    }
  }
  std::array<DWORD, kMaxWordLength> tagListAt{};
  for (int i = 0; i < kMaxWordLength; ++i) {
    tagListAt[i] = static_cast<DWORD>(body.size());
    body += tagLists[i];
  }
  const DWORD tagReadingsAt = static_cast<DWORD>(body.size());
  body += tagReadings;
  const DWORD tagScoresAt = static_cast<DWORD>(body.size());
  body += tagScores;

  std::string header(kDicHeaderSize, '\0');
  std::memcpy(header.data(), kDicMagic, kDicMagicSize);
  kv::storeLe16(header.data() + kDicVersionAt, kDicVersion);
  // Every field lies inside the fixed header.
  kv::ByteWriter fields(header);
  fields.patchLe32(kDicCountsAt, static_cast<DWORD>(n + 1));
  for (int length = 2; length <= kMaxWordLength; ++length) {
    fields.patchLe32(kDicCountsAt + 4 * (length - 1), static_cast<DWORD>(words[length].size()));
  }
  fields.patchLe32(kDicPolyphoneAt, polyphoneAt);
  for (int i = 0; i < kMaxWordLength; ++i) {
    fields.patchLe32(kDicTablesAt + 4 * i, tableAt[i]);
    fields.patchLe32(kDicTagListsAt + 4 * i, tagListAt[i]);
  }
  fields.patchLe32(kDicTagReadingsAt, tagReadingsAt);
  fields.patchLe32(kDicTagScoresAt, tagScoresAt);

  image = header + body;
  figs.bytes = image.size();
  if (figures) *figures = figs;
  return true;
}

bool WriteDictionaryFile(const std::filesystem::path& file, const DictionaryContents& contents,
                         DictionaryFigures* figures, std::string* error) {
  std::string image;
  if (!BuildDictionary(contents, image, figures, error)) return false;
  if (!kv::win32::writeFileAtomically(file, image)) {
    if (error)
      *error = file.string() + ": " + kv::win32::toUtf8(kv::win32::errorText(GetLastError()));
    return false;
  }
  return true;
}
