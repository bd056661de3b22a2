/*
 * Reads text values from one registry key with the Win32 registry functions and derives numbers
 * and flags from that text. Each read builds the key path from the virtual RootPath and
 * SectionPath and opens the key again, holding it in a UniqueRegKey only for that read. ReadInt
 * parses the text ReadString gives, and ReadBool compares ReadInt's result with 1. CSettingsKey
 * fixes the root path and keeps a section string that AppendSection extends and ReadStringIn swaps
 * out for one read.
 */
#include "wrapper/helpers/reg_key_reader.h"

#include <limits>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/reg_key.h"

namespace {

std::u16string keyPath(std::u16string_view rootPath, std::u16string_view section) {
  std::u16string path(rootPath);
  path += u'\\';
  path += section;
  return path;
}

// The leading decimal number of a text, as the C library reads it; clamped
// to the range of int.
int leadingNumber(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                             text[i] == u'\v' || text[i] == u'\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Caps the running value at INT_MAX + 1 so long digit runs cannot overflow, while
    // "-2147483648" still reaches INT_MIN after negation; "99999999999999" ends as INT_MAX.
    if (value > std::numeric_limits<int>::max()) value = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

}  // namespace

bool CRegKeyReader::ReadString(std::u16string_view name, std::u16string& output, std::u16string_view defaultText,
                               DWORD sizeBytes) {
  output.clear();
  bool read = false;
  kv::win32::UniqueRegKey key;
  const std::u16string path = keyPath(RootPath(), SectionPath());
  if (RegOpenKeyExW(m_root, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS) {
    // The extra zeroed unit past sizeBytes keeps the text terminated even when the stored data has
    // no terminator.
    std::vector<WCHAR> buffer(sizeBytes / sizeof(WCHAR) + 1, 0);
    DWORD type = REG_NONE;
    DWORD size = sizeBytes;
    const std::u16string valueName(name);
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()),
                         &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ)) {
      // The text ends at its terminator, or where the data ends.
      const size_t units = std::min<size_t>(size / sizeof(WCHAR), buffer.size() - 1);
      output.assign(buffer.data(), units);
      // Cuts at the first 0, dropping the stored terminator; e.g. a 40-character value read with
      // 82 bytes gives 41 units, trimmed to 40.
      output.resize(std::u16string_view(output.c_str()).size());
      read = true;
    }
  }
  // An empty text also takes the default, so read can be true while output holds defaultText.
  if (output.empty() && !defaultText.empty()) output = defaultText;
  return read;
}

int CRegKeyReader::ReadInt(std::u16string_view name, int defaultValue) {
  std::u16string text;
  ReadString(name, text, {}, kIntBufferBytes);
  if (text.empty()) return defaultValue;
  return leadingNumber(text);
}

bool CRegKeyReader::ReadBool(std::u16string_view name, bool defaultValue) {
  // Only a value reading exactly 1 is true; "3" gives false even with defaultValue true.
  return ReadInt(name, defaultValue ? 1 : 0) == 1;
}

bool CRegKeyReader::CreateKey(std::u16string_view rootPath, std::u16string_view section) {
  if (rootPath.empty() || section.empty()) return false;
  kv::win32::UniqueRegKey parent;
  const std::u16string parentPath(rootPath);
  if (RegOpenKeyExW(m_root, parentPath.c_str(), 0, KEY_READ | KEY_CREATE_SUB_KEY, parent.put()) != ERROR_SUCCESS)
    return false;
  kv::win32::UniqueRegKey child;
  const std::u16string childPath(section);
  return RegCreateKeyExW(parent.get(), childPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr,
                         child.put(), nullptr) == ERROR_SUCCESS;
}

CSettingsKey::CSettingsKey() : CRegKeyReader(HKEY_CURRENT_USER) {
  // A settings key that cannot be made is not reported: reads give their
  // defaults.
  CreateKey(u"Software", u"Korvale");
  // Runs after the step above because CreateKey only opens its rootPath, so that path must exist
  // first.
  CreateSectionKey();
}

CSettingsKey::CSettingsKey(HKEY root) : CRegKeyReader(root) {}

CSettingsKey::CSettingsKey(HKEY root, std::u16string_view name) : CRegKeyReader(root) { AppendSection(name); }

void CSettingsKey::AppendSection(std::u16string_view name) {
  m_section += u'\\';
  m_section += name;
}

bool CSettingsKey::ReadStringIn(std::u16string_view name, std::u16string& output, std::u16string_view defaultText,
                                DWORD sizeBytes) {
  // Saving and restoring around the read leaves the section unchanged whether or not the read
  // succeeded.
  const std::u16string saved = m_section;
  m_section = kSection;
  const bool read = ReadString(name, output, defaultText, sizeBytes);
  m_section = saved;
  return read;
}
