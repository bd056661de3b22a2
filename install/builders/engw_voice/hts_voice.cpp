#include "install/builders/engw_voice/hts_voice.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Little-endian 32-bit fields of one data block, read one by one.
class LittleEndianBlock {
 public:
  explicit LittleEndianBlock(std::string_view bytes) : bytes_(bytes) {}
  std::size_t Fields() const { return (bytes_.size() - at_) / 4; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  std::uint32_t Word() {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(bytes_[at_ + k]);
    at_ += 4;
    return v;
  }
  std::int32_t Int() { return static_cast<std::int32_t>(Word()); }
  double Real() { return static_cast<double>(std::bit_cast<float>(Word())); }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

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
    if (first > last || last >= dataSize) return false;
    block = data.substr(first, last - first + 1);
    return true;
  } catch (...) {
    return false;
  }
}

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
bool StateCounts(LittleEndianBlock& in, int states, std::vector<int>& counts) {
  if (in.Fields() < static_cast<std::size_t>(states)) return false;
  counts.assign(static_cast<std::size_t>(states), 0);
  for (int& c : counts) {
    c = in.Int();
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

bool ParseHtsVoice(std::string_view bytes, HtsVoice& out, std::string* error) {
  out = HtsVoice{};
  const std::string_view marker = "[DATA]\n";
  const std::size_t dataAt = bytes.find(marker);
  if (dataAt == std::string_view::npos) return fail(error, "no [DATA] section");
  const std::string_view data = bytes.substr(dataAt + marker.size());

  std::istringstream lines{std::string(bytes.substr(0, dataAt))};
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '[') continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return fail(error, "malformed header line: " + line);
    out.header[line.substr(0, colon)] = line.substr(colon + 1);
  }
  auto value = [&](const char* key) -> const std::string* {
    const auto it = out.header.find(key);
    return it == out.header.end() ? nullptr : &it->second;
  };
  for (const char* key : {"SAMPLING_FREQUENCY", "FRAME_PERIOD", "NUM_STATES", "STREAM_TYPE", "VECTOR_LENGTH[MCP]",
                          "VECTOR_LENGTH[LF0]", "IS_MSD[MCP]", "IS_MSD[LF0]", "NUM_WINDOWS[MCP]", "NUM_WINDOWS[LF0]",
                          "OPTION[MCP]", "DURATION_PDF", "DURATION_TREE", "STREAM_WIN[MCP]", "STREAM_WIN[LF0]",
                          "STREAM_PDF[MCP]", "STREAM_PDF[LF0]", "STREAM_TREE[MCP]", "STREAM_TREE[LF0]"}) {
    if (!value(key)) return fail(error, std::string("header key ") + key + " is missing");
  }
  int lf0Length = 0;
  int lf0Windows = 0;
  if (!ParseInt(*value("SAMPLING_FREQUENCY"), out.rate) || !ParseInt(*value("FRAME_PERIOD"), out.framePeriod) ||
      !ParseInt(*value("NUM_STATES"), out.stateCount) || !ParseInt(*value("VECTOR_LENGTH[MCP]"), out.mcepStatic) ||
      !ParseInt(*value("VECTOR_LENGTH[LF0]"), lf0Length) || !ParseInt(*value("NUM_WINDOWS[MCP]"), out.windowCount) ||
      !ParseInt(*value("NUM_WINDOWS[LF0]"), lf0Windows)) {
    return fail(error, "a numeric header value is malformed");
  }
  if (*value("STREAM_TYPE") != "MCP,LF0" || *value("IS_MSD[MCP]") != "0" || *value("IS_MSD[LF0]") != "1" ||
      lf0Length != 1 || lf0Windows != out.windowCount || out.windowCount > 3) {
    return fail(error, "streams other than mel-cepstrum and multi-space log F0");
  }
  const std::string& option = *value("OPTION[MCP]");
  if (!option.starts_with("ALPHA=")) return fail(error, "no all-pass constant in OPTION[MCP]");
  try {
    out.alpha = std::stod(option.substr(6));
  } catch (...) {
    return fail(error, "malformed all-pass constant");
  }
  if (!(std::fabs(out.alpha) < 1)) return fail(error, "all-pass constant out of range");
  if (const std::string* format = value("FULLCONTEXT_FORMAT")) out.labelFormat = *format;

  auto block = [&](const std::string& range, std::string_view& b) { return ParseRange(range, data.size(), b, data); };
  for (const char* key : {"STREAM_WIN[MCP]", "STREAM_WIN[LF0]"}) {
    const std::vector<std::string> ranges = SplitCommas(*value(key));
    if (static_cast<int>(ranges.size()) != out.windowCount) return fail(error, std::string(key) + ": wrong window count");
    for (std::size_t w = 0; w < ranges.size(); ++w) {
      std::string_view text;
      if (!block(ranges[w], text) || !StandardWindow(text, static_cast<int>(w)))
        return fail(error, std::string(key) + ": a window the engine does not build in");
    }
  }

  const struct {
    const char* key;
    TreeKind kind;
  } treeBlocks[] = {{"DURATION_TREE", kDurationTree}, {"STREAM_TREE[LF0]", kLogF0Tree}, {"STREAM_TREE[MCP]", kMcepTree}};
  for (const auto& t : treeBlocks) {
    std::string_view text;
    if (!block(*value(t.key), text)) return fail(error, std::string(t.key) + ": position outside the data");
    if (!LoadTreesFile(text, t.kind, out.trees[t.kind])) return fail(error, std::string(t.key) + ": trees refused");
  }

  const int S = out.stateCount;
  ModelSet& m = out.model;
  m.stateCount = S;
  m.mcepVectorSize = out.mcepStatic * out.windowCount;
  m.logF0StreamCount = out.windowCount;

  std::string_view dur;
  if (!block(*value("DURATION_PDF"), dur)) return fail(error, "DURATION_PDF: position outside the data");
  LittleEndianBlock d(dur);
  if (d.Fields() < 1) return fail(error, "duration pdfs: no count");
  m.durationPdfCount = d.Int();
  const std::size_t durFields = 2 * static_cast<std::size_t>(S);
  if (m.durationPdfCount <= 0 || d.Fields() != static_cast<std::size_t>(m.durationPdfCount) * durFields)
    return fail(error, "duration pdfs: size disagrees with the count");
  m.durationPdfs.resize(d.Fields());
  for (double& v : m.durationPdfs) v = d.Real();

  std::string_view mcep;
  if (!block(*value("STREAM_PDF[MCP]"), mcep)) return fail(error, "STREAM_PDF[MCP]: position outside the data");
  LittleEndianBlock c(mcep);
  if (!StateCounts(c, S, m.mcepPdfCount)) return fail(error, "mel-cepstrum pdfs: bad state counts");
  const std::size_t perMcep = 2 * static_cast<std::size_t>(m.mcepVectorSize);
  if (c.Fields() != Total(m.mcepPdfCount) * perMcep) return fail(error, "mel-cepstrum pdfs: size disagrees with the counts");
  m.mcepPdfs.resize(c.Fields());
  for (double& v : m.mcepPdfs) v = c.Real();
  std::size_t offset = 0;
  for (int count : m.mcepPdfCount) {
    m.mcepOffset.push_back(offset);
    offset += static_cast<std::size_t>(count) * perMcep;
  }

  std::string_view lf0;
  if (!block(*value("STREAM_PDF[LF0]"), lf0)) return fail(error, "STREAM_PDF[LF0]: position outside the data");
  LittleEndianBlock p(lf0);
  if (!StateCounts(p, S, m.logF0PdfCount)) return fail(error, "log-F0 pdfs: bad state counts");
  const std::size_t W = static_cast<std::size_t>(out.windowCount);
  // Per pdf: the windows' means, their variances, then the voiced weight.
  if (p.Fields() != Total(m.logF0PdfCount) * (2 * W + 1)) return fail(error, "log-F0 pdfs: size disagrees with the counts");
  offset = 0;
  for (int count : m.logF0PdfCount) {
    m.logF0Offset.push_back(offset);
    offset += static_cast<std::size_t>(count) * W;
  }
  m.logF0Pdfs.resize(Total(m.logF0PdfCount) * W);
  std::vector<double> values(2 * W + 1);
  for (std::size_t pdf = 0; pdf < Total(m.logF0PdfCount); ++pdf) {
    for (double& v : values) v = p.Real();
    const double voiced = values[2 * W];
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

bool ReadHtsVoice(const std::filesystem::path& file, HtsVoice& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail(error, "cannot open " + file.string());
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) return fail(error, "cannot read " + file.string());
  return ParseHtsVoice(all.str(), out, error);
}
