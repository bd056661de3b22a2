#include "engine/synth/decision_tree.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <unordered_map>
#include <unordered_set>

#include "engine/synth/hsmm_error.h"

namespace {

// The matcher walks label and pattern together; a state is (i, j): i label
// characters consumed, j pattern characters consumed. A state is alive while
// enough label remains for the pattern's other characters still to come:
// i <= n - others + (other characters among the first j). Every step consumes
// one label character, so the states of step i+1 come only from step i and
// the walk is linear in the label (times the few live states), never the
// exponential backtracking of a naive recursion.
bool MatchWithStars(std::string_view s, std::string_view p, int others) {
  const int n = static_cast<int>(s.size());
  const int m = static_cast<int>(p.size());
  const int base = n - others;
  if (base < 0) return false;

  thread_local std::vector<int> before;
  thread_local std::vector<int> stamp;
  thread_local std::vector<int> current;
  thread_local std::vector<int> next;
  before.assign(m + 1, 0);
  for (int j = 0; j < m; ++j) before[j + 1] = before[j] + (p[j] == '*' ? 0 : 1);
  stamp.assign(m + 1, -1);
  current.assign(1, 0);

  for (int i = 0; i <= n; ++i) {
    if (i == n) return std::find(current.begin(), current.end(), m) != current.end();
    next.clear();
    auto add = [&](int j) {
      if (i + 1 > base + before[j] || stamp[j] == i + 1) return;
      stamp[j] = i + 1;
      next.push_back(j);
    };
    for (int j : current) {
      if (j == m) continue;  // pattern used up with label left over
      const char c = p[j];
      if (c == '*') {
        add(j);
        add(j + 1);
      } else if (c == '?' || c == s[i]) {
        add(j + 1);
        if (j + 1 < m && p[j + 1] == '*') add(j + 2);
      }
    }
    if (next.empty()) return false;
    current.swap(next);
  }
  return false;
}

constexpr bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '\'' || c == '"';
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsSeparator(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !IsSeparator(line[i])) ++i;
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

std::string_view TrimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  return s;
}

// The leading decimal integer of `s` (an optional sign, then digits), as C's
// atoi reads it; `ok` is false without digits or beyond the int range.
long long LeadingInteger(std::string_view s, bool& ok) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long value = 0;
  ok = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    value = value * 10 + (s[i] - '0');
    if (value > INT_MAX) return 0;
    ok = true;
  }
  return negative ? -value : value;
}

// The pdf number of a leaf name: the integer after its last "_".
int LeafPdf(std::string_view name) {
  const std::size_t underscore = name.rfind('_');
  if (underscore == std::string_view::npos) return 0;
  bool ok = false;
  const long long pdf = LeadingInteger(name.substr(underscore + 1), ok);
  return ok && pdf > 0 ? static_cast<int>(pdf) : 0;
}

