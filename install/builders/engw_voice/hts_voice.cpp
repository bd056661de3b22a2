/*
 * Parses a .htsvoice file: it splits the bytes at the first "[DATA]\n", reads the header lines
 * into a map and checks the keys and values the engine needs, then reads the windows, trees,
 * duration pdfs, mel-cepstrum pdfs and log-F0 pdfs, each from the block of the data section that
 * an "a-b" header value names. The header must be read first because every block position and
 * count comes from it. ParseHtsVoice sets the model's state count, mel-cepstrum vector size and
 * log-F0 stream count before the pdf readers run, and ReadMcepPdfs sizes its records from that
 * vector size. `out` is reset at the start and may be left partly filled when a step fails.
 */
#include "install/builders/engw_voice/hts_voice.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/byte_io.h"

namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Little-endian 32-bit fields of one data block, read one by one through
// the shared byte reader (the counts are checked against the block's size
// before the fields are read).
std::size_t Fields(const kv::ByteReader& in) { return in.remaining() / 4; }
// Each field is a little-endian float widened to double.
double Real(kv::ByteReader& in) { return static_cast<double>(in.leFloat()); }

// stol skips leading whitespace; trailing characters, zero, negatives, values above 1000000 and
// text stol throws on all give false.
bool ParseInt(const std::string& text, int& out) {
  try {
    std::size_t used = 0;
    const long v = std::stol(text, &used);
    if (used != text.size() || v <= 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

// "a-b" (inclusive byte offsets into the data) as [first, end).
bool ParseRange(const std::string& text, std::size_t dataSize, std::string_view& block, std::string_view data) {
  const std::size_t dash = text.find('-');
  if (dash == std::string::npos) return false;
  try {
    const unsigned long long first = std::stoull(text.substr(0, dash));
    const unsigned long long last = std::stoull(text.substr(dash + 1));
    // Both ends are inclusive, so "10-19" names ten bytes starting at offset 10; the last byte
    // must lie inside the data.
    if (first > last || last >= dataSize) return false;
    block = data.substr(first, last - first + 1);
    return true;
  } catch (...) {
    return false;
  }
}

// Empty text gives no parts, and a trailing comma adds no empty part.
std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ',')) parts.push_back(part);
  return parts;
}

// The windows the engine builds in: static, delta, delta-delta.
bool StandardWindow(std::string_view text, int index) {
  static const char* const kWindows[] = {"1 1.0", "3 -0.5 0.0 0.5", "3 1.0 -2.0 1.0"};
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  return index < 3 && text == kWindows[index];
}

// Per-state pdf counts at the head of a stream block.
bool StateCounts(kv::ByteReader& in, int states, std::vector<int>& counts) {
  // Enough fields are checked before any is read, and each state needs at least one pdf.
  if (Fields(in) < static_cast<std::size_t>(states)) return false;
  counts.assign(static_cast<std::size_t>(states), 0);
  for (int& c : counts) {
    c = in.le32s();
    if (c <= 0) return false;
  }
  return true;
}

std::size_t Total(const std::vector<int>& counts) {
  std::size_t n = 0;
  for (int c : counts) n += static_cast<std::size_t>(c);
  return n;
}

}  // namespace

