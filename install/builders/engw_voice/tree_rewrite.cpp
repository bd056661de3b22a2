#include "install/builders/engw_voice/tree_rewrite.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "install/builders/engw_voice/label_contexts.h"

namespace {

// What a source question becomes on engine labels.
struct Rewritten {
  int constant = -1;        // 0 or 1 when the answer never changes
  bool complement = false;  // the question asks the opposite: swap children
  int question = -1;        // index into the output questions
};

// A plausible word's engine fields: the background on which the fields a
// question depends on are varied.
EngineFields BaseFields() {
  EngineFields e;
  const char* values[kEngineFieldCount] = {"x", "h", "eh", "l", "ow", "2",  "2", "0", "0", "1",
                                           "3", "1", "2",  "0", "0",  "eh", "0", "1", "2"};
  for (int k = 0; k < kEngineFieldCount; ++k) e[k] = values[k];
  return e;
}

using Tuples = std::vector<std::vector<std::string>>;

// Patterns matching exactly the engine labels whose `sources` fields hold one
// of `tuples`. With two fields, a value of either field that goes with every
// value of the other needs one pattern on that field alone; each tuple left
// needs a pattern on both fields. Empty when a pattern cannot be written.
std::vector<std::string> PatternsFor(const std::vector<EngineField>& sources, const Tuples& tuples) {
  std::vector<std::string> patterns;
  if (sources.size() == 1) {
    for (const auto& t : tuples) {
      std::string p = EngineFieldPattern(sources, t);
      if (p.empty()) return {};
      patterns.push_back(std::move(p));
    }
    return patterns;
  }
  // Values of each field that go with every value of the other.
  std::set<std::string> full[2];
  for (std::size_t alone = 0; alone < 2; ++alone) {
    std::map<std::string, std::size_t> partners;
    for (const auto& t : tuples) ++partners[t[alone]];
    const std::size_t all = EngineFieldDomain(sources[1 - alone]).size();
    for (const auto& [value, count] : partners) {
      if (count == all) {
        full[alone].insert(value);
        patterns.push_back(EngineFieldPattern({sources[alone]}, {value}));
      }
    }
  }
  for (const auto& t : tuples) {
    if (full[0].contains(t[0]) || full[1].contains(t[1])) continue;
    std::string p = EngineFieldPattern(sources, t);
    if (p.empty()) return {};
    patterns.push_back(std::move(p));
  }
  return patterns;
}

class QuestionRewriter {
 public:
  QuestionRewriter(TreeFile& out, std::string* error)
      : out_(out), error_(error), base_(BaseFields()), place_(SentenceWord()), sources_(HtsFieldSources(place_)) {}

  std::optional<Rewritten> Rewrite(const Question& q) {
    // A pattern can fit two fields ("=x@" is the phone p5 and the word
    // count h2 alike); it matches either, so the question depends on both.
    std::vector<int> fields;
    for (const std::string& p : q.Patterns()) {
      const std::vector<int> fit = HtsPatternFields(p);
      if (fit.empty()) {
        Fail("question " + q.Name() + ": pattern " + p + " fits no field of the label");
        return std::nullopt;
      }
      for (int f : fit)
        if (std::find(fields.begin(), fields.end(), f) == fields.end()) fields.push_back(f);
    }
    if (fields.empty()) {
      Fail("question " + q.Name() + " has no pattern");
      return std::nullopt;
    }
    std::vector<EngineField> sources;
    for (int f : fields) {
      for (EngineField e : sources_[static_cast<std::size_t>(f)])
        if (std::find(sources.begin(), sources.end(), e) == sources.end()) sources.push_back(e);
    }
    std::sort(sources.begin(), sources.end());
    std::map<std::string, bool> answers;  // by the values of `fields`
    auto answer = [&](const EngineFields& e) {
      const HtsFields h = WordContext(e, place_);
      std::string key;
      for (int f : fields) key += h[static_cast<std::size_t>(f)] + '\n';
      const auto it = answers.find(key);
      if (it != answers.end()) return it->second;
      const bool yes = q.Matches(HtsLabelText(h));
      answers.emplace(key, yes);
      return yes;
    };

    Tuples yes;
    Tuples no;
    if (sources.empty()) {
      (answer(base_) ? yes : no).push_back({});
    } else if (sources.size() == 1) {
      for (const std::string& v : EngineFieldDomain(sources[0])) {
        EngineFields e = base_;
        e[sources[0]] = v;
        (answer(e) ? yes : no).push_back({v});
      }
    } else if (sources.size() == 2) {
      for (const std::string& a : EngineFieldDomain(sources[0])) {
        for (const std::string& b : EngineFieldDomain(sources[1])) {
          EngineFields e = base_;
          e[sources[0]] = a;
          e[sources[1]] = b;
          (answer(e) ? yes : no).push_back({a, b});
        }
      }
    } else {
      Fail("question " + q.Name() + ": its field depends on too many engine fields");
      return std::nullopt;
    }

    Rewritten r;
    if (yes.empty() || no.empty()) {
      r.constant = yes.empty() ? 0 : 1;
      return r;
    }
    // The shorter list of patterns matches faster; the children swap.
    std::vector<std::string> forYes = PatternsFor(sources, yes);
    std::vector<std::string> forNo = PatternsFor(sources, no);
    if (forYes.empty() && forNo.empty()) {
      Fail("question " + q.Name() + ": no engine pattern for its field");
      return std::nullopt;
    }
    r.complement = forYes.empty() || (!forNo.empty() && forNo.size() < forYes.size());
    std::vector<std::string> patterns = r.complement ? std::move(forNo) : std::move(forYes);
    r.question = static_cast<int>(out_.questions.size());
    out_.questions.emplace_back((r.complement ? "!" : "") + q.Name(), std::move(patterns));
    return r;
  }

