/*
 * Checks the label lines that CEnglishLabelBuilder writes for one word's pronunciation. As the
 * expected text shows, upper-case vowels carry a stress digit and come out in lower case, and "x"
 * pads the contexts past the word's ends. Each phone gives one line, and an empty pronunciation
 * gives no output. The builder keeps the syllables and phones of the last word only, because each
 * BuildLabels call clears the word before it.
 */
#include "engine/synth/english_labels.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// A fresh builder for each call, so nothing carries over from an earlier word.
std::string Labels(const char* pronunciation) {
  CEnglishLabelBuilder builder;
  std::ostringstream out;
  builder.BuildLabels(pronunciation, out);
  return out.str();
}

TEST(EnglishLabelsTest, WritesOneLinePerPhone) {
  struct Case {
    const char* what;
    const char* pronunciation;
    const char* labels;
  } cases[] = {
      {"hello", "hEH1lOW0",
       "x^x-h+eh=l@1_3/A:0_0/B:1_3@1_2!0_0|eh/C:0_1/E:2\n"
       "x^h-eh+l=ow@2_2/A:0_0/B:1_3@1_2!0_0|eh/C:0_1/E:2\n"
       "h^eh-l+ow=x@3_1/A:0_0/B:1_3@1_2!0_0|eh/C:0_1/E:2\n"
       "eh^l-ow+x=x@1_1/A:1_3/B:0_1@2_1!1_0|ow/C:0_0/E:2\n"},
      {"one phone", "AA1", "x^x-aa+x=x@1_1/A:0_0/B:1_1@1_1!0_0|aa/C:0_0/E:1\n"},
      {"one syllable", "bUH1k",
       "x^x-b+uh=k@1_3/A:0_0/B:1_3@1_1!0_0|uh/C:0_0/E:1\n"
       "x^b-uh+k=x@2_2/A:0_0/B:1_3@1_1!0_0|uh/C:0_0/E:1\n"
       "b^uh-k+x=x@3_1/A:0_0/B:1_3@1_1!0_0|uh/C:0_0/E:1\n"},
      {"no vowel", "st",
       "x^x-s+t=x@1_2/A:0_0/B:0_2@1_1!0_0|NULL/C:0_0/E:1\n"
       "x^s-t+x=x@2_1/A:0_0/B:0_2@1_1!0_0|NULL/C:0_0/E:1\n"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Labels(c.pronunciation), c.labels) << c.what;
}

TEST(EnglishLabelsTest, SecondaryStressCountsForBothDistances) {
  // Syllables aa b (2) | aa b (0) | aa (1), then aa b (1) | aa b (0) | aa (2).
  struct Case {
    const char* pronunciation;
    std::vector<std::string> stressParts;  // the "!" part of each line
  } cases[] = {
      {"AA2bAA0bAA1", {"!0_2", "!0_2", "!1_1", "!1_1", "!2_0"}},
      {"AA1bAA0bAA2", {"!0_2", "!0_2", "!1_1", "!1_1", "!2_0"}},
  };
  for (const Case& c : cases) {
    std::istringstream lines(Labels(c.pronunciation));
    std::vector<std::string> parts;
    for (std::string line; std::getline(lines, line);) {
      const std::size_t bang = line.find('!');
      // Takes the text from '!' up to the '|' that follows it, for example "!0_2".
      parts.push_back(line.substr(bang, line.find('|') - bang));
    }
    EXPECT_EQ(parts, c.stressParts) << c.pronunciation;
  }
  const std::string labels = Labels("AA2bAA0bAA1");
  EXPECT_EQ(labels.substr(0, labels.find('\n')), "x^x-aa+b=aa@1_2/A:0_0/B:2_2@1_3!0_2|aa/C:0_2/E:3");
}

TEST(EnglishLabelsTest, KeepsTheWordsSyllablesAndPhones) {
  CEnglishLabelBuilder builder;
  std::ostringstream out;
  builder.BuildLabels("hEH1lOW0", out);
  // Only the second word, "AA1", remains: one syllable and one phone.
  builder.BuildLabels("AA1", out);  // a second word clears the first
  ASSERT_EQ(builder.Syllables().size(), 1u);
  ASSERT_EQ(builder.Phones().size(), 1u);
  EXPECT_EQ(builder.Phones()[0].name, "aa");
}

}  // namespace
