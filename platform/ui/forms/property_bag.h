// Property bags: how a user control keeps its properties in the form that
// holds it. Names compare without case. Reading a missing name gives the
// default the reader names; writing a value equal to its default stores
// nothing (and drops what the name held); entries keep the order in which
// they were first written. Numbers compare and convert across their kinds,
// as the runtime's variants do.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/ui/forms/picture.h"
#include "platform/ui/forms/std_font.h"

namespace kv::ui::forms {

using Value = std::variant<std::monostate, bool, int32_t, double, std::u16string, StdFont, Picture>;

// Equal values, numbers compared by their value whatever their kind.
bool sameValue(const Value& a, const Value& b);

class PropertyBag {
 public:
  PropertyBag() = default;
  PropertyBag(std::initializer_list<std::pair<std::u16string, Value>> entries);

  Value ReadProperty(std::u16string_view name, const Value& defaultValue = {}) const;
  void WriteProperty(std::u16string_view name, const Value& value, const Value& defaultValue = {});

  // Typed reading with the default's type; a stored number of another kind
  // converts (a fraction rounds half to even, as the runtime's CInt does),
  // a stored value of an unrelated kind gives the default.
  int32_t readInt(std::u16string_view name, int32_t defaultValue) const;
  double readDouble(std::u16string_view name, double defaultValue) const;
  bool readBool(std::u16string_view name, bool defaultValue) const;
  std::u16string readString(std::u16string_view name, const std::u16string& defaultValue) const;
  StdFont readFont(std::u16string_view name, const StdFont& defaultValue) const;
  Picture readPicture(std::u16string_view name) const;

  bool contains(std::u16string_view name) const;
  const std::vector<std::pair<std::u16string, Value>>& entries() const { return entries_; }
  std::vector<std::u16string> names() const;

 private:
  std::vector<std::pair<std::u16string, Value>> entries_;
};

}  // namespace kv::ui::forms
