/*
 * Translates between the engine's one-word English labels and HTS full-context labels using two
 * delimiter tables, one per format, that every reader and writer here walks in field order.
 * ParseEngineLabel splits engine text by the engine table, and EngineFieldDomain and
 * EngineFieldPattern give the values and match patterns of engine fields. WordContext turns parsed
 * engine fields plus a WordPlace into the 53 HTS values; HtsLabelText joins them with the HTS
 * table, and HtsPatternFields matches question patterns against that table. HtsFieldSources runs
 * WordContext over varied engine labels to learn which engine fields feed each HTS field.
 */
#include "install/builders/engw_voice/label_contexts.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// The delimiter written after each engine field.
constexpr const char* kEngineRight[kEngineFieldCount] = {"^", "-", "+", "=", "@", "_",   "/A:", "_",   "/B:", "_",
                                                         "@", "_", "!", "_", "|", "/C:", "_",   "/E:", ""};

// One HTS field: its name, read only by HtsFieldName, and the delimiter after its value; the
// delimiter of field k-1 is the one written before field k.
struct HtsField {
  const char* name;
  const char* right;  // delimiter written after the value
};

// In label order, with an empty delimiter on the last field only; HtsPatternFields reads that
// emptiness as "no trailing star", and WordContext fills fields in exactly this order.
constexpr HtsField kHts[kHtsFieldCount] = {
    {"p1", "^"},   {"p2", "-"},  {"p3", "+"},   {"p4", "="},   {"p5", "@"},    {"p6", "_"},   {"p7", "/A:"},
    {"a1", "_"},   {"a2", "_"},  {"a3", "/B:"}, {"b1", "-"},   {"b2", "-"},    {"b3", "@"},   {"b4", "-"},
    {"b5", "&"},   {"b6", "-"},  {"b7", "#"},   {"b8", "-"},   {"b9", "$"},    {"b10", "-"},  {"b11", "!"},
    {"b12", "-"},  {"b13", ";"}, {"b14", "-"},  {"b15", "|"},  {"b16", "/C:"}, {"c1", "+"},   {"c2", "+"},
    {"c3", "/D:"}, {"d1", "_"},  {"d2", "/E:"}, {"e1", "+"},   {"e2", "@"},    {"e3", "+"},   {"e4", "&"},
    {"e5", "+"},   {"e6", "#"},  {"e7", "+"},   {"e8", "/F:"}, {"f1", "_"},    {"f2", "/G:"}, {"g1", "_"},
    {"g2", "/H:"}, {"h1", "="},  {"h2", "@"},   {"h3", "="},   {"h4", "|"},    {"h5", "/I:"}, {"i1", "="},
    {"i2", "/J:"}, {"j1", "+"},  {"j2", "-"},   {"j3", ""}};

// Built once and shared; "x" stands beyond the word and is kept in the list so that the phone
// fields' domain includes it, while the vowel list of EngineFieldDomain leaves it out.
const std::vector<std::string>& PhoneNames() {
  static const std::vector<std::string> names = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "b",  "ch", "d", "dh",
                                                 "eh", "er", "ey", "f",  "g",  "h",  "ih", "iy", "j",  "k", "l",
                                                 "m",  "n",  "ng", "ow", "oy", "p",  "r",  "s",  "sh", "t", "th",
                                                 "uh", "uw", "v",  "w",  "y",  "z",  "zh", "x"};
  return names;
}

// The source voice's name of an engine phone.
std::string HtsPhone(const std::string& engine) {
  // Only these two names differ between the engine and the source voice; every other phone, "x"
  // included, passes through unchanged.
  if (engine == "h") return "hh";
  if (engine == "j") return "jh";
  return engine;
}

// Any stress other than "0" or empty counts as stressed, so "1" and "2" both give "1".
std::string Stressed(const std::string& stress) { return stress == "0" || stress.empty() ? "0" : "1"; }

}  // namespace

