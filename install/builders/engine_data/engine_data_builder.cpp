#include "install/builders/engine_data/engine_data_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>

#include "engine/text/big5.h"
#include "install/builders/engine_data/word_classes.h"
#include "platform/win32/codepage.h"

namespace {

struct Word {
  std::u16string text;
  std::vector<WORD> codes;
  std::vector<WORD> readings;
  std::uint32_t frequency;
  std::size_t order;  // position in chewing's tree: ties keep it
};

// The Big5 code of a character, when it has one that names its own
// dictionary record (0 otherwise); each character converted once.
WORD big5CodeOnce(char16_t ch) {
  bool lossy = false;
  const std::string bytes = kv::win32::toMultiByte(std::u16string_view(&ch, 1), CP_BIG5, &lossy);
  if (lossy || bytes.size() != 2) return 0;
  const WORD code = big5::Pair(bytes[0], bytes[1]);
  const int index = CharIndex(code);
  return CodeOfCharIndex(index) == code && index < kBig5CharIndexCount ? code : 0;
}

bool big5Code(char16_t ch, WORD& code) {
  static std::unordered_map<char16_t, WORD> known;
  auto it = known.find(ch);
  if (it == known.end()) it = known.emplace(ch, big5CodeOnce(ch)).first;
  code = it->second;
  return code != 0;
}

char16_t characterOfIndex(int index) {
  const WORD code = CodeOfCharIndex(index);
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  const std::u16string text = kv::win32::toWide(std::string_view(bytes, 2), CP_BIG5);
  return text.size() == 1 && text[0] != u'\uFFFD' ? text[0] : 0;
}

bool moreFrequent(const Word* a, const Word* b) {
  if (a->frequency != b->frequency) return a->frequency > b->frequency;
  return a->order < b->order;
}

// Readings chewing gives each character alone, in its order (by character
// index), and the words by their characters, each with its most frequent
// reading.
struct ChewingReadings {
  std::vector<std::vector<WORD>> alone;
  std::map<std::vector<WORD>, Word> words;
};

ChewingReadings CollectPhrases(const std::vector<ChewingPhrase>& phrases, BuilderFigures& figures) {
  ChewingReadings out;
  out.alone.resize(kBig5CharIndexCount);
  std::size_t order = 0;
  for (const auto& p : phrases) {
    const std::size_t length = p.text.size();
    if (length > static_cast<std::size_t>(kMaxWordLength)) {
      ++figures.tooLong;
      continue;
    }
    std::vector<WORD> codes(length);
    bool big5 = length > 0;
    for (std::size_t i = 0; i < length && big5; ++i) big5 = big5Code(p.text[i], codes[i]);
    if (!big5) {
      ++figures.notBig5;
      continue;
    }
    std::vector<WORD> readings(length, 0);
    bool known = p.syllables.size() == length;
    for (std::size_t i = 0; i < length && known; ++i) {
      readings[i] = ReadingOfChewingSyllable(p.syllables[i]);
      known = readings[i] != 0;
    }
    if (!known) {
      ++figures.unknownSyllable;
      continue;
    }
    if (length == 1) {
      auto& list = out.alone[CharIndex(codes[0])];
      if (std::find(list.begin(), list.end(), readings[0]) == list.end()) list.push_back(readings[0]);
      continue;
    }
    auto [it, added] = out.words.try_emplace(codes, Word{p.text, codes, readings, p.frequency, order++});
    if (!added) {
      ++figures.otherReadings;
      if (p.frequency > it->second.frequency) {
        it->second.readings = readings;
        it->second.frequency = p.frequency;
      }
    }
  }
  return out;
}

// Each table addresses at most 65535 words: the most frequent stay.
std::vector<const Word*> KeepMostFrequent(const std::map<std::vector<WORD>, Word>& words, BuilderFigures& figures) {
  std::array<std::vector<const Word*>, kMaxWordLength + 1> byLength;
  for (const auto& [codes, w] : words) byLength[w.codes.size()].push_back(&w);
  std::vector<const Word*> kept;
  for (std::size_t length = 2; length < byLength.size(); ++length) {
    auto& list = byLength[length];
    std::sort(list.begin(), list.end(), moreFrequent);
    if (list.size() > kMaxWordsPerTable) {
      figures.wordsCut[length] = list.size() - kMaxWordsPerTable;
      list.resize(kMaxWordsPerTable);
    }
    kept.insert(kept.end(), list.begin(), list.end());
  }
  return kept;
}

// A character's readings: the one most used (in the kept words, weighted by
// their frequencies) first, as it is read alone; then the others that words
// use, at most eight in all, in value order so that characters with the
// same readings share one list. A reading no word uses could never be
// chosen, so it is not kept.
std::vector<DicCharacter> CharacterRecords(const std::vector<std::vector<WORD>>& alone,
                                           const std::vector<const Word*>& kept, BuilderFigures& figures) {
  const int characters = kBig5CharIndexCount;
  std::vector<std::map<WORD, std::uint64_t>> usage(characters);
  for (const Word* w : kept) {
    for (std::size_t i = 0; i < w->codes.size(); ++i) usage[CharIndex(w->codes[i])][w->readings[i]] += w->frequency + 1;
  }
  std::vector<DicCharacter> records(characters);
  for (int c = 0; c < characters; ++c) {
    auto& record = records[c];
    const char16_t ch = characterOfIndex(c);
    record.frequency = 1;  // chewing has no frequencies of characters alone
    record.tags = {DicTagOption{TagOfWord(std::u16string_view(&ch, ch ? 1 : 0))}};
    std::vector<WORD> candidates = alone[c];
    for (const auto& [reading, count] : usage[c]) {
      if (std::find(candidates.begin(), candidates.end(), reading) == candidates.end()) candidates.push_back(reading);
    }
    if (candidates.empty()) {
      ++figures.charactersWithout;
      continue;
    }
    ++figures.charactersWithReadings;
    auto used = [&](WORD r) {
      auto it = usage[c].find(r);
      return it == usage[c].end() ? std::uint64_t{0} : it->second;
    };
    // Stable: among equally used readings chewing's order decides.
    std::stable_sort(candidates.begin(), candidates.end(), [&](WORD a, WORD b) { return used(a) > used(b); });
    std::vector<WORD> others;
    for (std::size_t i = 1; i < candidates.size(); ++i) {
      if (used(candidates[i]) > 0 && others.size() + 1 < static_cast<std::size_t>(kMaxCharacterReadings)) {
        others.push_back(candidates[i]);
      }
    }
    std::sort(others.begin(), others.end());
    record.readings = {candidates[0]};
    record.readings.insert(record.readings.end(), others.begin(), others.end());
  }
  return records;
}

// The kept words whose readings all made their characters' lists, with
// their frequency bytes and tags.
std::vector<DicWord> DictionaryWords(const std::vector<const Word*>& kept, const std::vector<DicCharacter>& characters,
                                     BuilderFigures& figures) {
  std::uint32_t highest = 0;
  for (const Word* w : kept) highest = std::max(highest, w->frequency);
  std::vector<DicWord> words;
  for (const Word* w : kept) {
    bool fits = true;
    for (std::size_t i = 0; i < w->codes.size() && fits; ++i) {
      const auto& list = characters[CharIndex(w->codes[i])].readings;
      fits = std::find(list.begin(), list.end(), w->readings[i]) != list.end();
    }
    if (!fits) {
      ++figures.wordsDroppedReading;
      continue;
    }
    words.push_back(DicWord{w->codes, w->readings, FrequencyByte(w->frequency, highest), {TagOfWord(w->text)}});
    ++figures.wordsKept[w->codes.size()];
  }
  return words;
}

}  // namespace

