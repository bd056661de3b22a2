#include "install/builders/engw_voice/label_contexts.h"

#include <algorithm>

namespace {

// The delimiter written after each engine field.
constexpr const char* kEngineRight[kEngineFieldCount] = {"^", "-", "+", "=", "@", "_", "/A:", "_", "/B:", "_",
                                                         "@", "_", "!", "_", "|", "/C:", "_", "/E:", ""};

struct HtsField {
  const char* name;
  const char* right;  // delimiter written after the value
};

constexpr HtsField kHts[kHtsFieldCount] = {
    {"p1", "^"},   {"p2", "-"},   {"p3", "+"},    {"p4", "="},   {"p5", "@"},
    {"p6", "_"},  {"p7", "/A:"}, {"a1", "_"},  {"a2", "_"},  {"a3", "/B:"},
    {"b1", "-"},  {"b2", "-"},  {"b3", "@"},   {"b4", "-"},  {"b5", "&"},
    {"b6", "-"},  {"b7", "#"},  {"b8", "-"},   {"b9", "$"},  {"b10", "-"},
    {"b11", "!"}, {"b12", "-"}, {"b13", ";"},  {"b14", "-"}, {"b15", "|"},
    {"b16", "/C:"}, {"c1", "+"}, {"c2", "+"},  {"c3", "/D:"}, {"d1", "_"},
    {"d2", "/E:"}, {"e1", "+"}, {"e2", "@"},   {"e3", "+"},  {"e4", "&"},
    {"e5", "+"},  {"e6", "#"},  {"e7", "+"},   {"e8", "/F:"}, {"f1", "_"},
    {"f2", "/G:"}, {"g1", "_"}, {"g2", "/H:"}, {"h1", "="},  {"h2", "@"},
    {"h3", "="},  {"h4", "|"},  {"h5", "/I:"}, {"i1", "="},  {"i2", "/J:"},
    {"j1", "+"},  {"j2", "-"},  {"j3", ""}};

const std::vector<std::string>& PhoneNames() {
  static const std::vector<std::string> names = {
      "aa", "ae", "ah", "ao", "aw", "ax", "ay", "b",  "ch", "d",  "dh", "eh", "er", "ey",
      "f",  "g",  "h",  "ih", "iy", "j",  "k",  "l",  "m",  "n",  "ng", "ow", "oy", "p",
      "r",  "s",  "sh", "t",  "th", "uh", "uw", "v",  "w",  "y",  "z",  "zh", "x"};
  return names;
}

// The source voice's name of an engine phone.
std::string HtsPhone(const std::string& engine) {
  if (engine == "h") return "hh";
  if (engine == "j") return "jh";
  return engine;
}

std::string Stressed(const std::string& stress) { return stress == "0" || stress.empty() ? "0" : "1"; }
std::string OnePlusAny(const std::string& distance) { return distance == "0" ? "1" : "2"; }

}  // namespace

bool ParseEngineLabel(std::string_view label, EngineFields& out) {
  std::size_t at = 0;
  for (int k = 0; k < kEngineFieldCount; ++k) {
    const std::string_view right = kEngineRight[k];
    std::size_t end = right.empty() ? label.size() : label.find(right, at);
    if (end == std::string_view::npos || end == at) return false;
    out[k] = std::string(label.substr(at, end - at));
    at = end + right.size();
  }
  return true;
}

const std::vector<std::string>& EngineFieldDomain(EngineField field) {
  static const std::vector<std::string> vowels = [] {
    std::vector<std::string> v;
    for (const std::string& p : PhoneNames())
      if (p != "x" && std::string_view("aeiou").find(p[0]) != std::string_view::npos) v.push_back(p);
    v.push_back("NULL");
    return v;
  }();
  static const std::vector<std::string> numbers = [] {
    std::vector<std::string> v;
    for (int n = 0; n <= 60; ++n) v.push_back(std::to_string(n));
    return v;
  }();
  if (field <= kRR) return PhoneNames();
  if (field == kVowel) return vowels;
  return numbers;
}

std::string EngineFieldPattern(const std::vector<EngineField>& fields, const std::vector<std::string>& values) {
  if (fields.size() == 1) {
    const EngineField f = fields[0];
    const std::string& v = values[0];
    // "@" and "_" occur twice; a second delimiter pins the place.
    if (f == kPhoneFw) return "*@" + v + "_*/A:*";
    if (f == kSyllableFw) return "*/B:*@" + v + "_*";
    const std::string left = f == kLL ? "" : "*" + std::string(kEngineRight[f - 1]);
    const std::string right = f == kSyllables ? "" : std::string(kEngineRight[f]) + "*";
    return left + v + right;
  }
  if (fields.size() == 2 && fields[0] == kLL && fields[1] == kL) return values[0] + "^" + values[1] + "-*";
  if (fields.size() == 2 && fields[0] == kR && fields[1] == kRR) return "*+" + values[0] + "=" + values[1] + "@*";
  return {};
}

const char* HtsFieldName(int field) { return field >= 0 && field < kHtsFieldCount ? kHts[field].name : ""; }

std::string HtsLabelText(const HtsFields& fields) {
  std::string text;
  for (int k = 0; k < kHtsFieldCount; ++k) text += fields[k] + kHts[k].right;
  return text;
}

