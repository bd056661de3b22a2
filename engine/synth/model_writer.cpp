/*
 * Turns an in-memory model set and its decision trees into the bytes of a voice model folder, and
 * writes them. The tree text and the three pdf byte strings are built independently of each other.
 * WriteModelFolder checks all three pdf strings before it touches the disk, then writes the six
 * files in a fixed order through WriteFile, which replaces each file atomically and reports a
 * failure as a diagnostic.
 */
#include "engine/synth/model_writer.h"

#include <cstdint>
#include <numeric>
#include <system_error>

#include "platform/base/byte_io.h"
#include "platform/win32/files.h"
#include "platform/base/diagnostics.h"

namespace {

using Writer = kv::ByteWriter<std::string>;

// The pdf files' fields: big-endian 32-bit integers and floats.
void PutInt(Writer& out, int v) { out.be32(static_cast<std::uint32_t>(v)); }
// The value is narrowed to a float before it is written, so doubles lose precision here.
void PutReal(Writer& out, double v) { out.beFloat(static_cast<float>(v)); }

const char* LeafPrefix(TreeKind kind) {
  switch (kind) {
    case kDurationTree: return "dur";
    case kLogF0Tree: return "lf0";
    default: return "mgc";
  }
}

// A non-negative child is a node number, written negated (node 2 as -2). A negative child is a
// leaf whose pdf number is its negation, so -5 in state 3 of an mgc tree gives the quoted name
// mgc_s3_5.
std::string Child(int child, TreeKind kind, int state) {
  if (child >= 0) return std::to_string(-child);
  return "\"" + std::string(LeafPrefix(kind)) + "_s" + std::to_string(state) + "_" + std::to_string(-child) + "\"";
}

std::size_t Sum(const std::vector<int>& counts) {
  return std::accumulate(counts.begin(), counts.end(), std::size_t{0},
                         [](std::size_t a, int b) { return a + static_cast<std::size_t>(b); });
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  if (kv::win32::writeFileAtomically(path, bytes)) return true;
  kv::diagnostic("engine", "model writer: cannot write " + path.string());
  return false;
}

}  // namespace

std::string TreeFileText(const TreeFile& file, TreeKind kind) {
  std::string text;
  for (const Question& question : file.questions) {
    text += "QS \"" + question.Name() + "\" {";
    for (std::size_t k = 0; k < question.Patterns().size(); ++k) {
      text += (k ? ",\"" : "\"") + question.Patterns()[k] + "\"";
    }
    text += "}\n";
  }
  text += "\n";
  for (const DecisionTree& tree : file.trees) {
    text += "{*}[" + std::to_string(tree.state) + "]\n";
    // A tree without nodes is a single leaf and gets no braced body.
    if (tree.nodes.empty()) {
      text += Child(LeafChild(tree.leafPdf), kind, tree.state) + "\n\n";
      continue;
    }
    text += "{\n";
    for (std::size_t k = 0; k < tree.nodes.size(); ++k) {
      const TreeNode& node = tree.nodes[k];
      // Each node line gives its negated index, the question's name, then the no child before the
      // yes child.
      text += std::to_string(-static_cast<long long>(k)) + " " + file.questions[node.question].Name() + " " +
              Child(node.no, kind, tree.state) + " " + Child(node.yes, kind, tree.state) + "\n";
    }
    text += "}\n\n";
  }
  return text;
}

std::string DurationPdfBytes(const ModelSet& model) {
  // There are two values per state and pdf: with 5 states and 10 pdfs the array must hold 100
  // values, or the empty string signals the mismatch.
  if (model.durationPdfs.size() != 2 * static_cast<std::size_t>(model.stateCount) * model.durationPdfCount) return {};
  std::string bytes;
  Writer out(bytes);
  PutInt(out, model.stateCount);
  PutInt(out, model.durationPdfCount);
  for (double v : model.durationPdfs) PutReal(out, v);
  return bytes;
}