// Walks the label once: each field ends at the first occurrence of its delimiter from the current
// position, and the last field, whose delimiter is empty, takes the rest. Repeated delimiters such
// as "_" are told apart only by this left-to-right order. For "x^x-b+aa=..." this gives kLL "x",
// kL "x", kC "b", kR "aa". On failure `out` is left partly written.
bool ParseEngineLabel(std::string_view label, EngineFields& out) {
  std::size_t at = 0;
  for (int k = 0; k < kEngineFieldCount; ++k) {
    const std::string_view right = kEngineRight[k];
    std::size_t end = right.empty() ? label.size() : label.find(right, at);
    // end == at means an empty field: two delimiters touch, or the label ends where the last field
    // should start.
    if (end == std::string_view::npos || end == at) return false;
    out[k] = std::string(label.substr(at, end - at));
    at = end + right.size();
  }
  return true;
}

const std::vector<std::string>& EngineFieldDomain(EngineField field) {
  // Phones starting with a, e, i, o or u, apart from "x", plus "NULL" for a syllable without a
  // vowel; built once on the first call.
  static const std::vector<std::string> vowels = [] {
    std::vector<std::string> v;
    for (const std::string& p : PhoneNames())
      if (p != "x" && std::string_view("aeiou").find(p[0]) != std::string_view::npos) v.push_back(p);
    v.push_back("NULL");
    return v;
  }();
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> v;
    // All the remaining fields share this 0..60 list, places in the syllable and word as well as
    // counts and distances.
    for (int n = 0; n <= 60; ++n) v.push_back(std::to_string(n));
    return v;
  }();
  // Relies on the phone fields kLL..kRR coming first in EngineField.
  if (field <= kRR) return PhoneNames();
  if (field == kVowel) return vowels;
  return numbers;
}

namespace {

// The pattern of one field: what goes before the value and after it.
std::pair<std::string, std::string> FieldPatternParts(EngineField f) {
  // "@" and "_" occur twice; a second delimiter pins the place.
  if (f == kPhoneFw) return {"*@", "_*/A:*"};
  // The delimiter before b4 is "@", which also follows kRR, so "/B:" before it pins the place.
  if (f == kSyllableFw) return {"*/B:*@", "_*"};
  // Every other field sits between its neighbours' delimiters, e.g. kR gives "*+" and "=*"; the
  // first field has nothing before it and the last nothing after, so those sides carry no star and
  // anchor at the label's ends.
  return {f == kLL ? "" : "*" + std::string(kEngineRight[f - 1]),
          f == kSyllables ? "" : std::string(kEngineRight[f]) + "*"};
}

}  // namespace

// Builds one glob from the one or two field patterns. `values` must hold as many entries as
// `fields`, since they are read without checks; no fields, more than two, a repeated field or a
// descending pair give an empty string.
std::string EngineFieldPattern(const std::vector<EngineField>& fields, const std::vector<std::string>& values) {
  if (fields.size() == 1) {
    const auto [left, right] = FieldPatternParts(fields[0]);
    return left + values[0] + right;
  }
  if (fields.size() != 2 || fields[0] >= fields[1]) return {};
  const auto [left1, right1] = FieldPatternParts(fields[0]);
  const auto [left2, right2] = FieldPatternParts(fields[1]);
  // Neighbours share the delimiter between them.
  if (fields[1] == fields[0] + 1) return left1 + values[0] + kEngineRight[fields[0]] + values[1] + right2;
  // Otherwise the first pattern's closing star and the second's opening one
  // become the one star between them, unless the second pins its place by
  // the delimiter that closes the first ("/B:" after a3 and before "*@" of
  // b4): that delimiter is written once.
  const std::string closing = right1.substr(0, right1.size() - 1);
  const std::string opening = left2.substr(1);
  // For kPrevCount "3" and kSyllableFw "2": closing is "/B:", opening is "/B:*@", so the result is
  // "*_3/B:*@2_*".
  if (!closing.empty() && opening.starts_with(closing)) return left1 + values[0] + opening + values[1] + right2;
  // For kL "b" and kR "aa": closing "-" does not open "+", giving "*^b-*+aa=*".
  return left1 + values[0] + right1 + opening + values[1] + right2;
}