 private:
  void Fail(std::string why) {
    if (error_ && error_->empty()) *error_ = std::move(why);
  }

  TreeFile& out_;
  std::string* error_;
  EngineFields base_;
  WordPlace place_;
  HtsFieldSourceTable sources_;
};

class TreeCopier {
 public:
  TreeCopier(const DecisionTree& from, const std::vector<Rewritten>& questions, DecisionTree& to,
             TreeRewriteFigures& figures)
      : from_(from), questions_(questions), to_(to), figures_(figures) {}

  // The child code of source child `child` in the new tree.
  int Copy(int child) {
    while (child >= 0) {
      const TreeNode& node = from_.nodes[static_cast<std::size_t>(child)];
      const Rewritten& r = questions_[static_cast<std::size_t>(node.question)];
      if (r.constant < 0) break;
      child = r.constant ? node.yes : node.no;
    }
    if (child < 0) {
      ++figures_.leavesAfter;
      return child;
    }
    const TreeNode& node = from_.nodes[static_cast<std::size_t>(child)];
    const Rewritten& r = questions_[static_cast<std::size_t>(node.question)];
    const int index = static_cast<int>(to_.nodes.size());
    to_.nodes.push_back(TreeNode{r.question, 0, 0});
    const int no = Copy(r.complement ? node.yes : node.no);
    const int yes = Copy(r.complement ? node.no : node.yes);
    to_.nodes[static_cast<std::size_t>(index)].no = no;
    to_.nodes[static_cast<std::size_t>(index)].yes = yes;
    return index;
  }

 private:
  const DecisionTree& from_;
  const std::vector<Rewritten>& questions_;
  DecisionTree& to_;
  TreeRewriteFigures& figures_;
};

}  // namespace

bool RewriteTreeFile(const TreeFile& source, TreeFile& out, TreeRewriteFigures& figures, std::string* error) {
  out = TreeFile{};
  if (error) error->clear();
  QuestionRewriter rewriter(out, error);
  std::vector<Rewritten> questions(source.questions.size());
  std::vector<bool> used(source.questions.size(), false);
  for (const DecisionTree& tree : source.trees) {
    for (const TreeNode& node : tree.nodes) used[static_cast<std::size_t>(node.question)] = true;
    figures.nodesBefore += tree.nodes.size();
    figures.leavesBefore += tree.nodes.empty() ? 1 : tree.nodes.size() + 1;
  }
  for (std::size_t q = 0; q < source.questions.size(); ++q) {
    if (!used[q]) continue;
    const std::optional<Rewritten> r = rewriter.Rewrite(source.questions[q]);
    if (!r) {
      out = TreeFile{};
      return false;
    }
    questions[q] = *r;
    ++figures.questionsUsed;
    if (r->constant >= 0) ++figures.questionsFolded;
  }
  for (const DecisionTree& tree : source.trees) {
    DecisionTree copy;
    copy.state = tree.state;
    if (tree.nodes.empty()) {
      copy.leafPdf = tree.leafPdf;
      ++figures.leavesAfter;
    } else {
      TreeCopier copier(tree, questions, copy, figures);
      const int root = copier.Copy(0);
      if (root < 0) copy.leafPdf = -root;
    }
    figures.nodesAfter += copy.nodes.size();
    out.trees.push_back(std::move(copy));
  }
  return true;
}
