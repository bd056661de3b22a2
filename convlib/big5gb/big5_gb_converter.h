// CBig5GBConverter: the engine behind one KVBig5GB handle. It maps texts
// between traditional (Big5 repertoire) and simplified (GBK repertoire)
// characters one for one, and applies its replacement list to simplified
// output. The list starts with 麽 -> 么; LoadUserDefined replaces it with the
// pairs of a file, one "from,to" line each (see LoadUserDefined).
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CBig5GBConverter {
 public:
  struct Replacement {
    char16_t from;
    char16_t to;
    bool operator==(const Replacement&) const = default;
  };

  // The pair every new engine starts with.
  static constexpr Replacement kBuiltinReplacement{u'\u9EBD', u'\u4E48'};
  // A replacement file larger than this (UTF-16 units) is not one.
  static constexpr size_t kMaxReplacementChars = 1u << 20;

  CBig5GBConverter();

  // Simplified text from traditional, the replacement list applied; the
  // result is also kept as the last result.
  const std::u16string& ToGBK2(std::u16string_view big5);
  // Traditional text from simplified; the replacement list is not applied.
  const std::u16string& ToBig5(std::u16string_view gbk);

  // Reads a replacement file (marks FF FE, FE FF, EF BB BF, else code page
  // 950): lines end at LF or BEL, one CR before the end is dropped, empty
  // lines are skipped; "A,B" (anything after a second comma ignored) adds
  // the pair of the first units of A and B when both are non-empty. The file's
  // pairs replace the list, the built-in pair included. An empty name does
  // nothing; a file that cannot be read leaves the list as it was (said on
  // the diagnostics channel) and answers false.
  bool LoadUserDefined(std::u16string_view path);

  // The pairs of one file's text, in order.
  static std::vector<Replacement> ParseReplacements(std::u16string_view text);

  const std::vector<Replacement>& Replacements() const { return replacements_; }
  const std::u16string& LastResult() const { return result_; }

 private:
  // Replaces the list and composes it into map_.
  void SetReplacements(std::vector<Replacement> pairs);

  std::u16string result_;
  std::vector<Replacement> replacements_;
  // The list composed into one unit-for-unit map (pairs taken in order, so
  // (A, B) then (B, C) sends A to C), applied in one pass over a text.
  std::unique_ptr<std::array<char16_t, 65536>> map_;
};
