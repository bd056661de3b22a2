#include "shared/path_helpers.h"

#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/special_folders.h"

namespace {

size_t lastSeparator(std::u16string_view path) { return path.find_last_of(u"\\/"); }

}  // namespace

// Any failure of the search counts as "not there".
BOOL FileExists(std::u16string_view path) {
  std::u16string name(path);
  WIN32_FIND_DATAW data{};
  HANDLE search = FindFirstFileW(name.c_str(), &data);
  if (search == INVALID_HANDLE_VALUE || search == nullptr) return FALSE;
  FindClose(search);
  return TRUE;
}

// The separator goes in when the folder does not end with one already (a
// name that ends with '\\' still needs one in front of it).
std::u16string PathInCurrentDir(std::u16string_view name) {
  std::u16string path;
  DWORD needed = GetCurrentDirectoryW(0, nullptr);
  if (needed > 0) {
    path.resize(needed);
    DWORD length = GetCurrentDirectoryW(needed, path.data());
    path.resize(length < needed ? length : 0);
  }
  if (!name.empty() && !path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += name;
  return path;
}

// The dot is looked for in the last path component only, so a dot in a
// folder name is no extension.
std::u16string GetFileExtension(std::u16string_view name) {
  size_t sep = lastSeparator(name);
  size_t start = sep == std::u16string_view::npos ? 0 : sep + 1;
  size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos || dot < start || dot == start) return {};
  return std::u16string(name.substr(dot + 1));
}

std::u16string FolderOfPath(std::u16string_view path) {
  size_t sep = lastSeparator(path);
  if (sep == std::u16string_view::npos) return {};
  return std::u16string(path.substr(0, sep));
}
