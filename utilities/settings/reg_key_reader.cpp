/*
 * Builds key paths from a root key, a root path and a section, then reads, writes and creates keys
 * there; each call opens and closes its own key through UniqueRegKey. The derived classes supply
 * RootPath and SectionPath. CProductRegistry takes them from the shared suite settings CIniFile,
 * whose path its caller sets before construction loads it. CTtsProductKey finds its own settings
 * file and creates its key when built.
 */
#include "utilities/settings/reg_key_reader.h"

#include <algorithm>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/reg_key.h"
#include "platform/win32/special_folders.h"
#include "shared/path_helpers.h"
#include "utilities/settings/ini_file.h"

namespace {

std::u16string joinPath(std::u16string_view folder, std::u16string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  path += name;
  return path;
}

}  // namespace

// ---- CRegKeyReader

std::u16string CRegKeyReader::KeyPath() const {
  // Texts of any length: a long root path or section makes a long key path,
  // which the registry itself refuses when it is too long.
  std::u16string path = RootPath();
  path += u'\\';
  path += SectionPath();
  return path;
}

BOOL CRegKeyReader::ReadString(std::u16string_view name, std::u16string& output, std::u16string_view defaultText,
                               DWORD sizeBytes) {
  output.clear();
  BOOL read = FALSE;
  kv::win32::UniqueRegKey key;
  const std::u16string path = KeyPath();
  if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS) {
    // One unit more than the data can fill, so the text always ends.
    std::vector<WCHAR> buffer(sizeBytes / sizeof(WCHAR) + 1, 0);
    // In and out: the data may fill at most sizeBytes, and a longer value fails with no output.
    // For 255 the buffer has 128 units, room for 127 characters and the added terminator.
    DWORD size = sizeBytes;
    const std::u16string valueName(name);
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<LPBYTE>(buffer.data()),
                         &size) == ERROR_SUCCESS) {
      // An odd byte count rounds down, and the clamp keeps the buffer's last unit for the
      // terminator.
      const size_t units = std::min<size_t>(size / sizeof(WCHAR), buffer.size() - 1);
      output.assign(buffer.data(), units);
      // Cuts at the first null, so a terminator stored by another writer is not kept as text.
      output.resize(std::u16string_view(output.c_str()).size());
      read = TRUE;
    }
  }
  // A value that was read but is empty also takes the default, while the return stays TRUE.
  if (output.empty() && !defaultText.empty()) output = defaultText;
  return read;
}

BOOL CRegKeyReader::WriteString(std::u16string_view name, std::u16string_view text) {
  kv::win32::UniqueRegKey key;
  const std::u16string path = KeyPath();
  if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_WRITE, key.put()) != ERROR_SUCCESS) {
    // Creates the section below the root path, then opens again. The result is FALSE when the root
    // path itself is missing.
    CreateSectionKey();
    if (RegOpenKeyExW(root_, path.c_str(), 0, KEY_WRITE, key.put()) != ERROR_SUCCESS) return FALSE;
  }
  const std::u16string valueName(name);
  // The size counts only the text's units, so no terminator is stored; an empty text stores zero
  // bytes.
  return RegSetValueExW(key.get(), valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                        static_cast<DWORD>(text.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

BOOL CRegKeyReader::CreateKey(std::u16string_view rootPath, std::u16string_view section) {
  if (rootPath.empty() || section.empty()) return FALSE;
  kv::win32::UniqueRegKey parent;
  const std::u16string parentPath(rootPath);
  // Only the section is created, possibly several backslash-separated levels; RegCreateKeyExW also
  // opens it when it already exists.
  if (RegOpenKeyExW(root_, parentPath.c_str(), 0, KEY_READ, parent.put()) != ERROR_SUCCESS) return FALSE;
  kv::win32::UniqueRegKey child;
  const std::u16string childPath(section);
  return RegCreateKeyExW(parent.get(), childPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                         child.put(), nullptr) == ERROR_SUCCESS;
}

// ---- CProductRegistry

CProductRegistry::CProductRegistry(HKEY root) : CRegKeyReader(root) { Load(); }

CProductRegistry::CProductRegistry(std::u16string_view subKey) : CRegKeyReader(HKEY_CURRENT_USER) { Load(subKey); }

void CProductRegistry::Load(std::u16string_view subKey) {
  CIniFile& ini = SuiteSettings();
  ini.ReadString(u"Product", u"Root", rootPath_, kDefaultRoot);
  ini.ReadString(u"Product", u"Section", section_, kDefaultSection);
  if (!subKey.empty()) {
    // With sub-key Build, the default section becomes Application\Build.
    section_ += u'\\';
    section_ += subKey;
  }
}

CIniFile& CProductRegistry::SuiteSettings() {
  // Allocated once and never deleted, so every CProductRegistry shares it until the process ends.
  static CIniFile* file = new CIniFile;
  return *file;
}

// ---- CTtsProductKey

std::u16string CTtsProductKey::FindSuiteSettings(std::u16string_view currentFolder, std::u16string_view programFolder) {
  const std::u16string inCurrent = joinPath(currentFolder, kSettingsName);
  if (FileExists(inCurrent)) return inCurrent;
  const std::u16string inProgram = joinPath(programFolder, kSettingsName);
  if (FileExists(inProgram)) return inProgram;
  const std::u16string parent = FolderOfPath(programFolder);
  if (!parent.empty()) {
    const std::u16string above = joinPath(parent, kSettingsName);
    if (FileExists(above)) return above;
  }
  // With no file found, the path below the program's own folder is returned even though it does
  // not exist.
  return inProgram;
}

CTtsProductKey::CTtsProductKey() : CRegKeyReader(HKEY_CURRENT_USER) {
  const std::u16string ownFolder = kv::win32::windowsPath(kv::win32::programFolder());
  CIniFile ini;
  ini.SetPath(FindSuiteSettings(PathInCurrentDir(u""), ownFolder));
  ini.ReadString(u"Product", u"Section", section_, kDefaultSection);
  // The root path must exist before CreateSectionKey, because CreateKey creates only the section
  // below an existing root path.
  CreateKey(u"Software", u"Korvale");
  CreateSectionKey();
}
