// Carries the source voice's decision trees over to the engine's English
// labels: each question, asked of the HTS context of a word inside a
// sentence (SentenceWord() in label_contexts.h), becomes a question on the
// engine label's fields, or a constant when the engine labels always give it
// the same answer; constant questions are folded out (the node is replaced
// by the child it would take). Leaves keep their pdf numbers. Used by the
// voice converter.
#pragma once

#include <cstddef>
#include <string>

#include "engine/synth/decision_tree.h"

struct TreeRewriteFigures {
  std::size_t questionsUsed = 0;    // distinct questions named by nodes
  std::size_t questionsFolded = 0;  // of them, constant on engine labels
  std::size_t nodesBefore = 0;
  std::size_t nodesAfter = 0;
  std::size_t leavesBefore = 0;  // leaves reachable in the source
  std::size_t leavesAfter = 0;   // leaves still reachable
};

// Rewrites every tree of `source` into `out`. False with the reason in
// `error` when a question tests no single field of the HTS format or one
// that no engine-label pattern can express.
bool RewriteTreeFile(const TreeFile& source, TreeFile& out, TreeRewriteFigures& figures, std::string* error);
