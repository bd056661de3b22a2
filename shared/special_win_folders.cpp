/*
 * Looks up a shell special folder by its CSIDL and keeps the path in m_path, so the returned
 * reference stays valid until the next call. A failed lookup throws SpecialWinFoldersError, whose
 * message is cut to 512 units.
 */
#include "shared/special_win_folders.h"

#include "platform/win32/error.h"
#include "platform/win32/special_folders.h"

namespace {

constexpr size_t kMaxText = 512;

}  // namespace

const std::u16string& SpecialWinFolders::GetSpecialFolder(int csidl) {
  m_path.clear();
  WCHAR buffer[MAX_PATH + 1] = {};
  HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  if (hr < 0) {
    SpecialWinFoldersError error;
    error.code = GetLastError();
    // A failed lookup without a system error still carries the shell's code.
    if (error.code == 0) error.code = static_cast<DWORD>(hr);
    error.message = kv::win32::errorText(error.code);
    if (error.message.empty()) error.message = u"Unkown Error";
    if (error.message.size() > kMaxText) error.message.resize(kMaxText);
    throw error;
  }
  // Trailing separators are stripped, except that a drive root such as "C:\" keeps its three
  // units.
  m_path = buffer;
  while (m_path.size() > 3 && (m_path.back() == u'\\' || m_path.back() == u'/')) m_path.pop_back();
  if (m_path.size() > kMaxText) m_path.resize(kMaxText);
  return m_path;
}
