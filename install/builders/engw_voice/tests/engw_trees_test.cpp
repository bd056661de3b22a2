// The converted trees against the engine's English labels of 1,500 words of
// the real lexicon, each said alone: every label reaches a leaf of every
// tree, and reaches the same leaf as the HTS label of the same phone does in
// the source voice's trees.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/synth/english_labels.h"
#include "engine/text/english_lexicon.h"
#include "install/builders/english_lexicon/english_lexicon_builder.h"
#include "install/builders/engw_voice/engw_converter.h"
#include "install/builders/engw_voice/label_contexts.h"

namespace {

// The tests below need both this voice and the CMU lexicon folder. SetUp skips the test when
// either is missing.
const std::filesystem::path kVoiceFile =
    "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";
const std::filesystem::path kCmu = "/usr/share/festival/dicts/cmu";
// kWords is how many lexicon words are sampled. SetUp requires that exactly this many were
// labelled.
constexpr int kWords = 1500;

// Pairs one line of the engine's label text with fields that DeriveFields computes independently,
// so that parsing the line can be checked against them.
struct PhoneLabel {
  std::string word;
  std::string text;       // the engine's label
  EngineFields expected;  // the same phone's fields, derived here from the syllables
};

// The fields of each phone of a word, from its phones and syllables as the
// syllabifier gives them.
std::vector<EngineFields> DeriveFields(const std::vector<EnglishPhone>& phones,
                                       const std::vector<EnglishSyllable>& syllables) {
  std::vector<EngineFields> out;
  const int n = static_cast<int>(phones.size());
  const int count = static_cast<int>(syllables.size());
  // Neighbours beyond either end of the word read "x". For example, in a three-phone word,
  // phone(-1) and phone(3) are both "x".
  auto phone = [&](int i) { return i >= 0 && i < n ? phones[static_cast<std::size_t>(i)].name : std::string("x"); };
  // Returns the distance, in syllables, to the nearest syllable with stress 1 or more in the
  // direction of step, or "0" if there is none. For stresses 0,1,0 and s = 0, the forward distance
  // is "1" and the backward one is "0".
  auto stressedAway = [&](int s, int step) {
    for (int k = s + step; k >= 0 && k < count; k += step)
      if (syllables[static_cast<std::size_t>(k)].stress >= 1) return std::to_string(std::abs(k - s));
    return std::string("0");
  };
  for (int i = 0; i < n; ++i) {
    const int s = phones[static_cast<std::size_t>(i)].syllable;
    const EnglishSyllable& syl = syllables[static_cast<std::size_t>(s)];
    int before = 0;
    // before counts the earlier phones of the same syllable, which works only because each
    // syllable's phones are contiguous.
    for (int k = i - 1; k >= 0 && phones[static_cast<std::size_t>(k)].syllable == s; --k) ++before;
    EngineFields f;
    f[kLL] = phone(i - 2);
    f[kL] = phone(i - 1);
    f[kC] = phone(i);
    f[kR] = phone(i + 1);
    f[kRR] = phone(i + 2);
    f[kPhoneFw] = std::to_string(before + 1);
    // Positions count from 1 in both directions. In a three-phone syllable the middle phone gets 2
    // forward and 2 backward.
    f[kPhoneBw] = std::to_string(syl.phoneCount - before);
    // The first syllable has no previous syllable, so it reports "0" for both the previous stress
    // and the previous count. The last syllable does the same for the next ones.
    f[kPrevStress] = s > 0 ? std::to_string(syllables[static_cast<std::size_t>(s - 1)].stress) : "0";
    f[kPrevCount] = s > 0 ? std::to_string(syllables[static_cast<std::size_t>(s - 1)].phoneCount) : "0";
    f[kStress] = std::to_string(syl.stress);
    f[kCount] = std::to_string(syl.phoneCount);
    f[kSyllableFw] = std::to_string(s + 1);
    f[kSyllableBw] = std::to_string(count - s);
    f[kPrevStressed] = stressedAway(s, -1);
    f[kNextStressed] = stressedAway(s, +1);
    // A syllable without a vowel writes "NULL".
    f[kVowel] = syl.vowel.empty() ? "NULL" : syl.vowel;
    f[kNextStress] = s + 1 < count ? std::to_string(syllables[static_cast<std::size_t>(s + 1)].stress) : "0";
    f[kNextCount] = s + 1 < count ? std::to_string(syllables[static_cast<std::size_t>(s + 1)].phoneCount) : "0";
    f[kSyllables] = std::to_string(count);
    out.push_back(f);
  }
  return out;
}

// The result shared by all tests. A non-empty error names the step that failed, and the fields
// after that step stay partial.
struct Converted {
  std::string error;
  HtsVoice source;
  TreeSet trees;
  std::vector<PhoneLabel> labels;
  std::size_t words = 0;
};

// Converts the voice and labels the sampled words once per test process.
const Converted& Conversion() {
  // A function-local static is initialised once, so the conversion and labelling run once per
  // process. Failures are stored in error rather than asserted, because this lambda runs outside
  // any test body.
  static const std::unique_ptr<Converted> done = [] {
    auto c = std::make_unique<Converted>();
    if (!ReadHtsVoice(kVoiceFile, c->source, &c->error)) return c;
    ModelSet model;
    EngwFigures figures;
    if (!ConvertHtsVoice(c->source, EngwTarget{}, c->trees, model, figures, &c->error)) return c;

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("engw_lexicon_" + std::to_string(getpid()));
    EnglishLexiconFigures lexFigures;
    const EnglishLexiconSources sources{kCmu / "cmudict-0.4.out", kCmu / "cmulex.scm", {}};
    const bool built = BuildEnglishLexiconFiles(sources, folder, lexFigures, &c->error);
    std::ifstream in(folder / kEnglishLexiconFileName, std::ios::binary);
    const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The folder is removed before built is checked, so a failed build leaves nothing behind
    // either.
    std::filesystem::remove_all(folder);
    if (!built) return c;
    EnglishDictionary lexicon;
    if (!lexicon.Open(bytes, &c->error)) return c;

    // Every k-th word: spread over the whole alphabet, the same every run.
    const int step = std::max(1, lexicon.Count() / kWords);
    for (int index = 0; index < lexicon.Count() && c->words < kWords; index += step) {
      std::string pronunciation;
      const std::string word(lexicon.Word(index));
      if (lexicon.LookUp(word, pronunciation) < 0 || pronunciation.empty()) continue;
      CEnglishLabelBuilder builder;
      std::ostringstream text;
      builder.BuildLabels(pronunciation, text);
      const std::vector<EngineFields> fields = DeriveFields(builder.Phones(), builder.Syllables());
      std::istringstream lines(text.str());
      std::string line;
      for (std::size_t k = 0; std::getline(lines, line); ++k) {
        // Label lines are paired with derived fields by position. Any extra line gets empty
        // fields, which the parse test then reports as a mismatch.
        c->labels.push_back({word, line, k < fields.size() ? fields[k] : EngineFields{}});
      }
      ++c->words;
    }
    return c;
  }();
  return *done;
}

class EngwTreesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kVoiceFile) || !std::filesystem::exists(kCmu / "cmudict-0.4.out"))
      GTEST_SKIP() << "festvox-us-slt-hts or festlex-cmu is not installed";
    ASSERT_TRUE(Conversion().error.empty()) << Conversion().error;
    ASSERT_EQ(Conversion().words, static_cast<std::size_t>(kWords));
  }
};