namespace {

// The header: "KEY:value" lines before [DATA], the keys the engine needs,
// the numbers, the two streams it can take and the all-pass constant.
bool ReadHeader(std::string_view head, HtsVoice& out, std::string* error) {
  // Section lines such as "[GLOBAL]" and blank lines are skipped; a repeated key keeps its last
  // value.
  std::istringstream lines{std::string(head)};
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '[') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return fail(error, "malformed header line: " + line);
    out.header[line.substr(0, colon)] = line.substr(colon + 1);
  }
  for (const char* key : {"SAMPLING_FREQUENCY", "FRAME_PERIOD", "NUM_STATES", "STREAM_TYPE", "VECTOR_LENGTH[MCP]",
                          "VECTOR_LENGTH[LF0]", "IS_MSD[MCP]", "IS_MSD[LF0]", "NUM_WINDOWS[MCP]", "NUM_WINDOWS[LF0]",
                          "OPTION[MCP]", "DURATION_PDF", "DURATION_TREE", "STREAM_WIN[MCP]", "STREAM_WIN[LF0]",
                          "STREAM_PDF[MCP]", "STREAM_PDF[LF0]", "STREAM_TREE[MCP]", "STREAM_TREE[LF0]"}) {
    if (!out.header.count(key)) return fail(error, std::string("header key ") + key + " is missing");
  }
  // at cannot throw here because every key it is given was found above.
  auto value = [&](const char* key) -> const std::string& { return out.header.at(key); };
  int lf0Length = 0;
  int lf0Windows = 0;
  if (!ParseInt(value("SAMPLING_FREQUENCY"), out.rate) || !ParseInt(value("FRAME_PERIOD"), out.framePeriod) ||
      !ParseInt(value("NUM_STATES"), out.stateCount) || !ParseInt(value("VECTOR_LENGTH[MCP]"), out.mcepStatic) ||
      !ParseInt(value("VECTOR_LENGTH[LF0]"), lf0Length) || !ParseInt(value("NUM_WINDOWS[MCP]"), out.windowCount) ||
      !ParseInt(value("NUM_WINDOWS[LF0]"), lf0Windows)) {
    return fail(error, "a numeric header value is malformed");
  }
  // Only a plain mel-cepstrum stream with a one-value multi-space log-F0 stream, both with the
  // same window count and at most the three windows StandardWindow knows.
  if (value("STREAM_TYPE") != "MCP,LF0" || value("IS_MSD[MCP]") != "0" || value("IS_MSD[LF0]") != "1" ||
      lf0Length != 1 || lf0Windows != out.windowCount || out.windowCount > 3) {
    return fail(error, "streams other than mel-cepstrum and multi-space log F0");
  }
  const std::string& option = value("OPTION[MCP]");
  if (!option.starts_with("ALPHA=")) return fail(error, "no all-pass constant in OPTION[MCP]");
  try {
    out.alpha = std::stod(option.substr(6));
  } catch (...) {
    return fail(error, "malformed all-pass constant");
  }
  // The negated test also refuses a NaN.
  if (!(std::fabs(out.alpha) < 1)) return fail(error, "all-pass constant out of range");
  // The label format is optional and stays empty without the key.
  if (const auto format = out.header.find("FULLCONTEXT_FORMAT"); format != out.header.end())
    out.labelFormat = format->second;
  return true;
}

// The block of the data section that a header value's "a-b" range names.
bool Block(const HtsVoice& voice, std::string_view data, const char* key, std::string_view& block) {
  return ParseRange(voice.header.at(key), data.size(), block, data);
}

// The delta windows must be the ones the engine builds in; the trees are
// read with the engine's own tree reader.
bool ReadWindowsAndTrees(std::string_view data, HtsVoice& out, std::string* error) {
  for (const char* key : {"STREAM_WIN[MCP]", "STREAM_WIN[LF0]"}) {
    const std::vector<std::string> ranges = SplitCommas(out.header.at(key));
    // Each window has its own comma-separated range, and window w must equal the engine's window
    // w.
    if (static_cast<int>(ranges.size()) != out.windowCount)
      return fail(error, std::string(key) + ": wrong window count");
    for (std::size_t w = 0; w < ranges.size(); ++w) {
      std::string_view text;
      if (!ParseRange(ranges[w], data.size(), text, data) || !StandardWindow(text, static_cast<int>(w)))
        return fail(error, std::string(key) + ": a window the engine does not build in");
    }
  }
  const struct {
    const char* key;
    TreeKind kind;
  } treeBlocks[] = {
      {"DURATION_TREE", kDurationTree}, {"STREAM_TREE[LF0]", kLogF0Tree}, {"STREAM_TREE[MCP]", kMcepTree}};
  // Each tree block is stored at its TreeKind index in out.trees.
  for (const auto& t : treeBlocks) {
    std::string_view text;
    if (!Block(out, data, t.key, text)) return fail(error, std::string(t.key) + ": position outside the data");
    if (!LoadTreesFile(text, t.kind, out.trees[t.kind])) return fail(error, std::string(t.key) + ": trees refused");
  }
  return true;
}

// Duration pdfs: a count, then per pdf the means and variances of the states.
bool ReadDurationPdfs(std::string_view data, HtsVoice& out, std::string* error) {
  ModelSet& m = out.model;
  std::string_view dur;
  if (!Block(out, data, "DURATION_PDF", dur)) return fail(error, "DURATION_PDF: position outside the data");
  kv::ByteReader d(dur);
  // The count field must be present before anything else is checked.
  if (Fields(d) < 1) return fail(error, "duration pdfs: no count");
  m.durationPdfCount = d.le32s();
  // Each pdf holds a mean and a variance per state, e.g. 5 states and 100 pdfs need 1000 fields
  // after the count.
  const std::size_t durFields = 2 * static_cast<std::size_t>(out.stateCount);
  if (m.durationPdfCount <= 0 || Fields(d) != static_cast<std::size_t>(m.durationPdfCount) * durFields)
    return fail(error, "duration pdfs: size disagrees with the count");
  m.durationPdfs.resize(Fields(d));
  for (double& v : m.durationPdfs) v = Real(d);
  return true;
}