std::vector<int> HtsPatternFields(std::string_view pattern) {
  const bool lead = pattern.starts_with('*');
  const bool trail = pattern.size() > 1 && pattern.ends_with('*');
  std::string_view core = pattern.substr(lead ? 1 : 0);
  if (trail) core.remove_suffix(1);
  std::vector<int> fields;
  for (int k = 0; k < kHtsFieldCount; ++k) {
    const std::string_view left = k == 0 ? "" : kHts[k - 1].right;
    const std::string_view right = kHts[k].right;
    if ((k == 0) == lead || (right.empty()) == trail) continue;
    if (!core.starts_with(left) || !core.ends_with(right) || core.size() <= left.size() + right.size()) continue;
    const std::string_view v = core.substr(left.size(), core.size() - left.size() - right.size());
    if (v.find_first_of("^+=@_/:&$!;|*") != std::string_view::npos) continue;
    fields.push_back(k);
  }
  return fields;
}

HtsFields IsolatedWordContext(const EngineFields& e) {
  HtsFields h;
  // In the order of the fields, which each `set` names for the reader.
  int next = 0;
  auto set = [&](const char* name, std::string v) {
    (void)name;
    h[next++] = std::move(v);
  };
  auto near = [](const std::string& p) { return p == "x" ? std::string("pau") : HtsPhone(p); };
  // Two away: "x" is the pause when the phone next to it is real.
  auto far = [](const std::string& p, const std::string& between) {
    if (p != "x") return HtsPhone(p);
    return between == "x" ? std::string("x") : std::string("pau");
  };
  set("p1", far(e[kLL], e[kL]));
  set("p2", near(e[kL]));
  set("p3", HtsPhone(e[kC]));
  set("p4", near(e[kR]));
  set("p5", far(e[kRR], e[kR]));
  set("p6", e[kPhoneFw]);
  set("p7", e[kPhoneBw]);
  set("a1", Stressed(e[kPrevStress]));
  set("a2", Stressed(e[kPrevStress]));
  set("a3", e[kPrevCount]);
  set("b1", Stressed(e[kStress]));
  set("b2", Stressed(e[kStress]));
  set("b3", e[kCount]);
  set("b4", e[kSyllableFw]);
  set("b5", e[kSyllableBw]);
  set("b6", e[kSyllableFw]);
  set("b7", e[kSyllableBw]);
  set("b8", OnePlusAny(e[kPrevStressed]));
  set("b9", OnePlusAny(e[kNextStressed]));
  set("b10", OnePlusAny(e[kPrevStressed]));
  set("b11", OnePlusAny(e[kNextStressed]));
  set("b12", e[kPrevStressed]);
  set("b13", e[kNextStressed]);
  set("b14", e[kPrevStressed]);
  set("b15", e[kNextStressed]);
  set("b16", e[kVowel] == "NULL" ? std::string("novowel") : HtsPhone(e[kVowel]));
  set("c1", Stressed(e[kNextStress]));
  set("c2", Stressed(e[kNextStress]));
  set("c3", e[kNextCount]);
  set("d1", "0");
  set("d2", "0");
  set("e1", "content");
  set("e2", e[kSyllables]);
  set("e3", "1");
  set("e4", "1");
  set("e5", "1");
  set("e6", "0");
  set("e7", "0");
  set("e8", "0");
  set("f1", "0");
  set("f2", "0");
  set("g1", "0");
  set("g2", "0");
  set("h1", e[kSyllables]);
  set("h2", "1");
  set("h3", "1");
  set("h4", "1");
  set("h5", "L-L%");
  set("i1", "0");
  set("i2", "0");
  set("j1", e[kSyllables]);
  set("j2", "1");
  set("j3", "1");
  return h;
}

const std::vector<EngineField>& HtsFieldSources(int field) {
  // Found by varying each engine field over its values around a few
  // different words' labels and watching which HTS fields change.
  static const std::array<std::vector<EngineField>, kHtsFieldCount> sources = [] {
    std::array<std::vector<EngineField>, kHtsFieldCount> out;
    std::vector<EngineFields> bases(3);
    for (int k = 0; k < kEngineFieldCount; ++k) {
      const bool phone = k <= kRR;
      bases[0][k] = phone ? "x" : k == kVowel ? "NULL" : "0";
      bases[1][k] = phone ? "b" : k == kVowel ? "aa" : "1";
      bases[2][k] = phone ? (k == kL || k == kR ? "b" : "x") : k == kVowel ? "ih" : "2";
    }
    for (int f = 0; f < kEngineFieldCount; ++f) {
      for (const EngineFields& base : bases) {
        const HtsFields before = IsolatedWordContext(base);
        for (const std::string& v : EngineFieldDomain(static_cast<EngineField>(f))) {
          EngineFields changed = base;
          changed[f] = v;
          const HtsFields after = IsolatedWordContext(changed);
          for (int h = 0; h < kHtsFieldCount; ++h) {
            if (after[h] != before[h] &&
                std::find(out[h].begin(), out[h].end(), static_cast<EngineField>(f)) == out[h].end()) {
              out[h].push_back(static_cast<EngineField>(f));
            }
          }
        }
      }
    }
    for (auto& s : out) std::sort(s.begin(), s.end());
    return out;
  }();
  static const std::vector<EngineField> none;
  return field >= 0 && field < kHtsFieldCount ? sources[field] : none;
}
