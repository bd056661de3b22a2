// Decision trees that cluster full-context labels: the questions with their
// label patterns, the trees of one tree file, the reader of the text format
// and the walk from a label to the pdf at a leaf. A voice's engine owns one
// tree file each for durations, log F0 and mel-cepstrum; they are read-only
// once loaded.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// True when `pattern` matches `label`. "?" stands for one character; "*"
// stands for one or more characters, except right after a matched
// character, where it may also stand for none ("a*" matches "a", "*a" does
// not). A pattern "*text*" matches any label that contains the text.
bool MatchPattern(std::string_view label, std::string_view pattern);

// A named question: it matches a label when any of its patterns does.
class Question {
 public:
  Question(std::string name, std::vector<std::string> patterns);

  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Patterns() const { return patterns_; }
  bool Matches(std::string_view label) const;

 private:
  struct Prepared {
    int otherCount = 0;      // characters other than "*"
    bool substring = false;  // "*text*": a plain search for text
  };
  std::string name_;
  std::vector<std::string> patterns_;
  std::vector<Prepared> prepared_;
};

// One node of a tree. A child at 0 or above is the index of another node of
// the same tree; a negative child is a leaf holding pdf number -child.
struct TreeNode {
  int question = 0;  // index into the file's questions
  int no = 0;
  int yes = 0;
};

inline constexpr int LeafChild(int pdf) { return -pdf; }

// A tree: either nodes (the root at index 0) or, when it has none, the
// single leaf `leafPdf`. `state` is the state number of the tree's header.
struct DecisionTree {
  int state = 0;
  std::vector<TreeNode> nodes;
  int leafPdf = 0;
};

// The questions and trees of one tree file, trees in file order.
struct TreeFile {
  std::vector<Question> questions;
  std::vector<DecisionTree> trees;
};

enum TreeKind { kDurationTree = 0, kLogF0Tree = 1, kMcepTree = 2 };

// The three tree files of a voice.
using TreeSet = std::array<TreeFile, 3>;

// Reads a tree file's text into `out` (`which` names the file in messages).
// Refuses, with a diagnostic, a node that names an unknown
// question, a node line whose number no earlier line gave as a child, a child
// given twice or never defined, a leaf whose pdf number is not above 0, and a
// file without trees; a refused file leaves `out` empty.
bool LoadTreesFile(std::string_view text, TreeKind which, TreeFile& out);

// The pdf number at the leaf that `label` reaches in `tree`; -1 when the walk
// leaves the tree (a loaded tree never does).
int FindLeafPdf(std::string_view label, const TreeFile& file, const DecisionTree& tree);
