/*
 * Keeps named property values in a vector of pairs, searched linearly with case-insensitive name
 * comparison. numeric() turns bool, int32 and double values into one double. sameValue compares
 * through that double, so numbers of different kinds can match. The typed readers fetch through
 * ReadProperty, passing their own default as a Value, and then convert or fall back to that
 * default.
 */
#include "platform/ui/forms/property_bag.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/text.h"

namespace kv::ui::forms {
namespace {

// Returns false for strings, fonts, pictures and the empty value, and leaves out unchanged in that
// case.
bool numeric(const Value& v, double& out) {
  if (auto* b = std::get_if<bool>(&v))
    out = *b ? -1 : 0;  // True is -1
  else if (auto* i = std::get_if<int32_t>(&v))
    out = *i;
  else if (auto* d = std::get_if<double>(&v))
    out = *d;
  else
    return false;
  return true;
}

}  // namespace

bool sameValue(const Value& a, const Value& b) {
  double x, y;
  // For example, int 5 equals double 5.0, and True (-1) equals int -1. Other pairs use the
  // variant's own equality, so values of different kinds are unequal.
  if (numeric(a, x) && numeric(b, y)) return x == y;
  return a == b;
}

PropertyBag::PropertyBag(std::initializer_list<std::pair<std::u16string, Value>> entries) {
  // With an empty default every entry is stored. A name repeated in any case keeps its first
  // position and takes the last value.
  for (const auto& [name, value] : entries) WriteProperty(name, value, Value{});
}

Value PropertyBag::ReadProperty(std::u16string_view name, const Value& defaultValue) const {
  for (const auto& [n, v] : entries_)
    if (kv::text::equalsNoCase(n, name)) return v;
  return defaultValue;
}

void PropertyBag::WriteProperty(std::u16string_view name, const Value& value, const Value& defaultValue) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](auto& e) { return kv::text::equalsNoCase(e.first, name); });
  // An empty default means "no default", so the value is always stored. A value equal to a real
  // default removes the entry, so a later read returns the reader's default.
  if (!std::holds_alternative<std::monostate>(defaultValue) && sameValue(value, defaultValue)) {
    if (it != entries_.end()) entries_.erase(it);
    return;
  }
  if (it != entries_.end())
    it->second = value;
  else
    entries_.emplace_back(std::u16string(name), value);
}

int32_t PropertyBag::readInt(std::u16string_view name, int32_t defaultValue) const {
  double d;
  if (!numeric(ReadProperty(name, defaultValue), d)) return defaultValue;
  // The bounds keep rounding inside int32. For example, 2147483647.5 would round half to even up
  // to 2147483648, so it returns the default instead.
  if (d >= 2147483647.5 || d <= -2147483648.5) return defaultValue;
  // For example, 2.5 gives 2 and 3.5 gives 4.
  return static_cast<int32_t>(std::nearbyint(d));  // the default rounding mode: half to even
}

double PropertyBag::readDouble(std::u16string_view name, double defaultValue) const {
  double d;
  return numeric(ReadProperty(name, defaultValue), d) ? d : defaultValue;
}

bool PropertyBag::readBool(std::u16string_view name, bool defaultValue) const {
  double d;
  // Any non-zero number reads as true. For example, int 2 or double 0.5 both give true.
  return numeric(ReadProperty(name, defaultValue), d) ? d != 0 : defaultValue;
}

std::u16string PropertyBag::readString(std::u16string_view name, const std::u16string& defaultValue) const {
  Value v = ReadProperty(name, defaultValue);
  if (auto* s = std::get_if<std::u16string>(&v)) return *s;
  return defaultValue;
}

StdFont PropertyBag::readFont(std::u16string_view name, const StdFont& defaultValue) const {
  Value v = ReadProperty(name, defaultValue);
  if (auto* f = std::get_if<StdFont>(&v)) return *f;
  return defaultValue;
}

Picture PropertyBag::readPicture(std::u16string_view name) const {
  // Without a default, a missing name gives Nothing.
  Value v = ReadProperty(name);
  if (auto* p = std::get_if<Picture>(&v)) return *p;
  return Picture();
}

bool PropertyBag::contains(std::u16string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](auto& e) { return kv::text::equalsNoCase(e.first, name); });
}

std::vector<std::u16string> PropertyBag::names() const {
  std::vector<std::u16string> out;
  // The names come back in the order they were first written.
  for (const auto& [n, v] : entries_) out.push_back(n);
  return out;
}

}  // namespace kv::ui::forms
