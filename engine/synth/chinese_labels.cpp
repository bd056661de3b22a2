/*
 * Turns a span of analysed text units into full-context label records for the Chinese model in
 * three passes. MakeEntries expands each syllable into its phones from the S2P table and adds
 * syllable-end, non-Chinese and end markers. MakeNodes turns those phones into nodes carrying
 * their place in the syllable and the neighbouring syllables' tones, and inserts short pauses at
 * punctuation. MakePositions gives each syllable its place in its word and phrase.
 * BuildChineseLabels then walks the nodes in step with the units, formats one text per node and
 * attaches that unit's prosody factors; ParseSyllablePhones reads and checks the table MakeEntries
 * uses.
 */
#include "engine/synth/chinese_labels.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/synth/unit_prosody.h"
#include "engine/text/text_unit_store.h"
#include "platform/base/byte_io.h"

namespace {

constexpr std::size_t kS2PSize = 4;  // names per record and bytes per name

struct PhoneEntry {
  int tone = 0;  // 0 for the markers
  std::string name;
};

struct PhoneNode {
  std::string name;
  int tone = 0;
  int place = 0;
  int nextTone = 0;
  int previousTone = 0;
  bool IsPause() const { return place < 0; }
};

struct SyllablePosition {
  int placeInWord = 0;
  int phraseSyllables = 0;
  int wordPlace = 0;
  int phraseWords = 0;
};

// Puts the tone in the thousands and the syllable index below: tone 3 on syllable 57 gives 3057,
// so a non-Chinese unit compares at or above kNonChineseTone * 1000.
int ReadingOf(const TextUnit& u) { return u.spokenTone * 1000 + u.syllableIndex % 1000; }

std::vector<PhoneEntry> MakeEntries(const CTextUnitStore& store, int first, int count, const SyllablePhoneTable& table) {
  std::vector<PhoneEntry> entries;
  for (int i = 0; i < count; ++i) {
    const TextUnit& u = *store.At(first + i);
    // A non-Chinese unit gives only the "601" marker, with no syllable-end marker after it.
    if (u.spokenTone == kNonChineseTone) {
      entries.push_back({0, "601"});
      continue;
    }
    // Analysis gives every syllable an index 1..420; anything else has no phones.
    if (u.syllableIndex >= 1 && u.syllableIndex <= kSyllableCount) {
      const SyllablePhones& phones = table[u.syllableIndex - 1];
      for (WORD k = 0; k < phones.count && k < kS2PSize; ++k) entries.push_back({u.spokenTone, phones.names[k].data()});
    }
    const int next = i + 1 < count ? ReadingOf(*store.At(first + i + 1)) : 0;
    // "SP" closes the syllable unless the next unit is non-Chinese; a last syllable, with next 0,
    // always gets one.
    if (next < kNonChineseTone * 1000) entries.push_back({0, "SP"});
  }
  entries.push_back({0, "END"});
  return entries;
}

std::vector<PhoneNode> MakeNodes(const std::vector<PhoneEntry>& entries) {
  std::vector<PhoneNode> nodes;
  int previous = 0;
  int n = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    const PhoneEntry& entry = entries[e];
    // Only phone entries carry a tone above 0. n counts the phones of the syllable being read and
    // becomes each node's place, 0 for the first.
    if (entry.tone > 0) {
      nodes.push_back({entry.name, entry.tone, n, 0, 0});
      ++n;
      continue;
    }
    const bool syllableEnd = entry.name == "SP";
    const bool punctuation = entry.name == "601";
    if (!syllableEnd && !punctuation) continue;
    // After "SP", the next entry is the first phone of the next syllable; when a marker stands
    // there instead, its tone is 0.
    const int next = syllableEnd && e + 1 < entries.size() ? entries[e + 1].tone : 0;
    // Stamps all n nodes of the syllable just closed with the tones around it; previous then takes
    // this syllable's tone for the next syllable.
    for (std::size_t k = nodes.size() - static_cast<std::size_t>(n); k < nodes.size(); ++k) {
      nodes[k].nextTone = next;
      nodes[k].previousTone = previous;
    }
    if (n > 0) previous = nodes.back().tone;
    // A short pause follows punctuation only when more than "END" comes after it and the last node
    // is not already a pause, so pauses neither start the list nor double up.
    if (punctuation && e + 2 < entries.size() && !nodes.empty() && !nodes.back().IsPause()) {
      // Place -1 is what IsPause tests.
      nodes.push_back({"sp", -1, -1, -1, -1});
      previous = 0;
    }
    n = 0;
  }
  return nodes;
}

