/*
 * Reads one registry value from "<RootPath>\<SectionPath>" under the root key as text. ReadString
 * opens the key, asks once for the size, reads into a zero-padded buffer, and turns a four-byte
 * REG_DWORD into decimal digits or other data into UTF-16 units. ReadInt parses that text, and the
 * two subclass getters choose their section or clamp the number.
 */
#include "convlib/helpers/reg_key_reader.h"

#include <algorithm>
#include <vector>

#include "platform/win32/error.h"

namespace {

// The largest value read: far beyond any path or number the suite keeps.
constexpr DWORD kMaxValueBytes = 64 * 1024;

}  // namespace

bool CRegKeyReader::ReadString(const char16_t* valueName, std::u16string& out, const char16_t* defaultText) const {
  out.clear();
  const std::u16string path = RootPath() + u"\\" + SectionPath();
  HKEY key = nullptr;
  bool read = false;
  if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first query only learns type and size; a value larger than kMaxValueBytes is left
    // unread, as if missing.
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size <= kMaxValueBytes) {
      std::vector<BYTE> data(size + sizeof(char16_t), 0);
      DWORD got = size;
      if (RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &got) == ERROR_SUCCESS) {
        // got is kept within the first size, so the loops below stay inside what was asked for.
        got = std::min(got, size);
        if (type == REG_DWORD && got == sizeof(DWORD)) {
          // Bytes are joined little-endian: 01 00 00 00 gives "1", and FF FF FF FF prints as "-1"
          // through the LONG cast.
          const DWORD number = data[0] | (data[1] << 8) | (data[2] << 16) | (static_cast<DWORD>(data[3]) << 24);
          const std::string digits = std::to_string(static_cast<LONG>(number));
          out.assign(digits.begin(), digits.end());
        } else {
          // Byte pairs form little-endian units; an odd last byte is dropped and the first zero
          // unit ends the text.
          for (DWORD i = 0; i + 2 <= got; i += 2) {
            const char16_t unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
            if (unit == 0) break;
            out.push_back(unit);
          }
        }
        read = true;
      }
    }
    RegCloseKey(key);
  }
  // The default also replaces a value that was read but empty, and the result then stays true.
  if (out.empty() && defaultText) out = defaultText;
  return read;
}

int CRegKeyReader::ReadInt(const char16_t* valueName, int defaultValue) const {
  std::u16string text;
  ReadString(valueName, text);
  if (text.empty()) return defaultValue;
  size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  // " -12ab" gives -12; "99999999999" saturates at 0x80000000 during parsing and is then clamped
  // to 2147483647, or stays -2147483648 when negative.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFFLL) value = 0x80000000LL;  // saturates as the C library does
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp<long long>(value, -0x7FFFFFFFLL - 1, 0x7FFFFFFFLL));
}

std::u16string CAppPathKey::GetAppPath() {
  // section_ now names the Path subkey, and it stays so for later reads on this object.
  section_ = u"Ovlex 1.1\\Path";
  std::u16string path;
  ReadString(u"AppPath", path);
  return path;
}

// A missing value gives 1; 0 or -3 become 1, and 100 becomes kMaxWorkers.
int CConvertorKey::GetMaxThreadNum() const { return std::clamp(ReadInt(u"MaxThreadNumToUniBig5", 1), 1, kMaxWorkers); }