TEST_F(EngwTreesTest, LabelsCarryTheFieldsTheConverterReads) {
  for (const PhoneLabel& label : Conversion().labels) {
    EngineFields parsed;
    ASSERT_TRUE(ParseEngineLabel(label.text, parsed)) << label.word << ": " << label.text;
    ASSERT_EQ(parsed, label.expected) << label.word << ": " << label.text;
  }
}

TEST_F(EngwTreesTest, EveryLabelReachesALeafOfEveryTree) {
  const Converted& c = Conversion();
  for (const PhoneLabel& label : c.labels) {
    for (const TreeFile& file : c.trees) {
      for (const DecisionTree& tree : file.trees) {
        // Each walk must give a pdf index of 1 or more, and 1 is the lowest index the model loops
        // use.
        ASSERT_GE(FindLeafPdf(label.text, file, tree), 1) << label.word << ": " << label.text;
      }
    }
  }
}

TEST_F(EngwTreesTest, RewrittenTreesChooseTheSourcePdfOfTheWordInASentence) {
  const Converted& c = Conversion();
  std::size_t walks = 0;
  for (const PhoneLabel& label : c.labels) {
    // The expected fields are placed as a word in a sentence and written as an HTS label. That
    // label is then walked through the source trees, while the engine's own label is walked
    // through the converted ones.
    const std::string hts = HtsLabelText(WordContext(label.expected, SentenceWord()));
    // Kinds 0 to 2 index c.source.trees and c.trees alike, so both must keep the tree files in the
    // same order.
    for (int kind = 0; kind < 3; ++kind) {
      const TreeFile& source = c.source.trees[kind];
      const TreeFile& target = c.trees[kind];
      ASSERT_EQ(source.trees.size(), target.trees.size());
      for (std::size_t t = 0; t < source.trees.size(); ++t) {
        ASSERT_EQ(FindLeafPdf(label.text, target, target.trees[t]), FindLeafPdf(hts, source, source.trees[t]))
            << label.word << " tree " << kind << "/" << t << "\n"
            << label.text << "\n"
            << hts;
        ++walks;
      }
    }
  }
  // The source voice has 11 trees: 1 duration, 5 log F0 and 5 mel-cepstral. The total passes 1500
  // × 11 only when there are more labels than words.
  EXPECT_GT(walks, static_cast<std::size_t>(kWords) * 11);
}

}  // namespace