std::vector<SyllablePosition> MakePositions(const CTextUnitStore& store, int first, int count) {
  std::vector<SyllablePosition> positions;
  std::size_t phraseStart = 0;
  int syllables = 0;
  int words = 0;
  bool open = false;
  auto close = [&] {
    for (std::size_t k = phraseStart; k < positions.size(); ++k) {
      positions[k].phraseSyllables = syllables;
      positions[k].phraseWords = words;
    }
    phraseStart = positions.size();
    syllables = 0;
    words = 0;
  };
  // Units with a break level of '1' or above close the current phrase and take no position, so
  // positions holds one entry per word syllable. Example: a 2-syllable word, a 1-syllable word and
  // then a break give {1,3,1,2}, {2,3,1,2} and {1,3,2,2}.
  for (int i = first; i < first + count;) {
    const TextUnit& u = *store.At(i);
    // A word length of 0 never comes from the analysis; it counts as 1 so
    // that the walk always advances.
    const int length = u.wordLength > 0 ? u.wordLength : 1;
    if (u.breakLevel < '1') {
      ++words;
      for (int j = 1; j <= length; ++j) positions.push_back({j, 0, words, 0});
      syllables += length;
      open = true;
    } else {
      close();
      open = false;
    }
    i += length;
  }
  if (open) close();
  return positions;
}

ProsodyMultipliers FactorsOf(const CTextUnitStore& store, const TextUnit& u) {
  // The store's current volume, pitch and rate, adjusted by the unit's own attributes, become the
  // multipliers.
  const ProsodyValues utterance{store.volume(), store.pitch(), store.rate()};
  return ProsodyFactors(ApplyUnitProsody(utterance, u.attributes));
}

LabelRecord Record(const ProsodyMultipliers& f, const std::string& text) {
  LabelRecord r;
  r.volumeFactor = f.volume;
  r.pitchFactor = f.pitch;
  r.speedFactor = f.speed;
  r.SetText(text);
  return r;
}

std::string Format(const char* format, auto... args) {
  char text[sizeof(LabelRecord::text)];
  // snprintf cuts any longer text to the record's text field and ends it with a terminator.
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

bool IsPhoneName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
}

}  // namespace