BYTE FrequencyByte(std::uint32_t frequency, std::uint32_t highest) {
  if (highest == 0) return 1;
  const double power = std::log(255.0) / std::log(1.0 + highest);
  const double value = std::round(std::exp(std::log(1.0 + frequency) * power));
  return static_cast<BYTE>(std::clamp(value, 1.0, 255.0));
}

EngineData BuildEngineData(const std::vector<ChewingPhrase>& phrases, BuilderFigures& figures) {
  figures = BuilderFigures{};
  figures.phrases = phrases.size();
  const ChewingReadings readings = CollectPhrases(phrases, figures);
  const std::vector<const Word*> kept = KeepMostFrequent(readings.words, figures);
  EngineData data;
  data.dictionary.characters = CharacterRecords(readings.alone, kept, figures);
  data.dictionary.words = DictionaryWords(kept, data.dictionary.characters, figures);
  figures.wordsKept[1] = static_cast<std::size_t>(kBig5CharIndexCount);

  // The model is flat: no input holds counts of tags or of tag pairs (the
  // tags come from word lists, and chewing has no frequencies for single
  // characters, which most closed-class words are), so every start and
  // transition score is the neutral 0 and segmentation follows the word
  // scores alone.
  data.posStart.assign(kPosTagCount, 0.0);
  data.posTransitions.assign(kPosTagCount * kPosTagCount, 0.0);
  return data;
}
