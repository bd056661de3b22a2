/*
 * Tests the label pattern matcher and the reading of decision-tree files. MatchPattern is checked
 * directly and through a one-pattern Question, and the two must agree. LoadTreesFile turns
 * question lines and tree blocks into a TreeFile, and FindLeafPdf then walks a tree for a label.
 * Further tests check that malformed trees are refused with the TreeFile left empty, and that text
 * written by TreeFileText reads back to the same questions and node links.
 */
#include "engine/synth/decision_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/synth/model_writer.h"
#include "engine/testing/engine_support.h"

namespace {

// Each case runs through both the free matcher and a Question built from the one pattern, so the
// two paths stay in step.
TEST(PatternMatch, FollowsTheStarAndQuestionMarkRules) {
  struct Case {
    const char* label;
    const char* pattern;
    bool matches;
  } const cases[] = {
      // "*text*": any label containing the text.
      {"k^s-a+t=i", "*-a+*", true},
      {"-a+", "*-a+*", true},
      {"k^s-i+t=a", "*-a+*", false},
      // A leading star needs at least one character...
      {"a", "*a", false},
      {"ba", "*a", true},
      {"bba", "*a", true},
      {"ab", "*a", false},
      // ...a star right after a matched character may stand for none.
      {"a", "a*", true},
      {"abc", "a*", true},
      {"ba", "a*", false},
      {"sil-k+a", "sil-*", true},
      {"x-sil+k", "sil-*", false},
      {"x-a+k", "*+k", true},
      {"x-a+kk", "*+k", false},
      // "?" is one character of any kind.
      {"a-b", "a?b", true},
      {"ab", "a?b", false},
      {"k^s-a+t", "*-?+*", true},
      {"k^s-ab+t", "*-?+*", false},
      // Several stars, exact text, empty ends.
      {"p1^p2-p3+p4", "*^*-p3+*", true},
      {"p1^p2-p9+p4", "*^*-p3+*", false},
      {"abc", "abc", true},
      {"abcd", "abc", false},
      {"", "", true},
      {"a", "", false},
      {"", "*", false},
      {"anything", "**", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchPattern(c.label, c.pattern), c.matches) << "'" << c.pattern << "' on '" << c.label << "'";
    EXPECT_EQ(Question("q", {c.pattern}).Matches(c.label), c.matches) << c.pattern << " on " << c.label;
  }
}

TEST(PatternMatch, StaysFastOnManyStars) {
  // Naive backtracking over this is exponential; the matcher is linear.
  const std::string label(179, 'a');
  // A 179-character label against fourteen stars. The pattern ending in 'b' must fail and the one
  // ending in '*' must match, both without blowing up in time.
  EXPECT_FALSE(MatchPattern(label, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b"));
  EXPECT_TRUE(MatchPattern(label, "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*"));
}

// Two question lines use double quotes and single quotes, and a third has no patterns at all. The
// state-2 tree has a root and one inner node. The stray line between the trees is skipped. The
// state-3 tree is a single leaf. A node line reads id, question, no-child, yes-child, and a leaf
// name's trailing number is its pdf.
const char kTreeText[] =
    "QS \"C-a\" {\"*-a+*\",\"*-aa+*\"}\n"
    "QS 'C-k' { *-k+* *-kk+* }\n"
    "QS \"Empty\" \n"
    "\n"
    "{*}[2]\n"
    "{\n"
    "0 C-a -1 \"mgc_s2_1\"\n"
    "-1 C-k \"mgc_s2_3\" \"mgc_s2_2\"\n"
    "}\n"
    "\n"
    "a line between trees\n"
    "{*}[3]\n"
    "\"mgc_s3_7\"\n";

TEST(TreeFile, ReadsQuestionsTreesAndLeaves) {
  TreeFile file;
  ASSERT_TRUE(LoadTreesFile(kTreeText, kMcepTree, file));
  ASSERT_EQ(file.questions.size(), 3u);
  EXPECT_EQ(file.questions[0].Patterns(), (std::vector<std::string>{"*-a+*", "*-aa+*"}));
  // Blanks separate patterns as commas do.
  EXPECT_EQ(file.questions[1].Patterns(), (std::vector<std::string>{"*-k+*", "*-kk+*"}));
  EXPECT_TRUE(file.questions[2].Patterns().empty());
  ASSERT_EQ(file.trees.size(), 2u);
  EXPECT_EQ(file.trees[0].state, 2);
  EXPECT_EQ(file.trees[1].state, 3);

  struct Case {
    const char* label;
    int tree;
    int pdf;
  } const cases[] = {
      {"x-a+k", 0, 1}, {"x-aa+k", 0, 1}, {"x-k+a", 0, 2}, {"x-t+a", 0, 3}, {"x-t+a", 1, 7}, {"x-a+a", 1, 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindLeafPdf(c.label, file, file.trees[c.tree]), c.pdf) << c.label;
  }
}

TEST(TreeFile, RefusesMalformedTrees) {
  const std::string questions = "QS \"C-a\" {\"*-a+*\"}\n{*}[2]\n";
  struct Case {
    const char* name;
    std::string text;
  } const cases[] = {
      {"unknown question", questions + "{\n0 C-b \"x_1\" \"x_2\"\n}\n"},
      {"root not first", questions + "{\n-1 C-a \"x_1\" \"x_2\"\n}\n"},
      {"node never named as child", questions + "{\n0 C-a -1 \"x_1\"\n-2 C-a \"x_1\" \"x_2\"\n}\n"},
      {"child named twice", questions + "{\n0 C-a -1 -1\n-1 C-a \"x_1\" \"x_2\"\n}\n"},
      {"root named as child", questions + "{\n0 C-a 0 \"x_1\"\n}\n"},
      {"child never defined", questions + "{\n0 C-a -1 \"x_1\"\n}\n"},
      {"leaf without pdf", questions + "{\n0 C-a \"leaf\" \"x_2\"\n}\n"},
      {"leaf pdf 0", questions + "{\n0 C-a \"x_0\" \"x_2\"\n}\n"},
      {"single leaf without pdf", questions + "\"leaf\"\n"},
      {"tree not closed", questions + "{\n0 C-a \"x_1\" \"x_2\"\n"},
      {"empty tree", questions + "{\n}\n"},
      {"short node line", questions + "{\n0 C-a \"x_1\"\n}\n"},
      {"missing body", questions},
      {"no trees", "QS \"C-a\" {\"*-a+*\"}\n"},
  };
  for (const Case& c : cases) {
    TreeFile file;
    EXPECT_FALSE(LoadTreesFile(c.text, kLogF0Tree, file)) << c.name;
    // A refused file must leave no partial questions or trees behind.
    EXPECT_TRUE(file.trees.empty() && file.questions.empty()) << c.name;
  }
}

TEST(TreeFile, WriterOutputReadsBackToTheSameTrees) {
  const synthtest::SmallModel m = synthtest::MakeSmallModel(4);
  // For each tree kind, the writer's text is read back and compared node by node: question,
  // no-child and yes-child.
  for (TreeKind kind : {kDurationTree, kLogF0Tree, kMcepTree}) {
    const TreeFile& original = m.trees[kind];
    TreeFile read;
    ASSERT_TRUE(LoadTreesFile(TreeFileText(original, kind), kind, read));
    ASSERT_EQ(read.questions.size(), original.questions.size());
    for (std::size_t q = 0; q < read.questions.size(); ++q) {
      EXPECT_EQ(read.questions[q].Name(), original.questions[q].Name());
      EXPECT_EQ(read.questions[q].Patterns(), original.questions[q].Patterns());
    }
    ASSERT_EQ(read.trees.size(), original.trees.size());
    for (std::size_t t = 0; t < read.trees.size(); ++t) {
      EXPECT_EQ(read.trees[t].state, original.trees[t].state);
      ASSERT_EQ(read.trees[t].nodes.size(), original.trees[t].nodes.size());
      for (std::size_t n = 0; n < read.trees[t].nodes.size(); ++n) {
        EXPECT_EQ(read.trees[t].nodes[n].question, original.trees[t].nodes[n].question);
        EXPECT_EQ(read.trees[t].nodes[n].no, original.trees[t].nodes[n].no);
        EXPECT_EQ(read.trees[t].nodes[n].yes, original.trees[t].nodes[n].yes);
      }
    }
  }
}

TEST(TreeFile, SingleLeafTreeAnswersItsLeaf) {
  TreeFile file;
  // A file with no questions and a single-leaf tree is valid. Any label gets that leaf's pdf, 4.
  ASSERT_TRUE(LoadTreesFile("{*}[2]\n\"dur_s2_4\"\n", kDurationTree, file));
  EXPECT_EQ(FindLeafPdf("any-label+x", file, file.trees[0]), 4);
}

}  // namespace