std::string McepPdfBytes(const ModelSet& model) {
  // Each state needs a count, and the floats must number the summed counts times two times the
  // vector size: counts {3, 4} with vector size 4 need 56.
  if (model.mcepPdfCount.size() != static_cast<std::size_t>(model.stateCount) ||
      model.mcepPdfs.size() != Sum(model.mcepPdfCount) * 2 * model.mcepVectorSize) {
    return {};
  }
  std::string bytes;
  Writer out(bytes);
  PutInt(out, model.mcepVectorSize);
  for (int count : model.mcepPdfCount) PutInt(out, count);
  for (double v : model.mcepPdfs) PutReal(out, v);
  return bytes;
}

std::string LogF0PdfBytes(const ModelSet& model) {
  if (model.logF0PdfCount.size() != static_cast<std::size_t>(model.stateCount) ||
      model.logF0Pdfs.size() != Sum(model.logF0PdfCount) * model.logF0StreamCount) {
    return {};
  }
  std::string bytes;
  Writer out(bytes);
  PutInt(out, model.logF0StreamCount);
  for (int count : model.logF0PdfCount) PutInt(out, count);
  for (const LogF0Stream& stream : model.logF0Pdfs) {
    PutReal(out, stream.mean);
    PutReal(out, stream.variance);
    PutReal(out, stream.voicedWeight);
    PutReal(out, stream.unvoicedWeight);
  }
  return bytes;
}

std::string ModelParameterBytes(const SynthesisParameters& working, const SynthesisParameters* second) {
  std::string bytes;
  Writer out(bytes);
  // The working set is always written and the second only when it is given, each as 12
  // little-endian doubles, with the two flags as 1.0 or 0.0.
  for (const SynthesisParameters* set : {&working, second}) {
    if (!set) continue;
    for (double v : {static_cast<double>(set->rate), static_cast<double>(set->framePeriod), set->durationRho,
                     set->alpha, set->f0Scale, set->f0Offset, set->voicingThreshold, set->postfilterBeta, set->length,
                     set->gain, set->stateAlignment ? 1.0 : 0.0, set->phoneAlignment ? 1.0 : 0.0}) {
      out.leDouble(v);
    }
  }
  return bytes;
}

bool WriteModelFolder(const std::filesystem::path& folder, const TreeSet& trees, const ModelSet& model) {
  const std::string dp = DurationPdfBytes(model);
  const std::string sp = McepPdfBytes(model);
  const std::string pp = LogF0PdfBytes(model);
  // All three byte strings are checked before the folder is created, so a mismatch writes nothing
  // to disk.
  if (dp.empty() || sp.empty() || pp.empty()) {
    kv::diagnostic("engine", "model writer: the model's arrays disagree with its counts");
    return false;
  }
  std::error_code ec;
  // A failure to create the folder is not reported here; the first WriteFile then fails and
  // reports it.
  std::filesystem::create_directories(folder, ec);
  // The && chain stops at the first file that fails, so the files after it are not written.
  return WriteFile(folder / "tdi.bin", TreeFileText(trees[kDurationTree], kDurationTree)) &&
         WriteFile(folder / "tpi.bin", TreeFileText(trees[kLogF0Tree], kLogF0Tree)) &&
         WriteFile(folder / "tsi.bin", TreeFileText(trees[kMcepTree], kMcepTree)) && WriteFile(folder / "dp.bin", dp) &&
         WriteFile(folder / "sp.bin", sp) && WriteFile(folder / "pp.bin", pp);
}

bool WriteModelParameters(const std::filesystem::path& path, const SynthesisParameters& working,
                          const SynthesisParameters* second) {
  return WriteFile(path, ModelParameterBytes(working, second));
}

std::string SyllablePhoneBytes(const SyllablePhoneTable& table) {
  std::string bytes;
  Writer out(bytes);
  for (const SyllablePhones& s : table) {
    out.le16(s.count);
    // Each name adds exactly four bytes, with no separator or terminator.
    for (WORD k = 0; k < s.count; ++k) out.bytes(s.names[k].data(), 4);
  }
  return bytes;
}
