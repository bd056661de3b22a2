/*
 * Implements the private-profile calls over IniDocument. A read loads and parses the whole file
 * into an Answer, one value or a name list, then copies it out with the W or A truncation rules;
 * an unreadable file reads as empty. A write checks its text, locks the file's folder, loads,
 * applies one edit and replaces the file only when the document changed. The A forms convert from
 * the ANSI code page and reuse the W logic, keeping each null argument null because null selects
 * list or delete behaviour.
 */
#include "platform/win32/ini.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/file_lock.h"
#include "platform/win32/buffer_out.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/ini_document.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

std::u16string wide(LPCSTR text) { return toWide(text, CP_ACP); }

// A null or empty name means win.ini; a name with no backslash, slash or colon goes in C:\Windows,
// so "app.ini" becomes C:\Windows\app.ini while "D:app.ini" reaches hostPath unchanged.
fs::path profilePath(LPCWSTR fileName) {
  std::u16string name = fileName && *fileName ? fileName : u"win.ini";
  if (name.find_first_of(u"\\/:") == std::u16string::npos) name = u"C:\\Windows\\" + name;
  return hostPath(name);
}

// What a read asks for: one value, or a list of names.
struct Answer {
  bool isList = false;
  std::u16string value;
  std::vector<std::u16string> names;
};

// A null section or key switches to list mode. A document that failed to load is read as empty.
// Only the single-value path sets the last error: ERROR_SUCCESS when found, ERROR_FILE_NOT_FOUND
// when the default is used.
Answer query(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPCWSTR fileName) {
  Answer answer;
  bool existed = false;
  std::optional<IniDocument> doc = IniDocument::load(profilePath(fileName), &existed);
  if (!doc) doc.emplace();
  if (!section || !key) {
    answer.isList = true;
    answer.names = section ? doc->keyNames(section) : doc->sectionNames();
    return answer;
  }
  if (auto value = doc->value(section, key)) {
    answer.value = std::move(*value);
    SetLastError(ERROR_SUCCESS);
    return answer;
  }
  std::u16string_view fallback = defaultValue ? defaultValue : u"";
  while (!fallback.empty() && (fallback.back() == u' ' || fallback.back() == u'\t')) fallback.remove_suffix(1);
  answer.value = fallback;
  SetLastError(ERROR_FILE_NOT_FOUND);
  return answer;
}