// Indices outside the table give an empty name instead of reading past it.
const char* HtsFieldName(int field) { return field >= 0 && field < kHtsFieldCount ? kHts[field].name : ""; }

// Each value is followed by its own delimiter, so the text ends with j3 and the empty final
// delimiter.
std::string HtsLabelText(const HtsFields& fields) {
  std::string text;
  for (int k = 0; k < kHtsFieldCount; ++k) text += fields[k] + kHts[k].right;
  return text;
}

// Reads a question as star, delimiter, value, delimiter, star and lists every field whose
// surrounding delimiters fit. A field other than the first needs a leading star, and a field other
// than the last needs a trailing one, because the label continues there. For "*-aa+*" the core is
// "-aa+", and p3 sits between p2's "-" and its own "+", leaving "aa".
std::vector<int> HtsPatternFields(std::string_view pattern) {
  const bool lead = pattern.starts_with('*');
  // A lone "*" counts as a leading star only, so its core is empty and matches nothing.
  const bool trail = pattern.size() > 1 && pattern.ends_with('*');
  std::string_view core = pattern.substr(lead ? 1 : 0);
  if (trail) core.remove_suffix(1);
  std::vector<int> fields;
  for (int k = 0; k < kHtsFieldCount; ++k) {
    const std::string_view left = k == 0 ? "" : kHts[k - 1].right;
    const std::string_view right = kHts[k].right;
    if ((k == 0) == lead || (right.empty()) == trail) continue;
    // The value between the two delimiters must be non-empty.
    if (!core.starts_with(left) || !core.ends_with(right) || core.size() <= left.size() + right.size()) continue;
    const std::string_view v = core.substr(left.size(), core.size() - left.size() - right.size());
    if (v.find_first_of("^+=@_/:&$!;|*") != std::string_view::npos) continue;
    fields.push_back(k);
  }
  return fields;
}

// Every member at its default, which WordPlace sets for a word said alone.
WordPlace IsolatedWord() { return WordPlace{}; }

// Sets only what differs from the isolated word; endTone "L-L%", the phrase numbers, gpos and
// toContentBefore 0 keep WordPlace's defaults.
WordPlace SentenceWord() {
  WordPlace w;
  w.syllablesBefore = w.syllablesAfter = 3;
  w.wordsBefore = w.wordsAfter = 2;
  w.stressedBefore = w.stressedAfter = 2;
  w.accentedBefore = w.accentedAfter = 2;
  w.toStressedBefore = w.toStressedAfter = 2;
  w.toAccentedBefore = w.toAccentedAfter = 2;
  // Both arrays decay to pointers, so one loop fills the previous and the next syllable alike.
  for (int* syllable : {w.previousSyllable, w.nextSyllable}) {
    syllable[0] = 1;  // stressed
    syllable[1] = 1;  // accented
    syllable[2] = 3;  // phones
  }
  w.previousWord = w.nextWord = "content";
  w.previousWordSyllables = w.nextWordSyllables = 1;
  w.contentBefore = w.contentAfter = 1;
  w.toContentAfter = 1;
  return w;
}

