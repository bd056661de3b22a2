/*
 * Gives each named label question one number and turns the nested ShapeNode decision lists into
 * the engine's flat DecisionTree form. QuestionSet keeps questions_ in the order they are first
 * asked for, and index_ maps each name to its place there. Leaf and DecisionList build an owned
 * ShapeNode tree. MakeTree then either stores a single leaf pdf or flattens the shape depth first,
 * yes before no, with the root at node 0.
 */
#include "install/builders/chn_voice/label_questions.h"

namespace chnvoice {

namespace {

// A leaf takes no node. Its parent gets the child value LeafChild gives for its pdf, and a
// question's own index is returned.
int Flatten(const ShapeNode& node, std::vector<TreeNode>& nodes) {
  if (node.question < 0) return LeafChild(node.pdf);
  const int at = static_cast<int>(nodes.size());
  nodes.push_back(TreeNode{node.question, 0, 0});
  const int no = Flatten(*node.no, nodes);
  const int yes = Flatten(*node.yes, nodes);
  // Children are written by index after both recursions because push_back may reallocate nodes,
  // which would leave a reference taken earlier dangling.
  nodes[at].no = no;
  nodes[at].yes = yes;
  return at;
}

}  // namespace

int QuestionSet::Named(const std::string& name, std::vector<std::string> patterns) {
  const auto found = index_.find(name);
  // A repeated name returns its first number and drops the new patterns.
  if (found != index_.end()) return found->second;
  const int at = static_cast<int>(questions_.size());
  questions_.emplace_back(name, std::move(patterns));
  index_.emplace(name, at);
  return at;
}

// A phone name is always followed by "+" (centre), "-" (left) or "/A:"
// (right), so that P2 never matches P22.
int QuestionSet::Centre(const std::string& phone) { return Named("C-" + phone, {"*-" + phone + "+*"}); }
int QuestionSet::Left(const std::string& phone) { return Named("L-" + phone, {phone + "-*"}); }
int QuestionSet::Right(const std::string& phone) { return Named("R-" + phone, {"*+" + phone + "/A:*"}); }
int QuestionSet::Pause() { return Named("C-Pause", {"*-sil+*", "*-sp+*"}); }
int QuestionSet::Tone(int tone) {
  return Named("Tone-" + std::to_string(tone), {"*/A:" + std::to_string(tone) + "^*"});
}
int QuestionSet::Place(int place) {
  return Named("Place-" + std::to_string(place), {"*^" + std::to_string(place) + "/B:*"});
}
int QuestionSet::PreviousTone(int tone) {
  return Named("L-Tone-" + std::to_string(tone), {"*/B:" + std::to_string(tone) + "+*"});
}
int QuestionSet::NextTone(int tone) {
  return Named("R-Tone-" + std::to_string(tone), {"*+" + std::to_string(tone) + "/C:*"});
}

std::unique_ptr<ShapeNode> Leaf(int pdf) {
  auto node = std::make_unique<ShapeNode>();
  node->pdf = pdf;
  return node;
}

// Built from the last branch backward so that each node's "no" leads to the next question. For
// example (q1,A),(q2,B) with C becomes q1 ? A : (q2 ? B : C). With no branches the result is
// `otherwise`.
std::unique_ptr<ShapeNode> DecisionList(std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> branches,
                                        std::unique_ptr<ShapeNode> otherwise) {
  std::unique_ptr<ShapeNode> tail = std::move(otherwise);
  for (auto it = branches.rbegin(); it != branches.rend(); ++it) {
    auto node = std::make_unique<ShapeNode>();
    node->question = it->first;
    node->yes = std::move(it->second);
    node->no = std::move(tail);
    tail = std::move(node);
  }
  return tail;
}

DecisionTree MakeTree(const ShapeNode& shape, int state) {
  DecisionTree tree;
  tree.state = state;
  // A shape that is only a leaf writes no nodes; leafPdf carries its pdf.
  if (shape.question < 0) {
    tree.leafPdf = shape.pdf;
    return tree;
  }
  Flatten(shape, tree.nodes);
  return tree;
}

}  // namespace chnvoice
