/*
 * Builds the numbered syllable list once and maps between numbers and Zhuyin. The list is the
 * built-in pairs' Zhuyin, sorted and with duplicates removed; a number is a position in it.
 */
#include "convlib/wordzyin/syllable_numbers.h"

#include <algorithm>
#include <vector>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"

namespace syllables {
namespace {

const std::vector<std::u16string>& list() {
  // A function-local static is built on first use, and that initialization is thread-safe, so
  // concurrent first callers share one list.
  static const std::vector<std::u16string> sorted = [] {
    std::vector<std::u16string> zhuyin;
    for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) zhuyin.emplace_back(pair.zhuyin);
    std::sort(zhuyin.begin(), zhuyin.end());
    // Several pairs can share one Zhuyin; unique after sort leaves one entry each, so the numbers
    // count distinct syllables.
    zhuyin.erase(std::unique(zhuyin.begin(), zhuyin.end()), zhuyin.end());
    return zhuyin;
  }();
  return sorted;
}

}  // namespace

std::span<const std::u16string> SyllableList() { return list(); }

std::u16string_view ZhuyinOfNumber(long number) {
  const auto& all = list();
  // A negative number, or one past the end, gives an empty view; callers treat empty as "no
  // syllable".
  return number >= 0 && static_cast<size_t>(number) < all.size() ? std::u16string_view(all[static_cast<size_t>(number)])
                                                                 : std::u16string_view();
}

int NumberOfZhuyin(std::u16string_view zhuyin) {
  const auto& all = list();
  // A binary search over the sorted list. The heterogeneous comparator compares a string to the
  // view without building a temporary string.
  auto it = std::lower_bound(all.begin(), all.end(), zhuyin,
                             [](const std::u16string& a, std::u16string_view b) { return a < b; });
  // lower_bound only gives the first entry not less than the text, so it must also be equal;
  // otherwise the result is -1.
  return it != all.end() && *it == zhuyin ? static_cast<int>(it - all.begin()) : -1;
}

}  // namespace syllables