// Engine numbers are read with atoi, so a field that is not a number counts as 0.
HtsFields WordContext(const EngineFields& e, const WordPlace& w) {
  HtsFields h;
  // In the order of the fields, which each `set` names for the reader.
  int next = 0;
  // `name` is unused: position alone decides the field, so each call must stay in kHts order, and
  // adding, dropping or moving one shifts every field after it.
  auto set = [&](const char* name, std::string v) {
    (void)name;
    h[next++] = std::move(v);
  };
  auto number = [](const std::string& v) { return std::atoi(v.c_str()); };
  auto text = [](int v) { return std::to_string(v); };
  // The phone next to the word, "x" in the engine label, becomes the place's neighbour.
  auto near = [&](const std::string& p) { return p == "x" ? w.neighbour : HtsPhone(p); };
  // Two away: beyond a pause lies "x"; beyond another phone, one more.
  auto far = [&](const std::string& p, const std::string& between) {
    // With neighbour "pau": LL "x" and L "x" give "x", beyond the pause; LL "x" and L "b" give
    // "pau". With a neighbour phone instead of a pause, that phone is repeated two away as well.
    if (p != "x") return HtsPhone(p);
    if (between != "x") return w.neighbour;
    return w.neighbour == "pau" ? std::string("x") : w.neighbour;
  };
  const int syllable = number(e[kSyllableFw]);
  const int fromEnd = number(e[kSyllableBw]);
  const int syllables = number(e[kSyllables]);
  // Place 1 (or 0) from the start makes a1..a3 come from the place's previous syllable, and `last`
  // does the same for c1..c3 with the next one.
  const bool first = syllable <= 1;
  const bool last = fromEnd <= 1;
  // A word whose syllables carry no accents has accent "0" throughout and adds no accented
  // syllables of its own.
  const bool function = !w.accented;
  auto accent = [&](const std::string& stress) { return function ? std::string("0") : Stressed(stress); };
  // 1 when a stressed syllable lies that way inside the word, else 0: the label gives a distance,
  // not a count.
  const int stressedBefore = e[kPrevStressed] != "0";
  const int stressedAfter = e[kNextStressed] != "0";
  // Distance to the nearest stressed (accented) syllable: inside the word,
  // else beyond its edge.
  auto beyond = [](int inWord, int toEdge, int outside) { return inWord ? inWord : outside ? toEdge + outside : 0; };

  set("p1", far(e[kLL], e[kL]));
  set("p2", near(e[kL]));
  set("p3", HtsPhone(e[kC]));
  set("p4", near(e[kR]));
  set("p5", far(e[kRR], e[kR]));
  set("p6", e[kPhoneFw]);
  set("p7", e[kPhoneBw]);
  set("a1", first ? text(w.previousSyllable[0]) : Stressed(e[kPrevStress]));
  set("a2", first ? text(w.previousSyllable[1]) : accent(e[kPrevStress]));
  set("a3", first ? text(w.previousSyllable[2]) : e[kPrevCount]);
  set("b1", Stressed(e[kStress]));
  set("b2", accent(e[kStress]));
  set("b3", e[kCount]);
  set("b4", e[kSyllableFw]);
  set("b5", e[kSyllableBw]);
  set("b6", text(syllable + w.syllablesBefore));
  set("b7", text(fromEnd + w.syllablesAfter));
  set("b8", text(stressedBefore + w.stressedBefore));
  set("b9", text(stressedAfter + w.stressedAfter));
  set("b10", text((function ? 0 : stressedBefore) + w.accentedBefore));
  set("b11", text((function ? 0 : stressedAfter) + w.accentedAfter));
  set("b12", text(beyond(number(e[kPrevStressed]), syllable - 1, w.toStressedBefore)));
  set("b13", text(beyond(number(e[kNextStressed]), fromEnd - 1, w.toStressedAfter)));
  set("b14", text(beyond(function ? 0 : number(e[kPrevStressed]), syllable - 1, w.toAccentedBefore)));
  set("b15", text(beyond(function ? 0 : number(e[kNextStressed]), fromEnd - 1, w.toAccentedAfter)));
  set("b16", e[kVowel] == "NULL" ? std::string("novowel") : HtsPhone(e[kVowel]));
  set("c1", last ? text(w.nextSyllable[0]) : Stressed(e[kNextStress]));
  set("c2", last ? text(w.nextSyllable[1]) : accent(e[kNextStress]));
  set("c3", last ? text(w.nextSyllable[2]) : e[kNextCount]);
  set("d1", w.previousWord);
  set("d2", text(w.previousWordSyllables));
  set("e1", w.gpos);
  set("e2", e[kSyllables]);
  set("e3", text(1 + w.wordsBefore));
  set("e4", text(1 + w.wordsAfter));
  set("e5", text(w.contentBefore));
  set("e6", text(w.contentAfter));
  set("e7", text(w.toContentBefore));
  set("e8", text(w.toContentAfter));
  set("f1", w.nextWord);
  set("f2", text(w.nextWordSyllables));
  set("g1", text(w.previousPhrase[0]));
  set("g2", text(w.previousPhrase[1]));
  set("h1", text(w.syllablesBefore + syllables + w.syllablesAfter));
  set("h2", text(w.wordsBefore + 1 + w.wordsAfter));
  set("h3", text(w.phraseFromStart));
  set("h4", text(w.phraseFromEnd));
  set("h5", w.endTone);
  set("i1", text(w.nextPhrase[0]));
  set("i2", text(w.nextPhrase[1]));
  set("j1", text(w.syllablesBefore + syllables + w.syllablesAfter + w.otherSyllables));
  set("j2", text(w.wordsBefore + 1 + w.wordsAfter + w.otherWords));
  set("j3", text(w.phraseFromStart + w.phraseFromEnd - 1));
  // Trace with SentenceWord for the first of two syllables (syllable 1, fromEnd 2) with no
  // stressed syllable before it in the word: b6 = 1 + 3 = 4, b7 = 2 + 3 = 5, b8 = 0 + 2 = 2, b12 =
  // beyond(0, 0, 2) = 0 + 2 = 2, and h1 = 3 + 2 + 3 = 8.
  return h;
}