bool ParseSyllablePhones(std::string_view bytes, SyllablePhoneTable& table, std::string* problem) {
  auto refuse = [problem](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  SyllablePhoneTable parsed{};
  kv::ByteReader in(bytes);
  bool anyPhones = false;
  for (int k = 0; k < kSyllableCount; ++k) {
    const std::string record = "record " + std::to_string(k + 1);
    const WORD count = in.le16();
    // in.ok() is checked after each read, so a short file is refused at the record in which it
    // ends.
    if (!in.ok()) return refuse("the file ends inside " + record);
    if (count > kS2PSize) return refuse(record + " lists " + std::to_string(count) + " phones, at most 4 fit");
    parsed[k].count = count;
    for (WORD p = 0; p < count; ++p) {
      const std::string_view name = in.view(kS2PSize);
      if (!in.ok()) return refuse("the file ends inside " + record);
      const std::size_t length = name.find('\0');
      // Label nodes hold three characters; the labels' own punctuation
      // would make a name unreadable in them.
      if (length == 0 || length == std::string_view::npos || !IsPhoneName(name.substr(0, length)))
        return refuse(record + " holds a phone name that is empty, 4 characters long or not letters and digits");
      // The names arrays start zero-filled, so a copied name of at most 3 characters stays
      // terminated.
      std::copy_n(name.data(), length, parsed[k].names[p].data());
    }
    anyPhones = anyPhones || count > 0;
  }
  if (in.remaining() > 0) return refuse("the file is longer than its 420 records");
  // A table without a single phone (a file of zeros) would speak every
  // Chinese text as nothing.
  if (!anyPhones) return refuse("no syllable has phones");
  // table is written only on success; a refused file leaves it as it was.
  table = parsed;
  return true;
}

ChineseLabels BuildChineseLabels(const CTextUnitStore& store, int first, int count, const SyllablePhoneTable& table,
                                 BYTE voiceVariant) {
  ChineseLabels out;
  // An empty or out-of-range span gives no labels and a phoneEntryCount of 0.
  if (first < 0 || count <= 0 || first + count > store.Count()) return out;
  const std::vector<PhoneEntry> entries = MakeEntries(store, first, count, table);
  // entries always ends with "END", so this subtraction cannot wrap.
  out.phoneEntryCount = static_cast<WORD>(entries.size() - 1);
  const std::vector<PhoneNode> nodes = MakeNodes(entries);
  const std::vector<SyllablePosition> positions = MakePositions(store, first, count);

  std::string previous = "sil";
  int unit = first;
  int syllable = -1;
  ProsodyMultipliers running;
  // unit follows the nodes. After the first node it moves on at each pause and at each syllable's
  // first phone, never past the store's last unit, and running is reset to that unit's factors
  // whenever it moves.
  for (std::size_t b = 0; b < nodes.size(); ++b) {
    const PhoneNode& node = nodes[b];
    if (b == 0) {
      running = FactorsOf(store, *store.At(unit));
      if (voiceVariant == 3) running.volume = running.volume * 2.0f / 3.0f;
    } else if (node.place <= 0 && unit + 1 < store.Count()) {
      ++unit;
      running = FactorsOf(store, *store.At(unit));
    }
    // A syllable with tone 0 on both sides is written with previous tone 2 and the fixed
    // "/C:1=2/D:1@2"; voice variant 2 turns this off.
    const bool isolated = node.previousTone == 0 && node.nextTone == 0 && voiceVariant != 2;
    const bool hasNext = b + 1 < nodes.size();
    std::string text;
    if (node.IsPause()) {
      text = Format("%s-%s+%s/A:x^x/B:x+x", previous.c_str(), "sp", hasNext ? nodes[b + 1].name.c_str() : "sil");
      // A pause is spoken at a quarter of its unit's volume.
      running.volume *= 0.25f;
    } else {
      // Example: node "a" with tone 3 and place 1, after "b" and before "n", in a syllable between
      // tones 2 and 4, gives "b-a+n/A:3^1/B:2+4".
      text = Format("%s-%s+%s/A:%d^%d/B:%d+%d", previous.c_str(), node.name.c_str(),
                    hasNext ? nodes[b + 1].name.c_str() : "sil", node.tone, node.place,
                    isolated ? 2 : node.previousTone, node.nextTone);
    }
    // syllable counts syllable starts, so it indexes positions; a missing entry leaves zeros.
    if (node.place == 0) ++syllable;
    if (node.IsPause()) {
      text += "/C:x=x/D:x@x";
    } else if (isolated) {
      text += "/C:1=2/D:1@2";
    } else {
      SyllablePosition p;
      if (syllable >= 0 && static_cast<std::size_t>(syllable) < positions.size()) p = positions[syllable];
      text += Format("/C:%d=%d/D:%d@%d", p.placeInWord, p.phraseSyllables, p.wordPlace, p.phraseWords);
    }
    LabelRecord record = Record(running, text);
    const TextUnit& u = *store.At(unit);
    // When the node's unit has a pause-class break level, the speed is scaled by that class.
    if (IsPauseClass(u.breakLevel)) record.speedFactor *= PauseClassSpeed(u.breakLevel);
    out.labels.push_back(record);
    previous = node.name;
  }

  // A tail pause when the sentence goes on with a break or a blank; the
  // unit after the last one read need not exist.
  if (!nodes.empty() && unit + 1 < store.Count()) {
    const TextUnit& after = *store.At(unit + 1);
    if ((after.doubleByte && after.breakLevel >= '1') || after.code == kPauseCode) {
      ProsodyMultipliers tail = running;
      // The tail pause is spoken at a quarter of the running volume, as inner pauses are.
      tail.volume = running.volume / 4;
      LabelRecord record = Record(tail, Format("%s-sil+sp/A:x^x/B:x+x/C:x=x/D:x@x", previous.c_str()));
      if (after.doubleByte && IsPauseClass(after.breakLevel)) record.speedFactor *= PauseClassSpeed(after.breakLevel);
      out.labels.push_back(record);
    }
  }
  return out;
}
