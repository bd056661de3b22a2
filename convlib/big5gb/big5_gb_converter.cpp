#include "convlib/big5gb/big5_gb_converter.h"

#include "platform/base/diagnostics.h"
#include "platform/win32/chinese_mapping.h"
#include "platform/win32/file_read.h"
#include "shared/host_file.h"

namespace {

// The locales the mapping is asked under (simplified Chinese, and the same
// with the alternate sort), as the suite names them.
constexpr LCID kSimplifiedLocale = 0x0804;
constexpr LCID kTraditionalLocale = 0x20804;

// LCMapStringW in its two steps: the length, then the mapping. An empty text
// when the mapping gives nothing.
std::u16string mapText(LCID locale, DWORD flags, std::u16string_view text) {
  if (text.empty() || text.size() > static_cast<size_t>(INT32_MAX)) return {};
  const int srcLen = static_cast<int>(text.size());
  const int length = LCMapStringW(locale, flags, text.data(), srcLen, nullptr, 0);
  if (length <= 0) return {};
  std::u16string out(static_cast<size_t>(length) + 1, u'\0');
  const int written = LCMapStringW(locale, flags, text.data(), srcLen, out.data(), length + 1);
  out.resize(written > 0 ? static_cast<size_t>(written) : 0);
  return out;
}

}  // namespace

CBig5GBConverter::CBig5GBConverter() { SetReplacements({kBuiltinReplacement}); }

const std::u16string& CBig5GBConverter::ToGBK2(std::u16string_view big5) {
  result_ = mapText(kSimplifiedLocale, LCMAP_SIMPLIFIED_CHINESE, big5);
  for (char16_t& unit : result_) unit = (*map_)[unit];
  return result_;
}

const std::u16string& CBig5GBConverter::ToBig5(std::u16string_view gbk) {
  result_ = mapText(kTraditionalLocale, LCMAP_TRADITIONAL_CHINESE, gbk);
  return result_;
}

std::vector<CBig5GBConverter::Replacement> CBig5GBConverter::ParseReplacements(std::u16string_view text) {
  std::vector<Replacement> pairs;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(u"\n\a", start);
    if (end == std::u16string_view::npos) end = text.size();
    std::u16string_view line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == u'\r') line.remove_suffix(1);
    const size_t comma = line.find(u',');
    if (comma == std::u16string_view::npos) continue;
    std::u16string_view from = line.substr(0, comma);
    std::u16string_view to = line.substr(comma + 1);
    to = to.substr(0, to.find(u','));
    if (!from.empty() && !to.empty()) pairs.push_back({from.front(), to.front()});
  }
  return pairs;
}

bool CBig5GBConverter::LoadUserDefined(std::u16string_view path) {
  if (path.empty()) return true;
  std::u16string text;
  const kv::win32::ReadError error =
      kv::win32::readTextFile(kv::shared::toHostPath(path), CP_ACP, text, kMaxReplacementChars);
  if (error) {
    // The list in force stays: a missing file must not quietly change what
    // the conversions give.
    kv::diagnostic("convlib",
                   "the replacement file cannot be read (" + error.reason + "); the replacement list stays as it was");
    return false;
  }
  SetReplacements(ParseReplacements(text));
  return true;
}

void CBig5GBConverter::SetReplacements(std::vector<Replacement> pairs) {
  auto map = std::make_unique<std::array<char16_t, 65536>>();
  for (size_t i = 0; i < map->size(); ++i) (*map)[i] = static_cast<char16_t>(i);
  // For each image, the units that earlier pairs sent there; a unit no pair
  // has touched still maps to itself and is not listed.
  std::unordered_map<char16_t, std::vector<char16_t>> sources;
  std::bitset<65536> touched;
  for (const Replacement& pair : pairs) {
    if (pair.from == pair.to) continue;
    std::vector<char16_t> moved;
    if (auto it = sources.find(pair.from); it != sources.end()) {
      moved = std::move(it->second);
      sources.erase(it);
    }
    if (!touched[pair.from]) {
      touched[pair.from] = true;
      moved.push_back(pair.from);
    }
    for (char16_t unit : moved) (*map)[unit] = pair.to;
    std::vector<char16_t>& into = sources[pair.to];
    into.insert(into.end(), moved.begin(), moved.end());
  }
  map_ = std::move(map);
  replacements_ = std::move(pairs);
}