// The list rule: names each terminated, then one more terminator; when that
// does not fit, size - 2 units and two terminators.
template <class Char>
DWORD copyList(const std::basic_string<Char>& joined, Char* buffer, DWORD size, size_t fit) {
  // The list fits when it and one extra terminator fit: "a\0bc\0" is 5 units, so size 6 copies
  // all, ends "\0\0" and returns 5. An empty list writes one terminator and returns 0.
  if (joined.size() + 1 <= size) {
    std::copy(joined.begin(), joined.end(), buffer);
    buffer[joined.size()] = 0;
    return static_cast<DWORD>(joined.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // With size 5 the same list does not fit: fit is min(5, 3) = 3, so "a\0b" is copied, units 3 and
  // 4 become terminators and 3 is returned.
  std::copy_n(joined.begin(), fit, buffer);
  buffer[fit] = 0;
  buffer[fit + 1] = 0;
  return static_cast<DWORD>(fit);
}

DWORD answerW(const Answer& answer, LPWSTR buffer, DWORD size) {
  if (!answer.isList) return copyTruncatedW(answer.value, buffer, size);
  std::u16string joined;
  for (const auto& name : answer.names) joined += name + u'\0';
  return copyList(joined, buffer, size, size >= 2 ? std::min<size_t>(joined.size(), size - 2) : 0);
}

DWORD answerA(const Answer& answer, LPSTR buffer, DWORD size) {
  if (!answer.isList) return copyTruncatedA(toMultiByte(answer.value, CP_ACP), buffer, size);
  std::string joined;
  for (const auto& name : answer.names) joined += toMultiByte(name, CP_ACP) + '\0';
  return copyList(joined, buffer, size, size >= 2 ? ansiPrefixLength(joined, size - 2) : 0);
}

// Reads an optional sign and leading digits, saturating at 0xFFFFFFFF; a negative number comes
// back as its two's-complement UINT, so "-12abc" gives 4294967284 and "abc" gives 0. Only empty
// text gives the default.
UINT parseInt(const std::u16string& text, INT defaultValue) {
  if (text.empty()) return static_cast<UINT>(defaultValue);
  size_t i = 0;
  bool negative = false;
  if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
  ULONGLONG number = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    number = number * 10 + static_cast<ULONGLONG>(text[i] - u'0');
    if (number > 0xFFFFFFFFull) number = 0xFFFFFFFFull;  // saturate rather than wrap
  }
  const auto low = static_cast<UINT>(number);
  return negative ? 0u - low : low;
}

bool hasLineBreak(LPCWSTR text) {
  return text && std::u16string_view(text).find_first_of(u"\r\n") != std::u16string_view::npos;
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName) {
  // A null buffer or zero size returns 0 before the file is read.
  if (!buffer || size == 0) return 0;
  return answerW(query(section, key, defaultValue, fileName), buffer, size);
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  // The empty strings only give converted text somewhere to live; each pointer passed on stays
  // null when its argument was null.
  const std::u16string s = section ? wide(section) : u"", k = key ? wide(key) : u"";
  const std::u16string d = defaultValue ? wide(defaultValue) : u"", f = fileName ? wide(fileName) : u"";
  Answer answer = query(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr, defaultValue ? d.c_str() : nullptr,
                        fileName ? f.c_str() : nullptr);
  return answerA(answer, buffer, size);
}

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  // The empty default makes a missing key read as empty text, which parseInt turns into
  // defaultValue.
  return parseInt(query(section, key, u"", fileName).value, defaultValue);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const std::u16string f = fileName ? wide(fileName) : u"";
  return GetPrivateProfileIntW(wide(section).c_str(), wide(key).c_str(), defaultValue, fileName ? f.c_str() : nullptr);
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName) {
  return GetPrivateProfileStringW(nullptr, nullptr, nullptr, buffer, size, fileName);
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName) {
  if (!section) {
    // All three null asks Windows to flush its profile cache: there is none.
    if (!key && !value) return TRUE;
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
      (key && std::u16string_view(key).find(u'=') != std::u16string_view::npos)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const fs::path file = profilePath(fileName);
  std::error_code ec;
  // The folder must already exist; a bare relative name has an empty parent, which is checked as
  // the current folder.
  if (!fs::is_directory(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The folder is locked while the file in it is read, changed and replaced.
  const kv::LockedFile lock(file.parent_path(), {.folder = true});
  if (!lock.held()) {
    SetLastError(lock.error() == EACCES ? ERROR_ACCESS_DENIED : fileErrorFromErrno(lock.error(), file.parent_path()));
    return FALSE;
  }
  bool existed = false;
  std::optional<IniDocument> doc = IniDocument::load(file, &existed);
  // A load failure has already set the last error.
  if (!doc) return FALSE;
  bool changed;
  if (!key)
    changed = doc->removeSection(section);
  else if (!value)
    changed = doc->removeKey(section, key);
  else
    changed = doc->setValue(section, key, value);
  // No change means no write, and the last error is left as it was.
  if (!changed) return TRUE;
  if (!writeFileAtomically(file, doc->serialise())) return FALSE;
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  const std::u16string s = section ? wide(section) : u"", k = key ? wide(key) : u"";
  const std::u16string v = value ? wide(value) : u"", f = fileName ? wide(fileName) : u"";
  return WritePrivateProfileStringW(section ? s.c_str() : nullptr, key ? k.c_str() : nullptr,
                                    value ? v.c_str() : nullptr, fileName ? f.c_str() : nullptr);
}