// Uses four bases: all "x"/"NULL"/"0"; all "b"/"aa"/"1"; "b" only beside the centre with "ih" and
// "2"; and "b"/"aa"/"3". Several bases catch dependencies that one hides, such as `first`
// switching at 1 or `far` depending on the phone between. The table holds only the changes seen
// from these bases.
HtsFieldSourceTable HtsFieldSources(const WordPlace& place) {
  // Found by varying each engine field over its values around a few
  // different words' labels and watching which HTS fields change.
  HtsFieldSourceTable out;
  std::vector<EngineFields> bases(4);
  for (int k = 0; k < kEngineFieldCount; ++k) {
    const bool phone = k <= kRR;
    bases[0][k] = phone ? "x" : k == kVowel ? "NULL" : "0";
    bases[1][k] = phone ? "b" : k == kVowel ? "aa" : "1";
    bases[2][k] = phone ? (k == kL || k == kR ? "b" : "x") : k == kVowel ? "ih" : "2";
    bases[3][k] = phone ? "b" : k == kVowel ? "aa" : "3";
  }
  for (int f = 0; f < kEngineFieldCount; ++f) {
    for (const EngineFields& base : bases) {
      const HtsFields before = WordContext(base, place);
      for (const std::string& v : EngineFieldDomain(static_cast<EngineField>(f))) {
        EngineFields changed = base;
        changed[f] = v;
        const HtsFields after = WordContext(changed, place);
        // The text values are compared, and the find keeps each engine field once per HTS field.
        for (int h = 0; h < kHtsFieldCount; ++h) {
          if (after[h] != before[h] &&
              std::find(out[h].begin(), out[h].end(), static_cast<EngineField>(f)) == out[h].end()) {
            out[h].push_back(static_cast<EngineField>(f));
          }
        }
      }
    }
  }
  // Sorting puts each list in EngineField order, whatever order the fields were found in.
  for (auto& s : out) std::sort(s.begin(), s.end());
  return out;
}
