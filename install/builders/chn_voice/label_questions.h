// The questions the voice's trees ask, written as patterns over the label
// text the engine's Chinese label builder makes
// ("L-C+R/A:tone^place/B:previous+next/C:..", pauses "L-sp+R/A:x^x.." and
// the tail "L-sil+sp.."), and the shape in which the builder writes a tree:
// decision lists whose last "no" is a default leaf, so that every label
// reaches a leaf.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/synth/decision_tree.h"

namespace chnvoice {

// Named questions, each added once; the index is its place in the file.
class QuestionSet {
 public:
  int Centre(const std::string& phone);  // C-<phone>
  int Left(const std::string& phone);    // L-<phone>
  int Right(const std::string& phone);   // R-<phone>
  int Pause();                           // C-sil or C-sp
  int Tone(int tone);                    // the phone's own tone 1..5
  int Place(int place);                  // place in the syllable 0..3
  int PreviousTone(int tone);            // 0..5 (2 for an isolated syllable)
  int NextTone(int tone);                // 0..5
  int Named(const std::string& name, std::vector<std::string> patterns);

  const std::vector<Question>& Questions() const { return questions_; }

 private:
  std::vector<Question> questions_;
  std::map<std::string, int> index_;
};

// A tree while it is built: a leaf (pdf number from 1) or a question.
struct ShapeNode {
  int question = -1;
  int pdf = 0;
  std::unique_ptr<ShapeNode> yes;
  std::unique_ptr<ShapeNode> no;
};

std::unique_ptr<ShapeNode> Leaf(int pdf);
// Asks the branches' questions in order; the first that matches takes its
// node; none: `otherwise`.
std::unique_ptr<ShapeNode> DecisionList(std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> branches,
                                        std::unique_ptr<ShapeNode> otherwise);

// The tree of `shape` for state number `state` (root at node 0).
DecisionTree MakeTree(const ShapeNode& shape, int state);

}  // namespace chnvoice