// A child written only with digits and "-" is an internal node number.
bool IsNodeNumber(std::string_view token) {
  return !token.empty() && std::all_of(token.begin(), token.end(), [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

const char* KindName(TreeKind which) {
  switch (which) {
    case kDurationTree: return "duration";
    case kLogF0Tree: return "log f0";
    default: return "mel-cepstrum";
  }
}

class TreeReader {
 public:
  TreeReader(std::string_view text, TreeFile& out) : out_(out) {
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      std::string_view line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      start = end + 1;
    }
  }

  bool Read() {
    while (at_ < lines_.size()) {
      const std::string_view line = lines_[at_++];
      const std::string_view head = line.substr(0, 7);
      if (head.starts_with("QS")) {
        ReadQuestion(line.substr(2));
        continue;
      }
      const std::size_t open = head.find('[');
      const std::size_t close = head.find(']');
      if (open != std::string_view::npos && close != std::string_view::npos && close > open) {
        bool ok = false;
        DecisionTree tree;
        tree.state = static_cast<int>(LeadingInteger(head.substr(open + 1, close - open - 1), ok));
        if (!ReadBody(tree)) return false;
        out_.trees.push_back(std::move(tree));
      }
    }
    return true;
  }

 private:
  void ReadQuestion(std::string_view rest) {
    const std::vector<std::string_view> tokens = Tokens(rest);
    if (tokens.empty()) return;
    std::vector<std::string> patterns;
    if (tokens.size() > 1 && tokens[1].starts_with("{")) {
      for (std::size_t k = 2; k < tokens.size() && !tokens[k].starts_with("}"); ++k) patterns.emplace_back(tokens[k]);
    }
    out_.questions.emplace_back(std::string(tokens[0]), std::move(patterns));
  }

  int FindQuestion(std::string_view name) const {
    for (std::size_t q = 0; q < out_.questions.size(); ++q) {
      if (out_.questions[q].Name() == name) return static_cast<int>(q);
    }
    return -1;
  }

  // Children named by a node line whose own line has not come yet: number
  // -> (parent index, yes side); and every number named so far.
  struct Pending {
    int parent;
    bool yes;
  };
  struct NodeLinks {
    std::unordered_map<long long, Pending> pending;
    std::unordered_set<long long> named;
  };

  bool ReadBody(DecisionTree& tree) {
    while (at_ < lines_.size() && TrimLeft(lines_[at_]).empty()) ++at_;
    if (at_ == lines_.size()) {
      HsmmError(1, "LoadTreesFile: a tree has no body.\n");
      return false;
    }
    const std::string_view first = TrimLeft(lines_[at_++]);
    if (!first.starts_with("{")) return ReadLeafOnlyTree(first, tree);

    NodeLinks links;
    bool closed = false;
    while (at_ < lines_.size()) {
      const std::string_view line = TrimLeft(lines_[at_++]);
      if (line.starts_with("}")) {
        closed = true;
        break;
      }
      const std::vector<std::string_view> tokens = Tokens(line);
      if (tokens.empty()) continue;
      if (!ReadNode(line, tokens, tree, links)) return false;
    }
    if (!closed || tree.nodes.empty()) {
      HsmmError(1, "LoadTreesFile: a tree is not closed or has no nodes.\n");
      return false;
    }
    if (!links.pending.empty()) {
      HsmmError(1, "LoadTreesFile: node %lld is named as a child but never defined.\n", links.pending.begin()->first);
      return false;
    }
    return true;
  }

  // A tree that is one leaf: its body is the leaf's name.
  bool ReadLeafOnlyTree(std::string_view first, DecisionTree& tree) {
    tree.leafPdf = LeafPdf(Tokens(first).empty() ? first : Tokens(first).back());
    if (tree.leafPdf <= 0) {
      HsmmError(1, "LoadTreesFile: leaf %.*s has no pdf number above 0.\n", static_cast<int>(first.size()), first.data());
      return false;
    }
    return true;
  }

  // One node line "number question no-child yes-child": the root first,
  // every later node named as a child before its own line.
  bool ReadNode(std::string_view line, const std::vector<std::string_view>& tokens, DecisionTree& tree,
                NodeLinks& links) {
    if (tokens.size() < 4 || !IsNodeNumber(tokens[0])) {
      HsmmError(1, "LoadTreesFile: malformed node line \"%.*s\".\n", static_cast<int>(line.size()), line.data());
      return false;
    }
    bool ok = false;
    const long long number = LeadingInteger(tokens[0], ok);
    const int index = static_cast<int>(tree.nodes.size());
    if (index == 0) {
      if (!ok || number != 0) {
        HsmmError(1, "LoadTreesFile: a tree does not begin with its root node 0.\n");
        return false;
      }
      links.named.insert(0);
    } else {
      auto it = links.pending.find(number);
      if (!ok || it == links.pending.end()) {
        HsmmError(1, "LoadTreesFile: node %.*s was not given as a child before.\n", static_cast<int>(tokens[0].size()),
                  tokens[0].data());
        return false;
      }
      TreeNode& parent = tree.nodes[it->second.parent];
      (it->second.yes ? parent.yes : parent.no) = index;
      links.pending.erase(it);
    }
    TreeNode node;
    node.question = FindQuestion(tokens[1]);
    if (node.question < 0) {
      HsmmError(1, "FindQuestion: cannot find question %.*s.\n", static_cast<int>(tokens[1].size()), tokens[1].data());
      return false;
    }
    tree.nodes.push_back(node);
    // Node lines give the "no" child before the "yes" child.
    for (int side = 0; side < 2; ++side) {
      const std::string_view child = tokens[2 + side];
      const bool yes = side == 1;
      int& slot = yes ? tree.nodes[index].yes : tree.nodes[index].no;
      if (IsNodeNumber(child)) {
        const long long childNumber = LeadingInteger(child, ok);
        if (!ok || !links.named.insert(childNumber).second) {
          HsmmError(1, "LoadTreesFile: node %.*s is given as a child twice.\n", static_cast<int>(child.size()),
                    child.data());
          return false;
        }
        links.pending[childNumber] = Pending{index, yes};
        slot = 0;
      } else {
        const int pdf = LeafPdf(child);
        if (pdf <= 0) {
          HsmmError(1, "LoadTreesFile: leaf %.*s has no pdf number above 0.\n", static_cast<int>(child.size()),
                    child.data());
          return false;
        }
        slot = LeafChild(pdf);
      }
    }
    return true;
  }

  TreeFile& out_;
  std::vector<std::string_view> lines_;
  std::size_t at_ = 0;
};

}  // namespace

bool MatchPattern(std::string_view label, std::string_view pattern) {
  int stars = 0;
  int others = 0;
  bool wildcard = false;
  for (char c : pattern) {
    if (c == '*') {
      ++stars;
    } else {
      ++others;
      wildcard = wildcard || c == '?';
    }
  }
  if (stars == 2 && !wildcard && pattern.front() == '*' && pattern.back() == '*') {
    return label.find(pattern.substr(1, pattern.size() - 2)) != std::string_view::npos;
  }
  return MatchWithStars(label, pattern, others);
}

Question::Question(std::string name, std::vector<std::string> patterns)
    : name_(std::move(name)), patterns_(std::move(patterns)) {
  for (const std::string& pattern : patterns_) {
    Prepared prepared;
    int stars = 0;
    bool wildcard = false;
    for (char c : pattern) {
      if (c == '*') {
        ++stars;
      } else {
        ++prepared.otherCount;
        wildcard = wildcard || c == '?';
      }
    }
    prepared.substring = stars == 2 && !wildcard && pattern.front() == '*' && pattern.back() == '*';
    prepared_.push_back(prepared);
  }
}

bool Question::Matches(std::string_view label) const {
  for (std::size_t k = 0; k < patterns_.size(); ++k) {
    const std::string_view pattern = patterns_[k];
    const bool match = prepared_[k].substring
                           ? label.find(pattern.substr(1, pattern.size() - 2)) != std::string_view::npos
                           : MatchWithStars(label, pattern, prepared_[k].otherCount);
    if (match) return true;
  }
  return false;
}

bool LoadTreesFile(std::string_view text, TreeKind which, TreeFile& out) {
  out = TreeFile{};
  TreeReader reader(text, out);
  if (!reader.Read()) {
    out = TreeFile{};
    return false;
  }
  if (out.trees.empty()) {
    HsmmError(1, "LoadTreesFile: no trees for %s are loaded.\n", KindName(which));
    out = TreeFile{};
    return false;
  }
  return true;
}

int FindLeafPdf(std::string_view label, const TreeFile& file, const DecisionTree& tree) {
  if (tree.nodes.empty()) return tree.leafPdf > 0 ? tree.leafPdf : -1;
  std::size_t index = 0;
  // A loaded tree is finite and every child exists; the step bound keeps a
  // tree built by hand from looping.
  for (std::size_t steps = 0; steps <= tree.nodes.size(); ++steps) {
    const TreeNode& node = tree.nodes[index];
    const bool yes = node.question >= 0 && static_cast<std::size_t>(node.question) < file.questions.size() &&
                     file.questions[node.question].Matches(label);
    const int child = yes ? node.yes : node.no;
    if (child < 0) return -child;
    if (child == 0 || static_cast<std::size_t>(child) >= tree.nodes.size()) return -1;
    index = static_cast<std::size_t>(child);
  }
  return -1;
}
