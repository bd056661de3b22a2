// The two label formats: reading engine labels, patterns on their fields,
// the fields of HTS question patterns and the HTS context of an isolated
// word.
#include "install/builders/engw_voice/label_contexts.h"

#include <gtest/gtest.h>

#include "engine/synth/decision_tree.h"

namespace {

// "hello" (h ax l ow, stress on ow) as the engine labels it.
const char kHelloFirst[] = "x^x-h+ax=l@1_2/A:0_0/B:0_2@1_2!0_1|ax/C:1_2/E:2";
// The first and last phones of "hello" differ in every positional field, so each pattern case
// below can show which field it pins.
const char kHelloLast[] = "ax^l-ow+x=x@2_2/A:0_2/B:1_2@2_1!0_0|ow/C:0_0/E:2";

// The cases also show engine phone names being renamed for HTS, h to hh and j to jh, and the "x"
// next to the word becoming "pau".
TEST(LabelContextsTest, IsolatedWordTakesPausesAndOnePhraseContext) {
  struct Case {
    const char* engine;
    const char* hts;
  };
  const Case cases[] = {
      {kHelloFirst,
       "x^pau-hh+ax=l@1_2/A:0_0_0/B:0-0-2@1-2&1-2#1-2$1-2!0-1;0-1|ax/C:1+1+2/D:0_0/E:content+2@1+1&1+0#0+0/F:0_0/"
       "G:0_0/H:2=1@1=1|L-L%/I:0=0/J:2+1-1"},
      {kHelloLast,
       "ax^l-ow+pau=x@2_2/A:0_0_2/B:1-1-2@2-1&2-1#1-1$1-1!0-0;0-0|ow/C:0+0+0/D:0_0/E:content+2@1+1&1+0#0+0/F:0_0/"
       "G:0_0/H:2=1@1=1|L-L%/I:0=0/J:2+1-1"},
      // The pause stands next to the word; "x" only beyond it.
      {"x^j-ax+s=t@2_2/A:0_0/B:0_2@1_1!0_0|ax/C:0_0/E:1",
       "pau^jh-ax+s=t@2_2/A:0_0_0/B:0-0-2@1-1&1-1#1-1$1-1!0-0;0-0|ax/C:0+0+0/D:0_0/E:content+1@1+1&1+0#0+0/F:0_0/"
       "G:0_0/H:1=1@1=1|L-L%/I:0=0/J:1+1-1"},
  };
  for (const Case& c : cases) {
    EngineFields fields;
    ASSERT_TRUE(ParseEngineLabel(c.engine, fields)) << c.engine;
    EXPECT_EQ(HtsLabelText(IsolatedWordContext(fields)), c.hts) << c.engine;
  }
}

TEST(LabelContextsTest, RefusesLabelsOfAnotherShape) {
  // Refused in order: an empty label, one cut after the phones, one cut before /E:, and one
  // missing the phone between "^" and "-".
  for (const char* label : {"", "x^x-h+ax=l", "x^x-h+ax=l@1_2/A:0_0/B:0_2@1_2!0_1|ax/C:1_2",
                            "x^-h+ax=l@1_2/A:0_0/B:0_2@1_2!0_1|ax/C:1_2/E:2"}) {
    EngineFields fields;
    EXPECT_FALSE(ParseEngineLabel(label, fields)) << label;
  }
}

TEST(LabelContextsTest, FieldPatternsPinTheirOwnField) {
  // The phone's place and the syllable's place both follow an "@".
  struct Case {
    std::vector<EngineField> fields;
    std::vector<std::string> values;
    bool first;  // matches kHelloFirst
    bool last;   // matches kHelloLast
  };
  const Case cases[] = {
      {{kPhoneFw}, {"1"}, true, false},
      {{kSyllableFw}, {"1"}, true, false},
      {{kSyllableFw}, {"2"}, false, true},
      {{kPhoneBw}, {"2"}, true, true},
      {{kCount}, {"2"}, true, true},
      {{kSyllableBw}, {"1"}, false, true},
      {{kLL}, {"x"}, true, false},
      {{kLL, kL}, {"x", "x"}, true, false},
      {{kR, kRR}, {"x", "x"}, false, true},
      {{kR, kRR}, {"ax", "l"}, true, false},
      {{kSyllables}, {"2"}, true, true},
      {{kSyllables}, {"20"}, false, false},
      {{kVowel}, {"ow"}, false, true},
      {{kNextStressed}, {"1"}, true, false},
      {{kPrevCount}, {"2"}, false, true},
      // Two fields apart, one of them pinned by the delimiter that closes
      // the other.
      {{kPrevCount, kSyllableFw}, {"2", "2"}, false, true},
      {{kPrevCount, kSyllableFw}, {"0", "1"}, true, false},
      {{kPrevCount, kSyllableFw}, {"2", "1"}, false, false},
      {{kPhoneFw, kSyllableFw}, {"1", "1"}, true, false},
      {{kPhoneFw, kSyllables}, {"2", "2"}, false, true},
  };
  for (const Case& c : cases) {
    // Each pattern goes through the decision tree's own MatchPattern, so matching here is the same
    // as in a tree walk.
    const std::string pattern = EngineFieldPattern(c.fields, c.values);
    ASSERT_FALSE(pattern.empty());
    EXPECT_EQ(MatchPattern(kHelloFirst, pattern), c.first) << pattern;
    EXPECT_EQ(MatchPattern(kHelloLast, pattern), c.last) << pattern;
  }
}

// HtsPatternFields gives every field a pattern's delimiters could stand for. "=…@" occurs both
// after p5 and inside H:, so it names both p5 and h2, and a pattern with no delimiters names none.
TEST(LabelContextsTest, QuestionPatternsNameTheirFields) {
  struct Case {
    const char* pattern;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"aa^*", {"p1"}},        {"*^h#-*", {"p2"}},  {"*-pau+*", {"p3"}},   {"*+aa=*", {"p4"}},  {"*=b@*", {"p5", "h2"}},
      {"*=0@*", {"p5", "h2"}}, {"*@1_*", {"p6"}},   {"*_x/A:*", {"p7"}},   {"*_1_*", {"a2"}},   {"*-1-*", {"b2"}},
      {"*@1-*", {"b4"}},       {"*-3$*", {"b9"}},   {"*|ae/C:*", {"b16"}}, {"*+1/D:*", {"c3"}}, {"*+1@*", {"e2"}},
      {"*|L-L%/I:*", {"h5"}},  {"*/J:?+*", {"j1"}}, {"*+5-*", {"j2"}},     {"*-2", {"j3"}},     {"*@1=*", {"h3"}},
      {"*anything*", {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (int f : HtsPatternFields(c.pattern)) names.emplace_back(HtsFieldName(f));
    EXPECT_EQ(names, c.fields) << c.pattern;
  }
}

// HtsFieldSources lists the engine fields feeding each HTS field of a word in a sentence. An empty
// list means the field takes none.
TEST(LabelContextsTest, PhraseAndUtteranceFieldsFollowTheWord) {
  struct Case {
    const char* field;
    std::vector<EngineField> sources;
  };
  const Case cases[] = {
      {"p1", {kLL, kL}},
      {"p5", {kR, kRR}},
      {"b6", {kSyllableFw}},
      {"b8", {kPrevStressed}},
      {"h1", {kSyllables}},
      {"j1", {kSyllables}},
      {"d1", {}},
      {"h5", {}},
      {"e3", {}},
  };
  for (const Case& c : cases) {
    int field = -1;
    // A linear search by name leaves field at -1 for an unknown name, and the ASSERT below catches
    // that.
    for (int k = 0; k < kHtsFieldCount; ++k)
      if (std::string_view(HtsFieldName(k)) == c.field) field = k;
    ASSERT_GE(field, 0) << c.field;
    EXPECT_EQ(HtsFieldSources(SentenceWord())[static_cast<std::size_t>(field)], c.sources) << c.field;
  }
}

}  // namespace
