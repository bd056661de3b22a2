#include "install/builders/engine_data/chewing_data.h"

#include "engine/text/syllable_table.h"
#include "platform/base/byte_io.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"

namespace {

constexpr std::size_t kNodeSize = 8;
constexpr int kDeepest = 32;  // phrases are far shorter; a deeper tree is broken

struct Node {
  std::uint16_t key;
  std::uint32_t first;   // children begin, or text offset
  std::uint32_t second;  // children end, or frequency
};

Node nodeAt(const std::string& tree, std::size_t index) {
  const auto* p = reinterpret_cast<const unsigned char*>(tree.data()) + index * kNodeSize;
  // Two 24-bit fields: a 16-bit low part and a high byte.
  return Node{kv::loadLe16(p), static_cast<std::uint32_t>(kv::loadLe16(p + 2) | (p[4] << 16)),
              static_cast<std::uint32_t>(kv::loadLe16(p + 5) | (p[7] << 16))};
}

// libchewing's files are a few megabytes.
constexpr std::size_t kMaxChewingFileBytes = 256u << 20;

bool readFile(const std::filesystem::path& file, std::string& bytes, std::string* error) {
  const kv::win32::ReadError read = kv::win32::readWholeFile(file, bytes, kMaxChewingFileBytes);
  if (read && error) *error = file.string() + ": cannot be read (" + read.reason + ")";
  return !read;
}

constexpr char16_t kInitials[] = u"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ";
constexpr char16_t kMedials[] = u"ㄧㄨㄩ";
constexpr char16_t kFinals[] = u"ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ";
constexpr int kTones[] = {1, 5, 2, 3, 4};

}  // namespace

bool DecodeChewingData(const std::string& tree, const std::string& texts,
                       std::vector<ChewingPhrase>& phrases, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (tree.empty() || tree.size() % kNodeSize != 0)
    return fail("index_tree.dat: not whole 8-byte nodes");
  const std::size_t count = tree.size() / kNodeSize;
  phrases.clear();

  // Depth-first from the root; keys[d] holds the syllable at depth d + 1 of
  // the way down to the node in hand (a subtree is done before its sibling).
  struct Step {
    std::size_t node;
    int depth;
  };
  std::vector<Step> stack{{0, 0}};
  std::vector<std::uint16_t> keys(kDeepest);
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const Node n = nodeAt(tree, step.node);
    if (step.depth > 0 && n.key == 0) {
      if (n.first >= texts.size()) return fail("index_tree.dat: a phrase text past dictionary.dat");
      const std::size_t end = texts.find('\0', n.first);
      if (end == std::string::npos) return fail("dictionary.dat: an unterminated phrase");
      if (step.depth < 2) continue;  // a phrase without syllables
      phrases.push_back(
          ChewingPhrase{kv::win32::fromUtf8(std::string_view(texts).substr(n.first, end - n.first)),
                        {keys.begin(), keys.begin() + (step.depth - 1)},
                        n.second});
      continue;
    }
    if (n.first <= step.node || n.first > n.second || n.second > count || step.depth >= kDeepest) {
      return fail("index_tree.dat: node " + std::to_string(step.node) +
                  " has children out of order");
    }
    if (step.depth > 0) keys[step.depth - 1] = n.key;
    // Pushed last to first, so that phrases come out in the tree's order.
    for (std::size_t child = n.second; child-- > n.first;)
      stack.push_back(Step{child, step.depth + 1});
  }
  return true;
}

bool ReadChewingData(const std::filesystem::path& folder, std::vector<ChewingPhrase>& phrases,
                     std::string* error) {
  std::string tree;
  std::string texts;
  return readFile(folder / "index_tree.dat", tree, error) &&
         readFile(folder / "dictionary.dat", texts, error) &&
         DecodeChewingData(tree, texts, phrases, error);
}

bool ChewingSyllableZhuyin(std::uint16_t key, std::u16string& spelling, int& tone) {
  const int initial = (key >> 9) & 31;
  const int medial = (key >> 7) & 3;
  const int final = (key >> 3) & 15;
  const int toneCode = key & 7;
  if (initial > 21 || final > 13 || toneCode > 4 || (initial == 0 && medial == 0 && final == 0))
    return false;
  spelling.clear();
  if (initial) spelling += kInitials[initial - 1];
  if (medial) spelling += kMedials[medial - 1];
  if (final) spelling += kFinals[final - 1];
  tone = kTones[toneCode];
  return true;
}

WORD ReadingOfChewingSyllable(std::uint16_t key) {
  // Each key is looked up among the 420 spellings once.
  static std::vector<int> known(0x10000, -1);
  if (known[key] >= 0) return static_cast<WORD>(known[key]);
  std::u16string spelling;
  int tone = 0;
  WORD reading = 0;
  if (ChewingSyllableZhuyin(key, spelling, tone)) {
    const int index = SyllableIndexOfSpelling(spelling);
    reading = index ? MakeReading(tone, index) : 0;
  }
  known[key] = reading;
  return reading;
}