// Mel-cepstrum pdfs: the per-state counts, then per pdf the means and
// variances of the static and delta coefficients.
bool ReadMcepPdfs(std::string_view data, HtsVoice& out, std::string* error) {
  ModelSet& m = out.model;
  std::string_view mcep;
  if (!Block(out, data, "STREAM_PDF[MCP]", mcep)) return fail(error, "STREAM_PDF[MCP]: position outside the data");
  kv::ByteReader c(mcep);
  if (!StateCounts(c, out.stateCount, m.mcepPdfCount)) return fail(error, "mel-cepstrum pdfs: bad state counts");
  // mcepVectorSize was set by ParseHtsVoice to mcepStatic × windows, e.g. 35 × 3 = 105, so each
  // pdf is 210 fields.
  const std::size_t perMcep = 2 * static_cast<std::size_t>(m.mcepVectorSize);
  if (Fields(c) != Total(m.mcepPdfCount) * perMcep)
    return fail(error, "mel-cepstrum pdfs: size disagrees with the counts");
  m.mcepPdfs.resize(Fields(c));
  for (double& v : m.mcepPdfs) v = Real(c);
  // Offsets accumulate in fields, e.g. state counts 3 and 2 give offsets 0 and 3 × perMcep.
  std::size_t offset = 0;
  for (int count : m.mcepPdfCount) {
    m.mcepOffset.push_back(offset);
    offset += static_cast<std::size_t>(count) * perMcep;
  }
  return true;
}

// Log-F0 pdfs: the per-state counts, then per pdf the windows' means, their
// variances and the voiced weight.
bool ReadLogF0Pdfs(std::string_view data, HtsVoice& out, std::string* error) {
  ModelSet& m = out.model;
  std::string_view lf0;
  if (!Block(out, data, "STREAM_PDF[LF0]", lf0)) return fail(error, "STREAM_PDF[LF0]: position outside the data");
  kv::ByteReader p(lf0);
  if (!StateCounts(p, out.stateCount, m.logF0PdfCount)) return fail(error, "log-F0 pdfs: bad state counts");
  const std::size_t W = static_cast<std::size_t>(out.windowCount);
  // Each pdf has 2W + 1 fields: W means, W variances and one voiced weight, e.g. 7 fields for
  // three windows.
  if (Fields(p) != Total(m.logF0PdfCount) * (2 * W + 1))
    return fail(error, "log-F0 pdfs: size disagrees with the counts");
  std::size_t offset = 0;
  for (int count : m.logF0PdfCount) {
    m.logF0Offset.push_back(offset);
    // Log-F0 offsets count streams, W per pdf, not file fields.
    offset += static_cast<std::size_t>(count) * W;
  }
  m.logF0Pdfs.resize(Total(m.logF0PdfCount) * W);
  std::vector<double> values(2 * W + 1);
  for (std::size_t pdf = 0; pdf < Total(m.logF0PdfCount); ++pdf) {
    for (double& v : values) v = Real(p);
    const double voiced = values[2 * W];
    // The negated test also refuses a NaN; every window stream of the pdf gets this weight, and
    // its unvoiced weight is the remainder.
    if (!(voiced >= 0 && voiced <= 1)) return fail(error, "log-F0 pdfs: a voiced weight outside 0..1");
    for (std::size_t w = 0; w < W; ++w) {
      LogF0Stream& s = m.logF0Pdfs[pdf * W + w];
      s.mean = values[w];
      s.variance = values[W + w];
      s.voicedWeight = voiced;
      s.unvoicedWeight = 1.0 - voiced;
    }
  }
  return true;
}

}  // namespace

bool ParseHtsVoice(std::string_view bytes, HtsVoice& out, std::string* error) {
  out = HtsVoice{};
  // The marker must be followed by a bare newline, and its first occurrence splits header from
  // data.
  const std::string_view marker = "[DATA]\n";
  const std::size_t dataAt = bytes.find(marker);
  if (dataAt == std::string_view::npos) return fail(error, "no [DATA] section");
  const std::string_view data = bytes.substr(dataAt + marker.size());
  // The header goes first because the window and tree positions are read from it.
  if (!ReadHeader(bytes.substr(0, dataAt), out, error) || !ReadWindowsAndTrees(data, out, error)) return false;

  ModelSet& m = out.model;
  m.stateCount = out.stateCount;
  // These must be set before the pdf readers run; ReadMcepPdfs sizes its records from
  // mcepVectorSize.
  m.mcepVectorSize = out.mcepStatic * out.windowCount;
  m.logF0StreamCount = out.windowCount;
  // The pdf blocks are read in this order, and the first failure stops the rest.
  return ReadDurationPdfs(data, out, error) && ReadMcepPdfs(data, out, error) && ReadLogF0Pdfs(data, out, error);
}

bool ReadHtsVoice(const std::filesystem::path& file, HtsVoice& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(error, "cannot open " + file.string());
  std::ostringstream all;
  all << in.rdbuf();
  // The whole file is read into memory in binary, then parsed as one string.
  if (in.bad()) return fail(error, "cannot read " + file.string());
  return ParseHtsVoice(all.str(), out, error);
}
