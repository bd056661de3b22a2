// The registry keys of COM classes under HKEY_CLASSES_ROOT, read and written
// for registration and creation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/guid.h"

namespace kv::com::classes {

// The default value of HKCR\<path> as text; nothing when the key or value is
// missing or is not a string.
std::optional<std::u16string> readDefault(std::u16string_view path);
// Creates HKCR\<path> and sets its value `name` (empty: the default value).
bool writeValue(std::u16string_view path, std::u16string_view name, std::u16string_view value);
// Creates HKCR\<path> without a value.
bool createKey(std::u16string_view path);
// Removes HKCR\<path> with everything below it; a missing key is no failure.
bool deleteTree(std::u16string_view path);

// "CLSID\{...}".
std::u16string clsidKey(REFCLSID clsid);

}  // namespace kv::com::classes
