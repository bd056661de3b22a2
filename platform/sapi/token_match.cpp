// Matching a token's attributes against an attribute string.
#include "platform/sapi/token.h"

#include "platform/win32/case_fold.h"

namespace kv::sapi {

namespace {

// Whether `value` is one of the ";"-separated values of `list`.
bool listHolds(std::u16string_view list, std::u16string_view value) {
  // Walks the items from the left; a final item without ";" is compared through substr up to npos.
  // For list "404;409" and value "409", "404" fails, "404;" is dropped, and "409" matches. An
  // empty value matches an empty item.
  for (;;) {
    size_t end = list.find(u';');
    if (list.substr(0, end) == value) return true;
    if (end == std::u16string_view::npos) return false;
    list.remove_prefix(end + 1);
  }
}

}  // namespace

// Empty items are skipped, so "Name=X;;" asks one thing. For each name only the first attribute of
// that name decides. An empty query returns true with met 0.
bool attributesMatch(const std::vector<std::pair<std::u16string, std::u16string>>& attributes,
                     std::u16string_view query, int* met) {
  bool all = true;
  int count = 0;
  while (!query.empty()) {
    size_t end = query.find(u';');
    std::u16string_view item = query.substr(0, end);
    query = end == std::u16string_view::npos ? std::u16string_view() : query.substr(end + 1);
    if (item.empty()) continue;
    size_t equals = item.find(u'=');
    std::u16string_view name = item.substr(0, equals);
    bool holds = false;
    for (const auto& [attributeName, value] : attributes) {
      if (!kv::win32::equalsIgnoringCase(attributeName, name)) continue;
      // An item with "=" but nothing after it, such as "Gender=", asks for an empty value among
      // the attribute's values.
      holds = equals == std::u16string_view::npos || listHolds(value, item.substr(equals + 1));
      break;
    }
    if (holds)
      ++count;
    else
      all = false;
  }
  if (met) *met = count;
  return all;
}

}  // namespace kv::sapi
