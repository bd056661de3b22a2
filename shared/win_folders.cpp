/*
 * Looks up a CSIDL folder through SHGetFolderPathW, then trims trailing separators and caps the
 * length. A failed lookup throws a SpecialWinFoldersError filled with a code and its text.
 */
#include "shared/win_folders.h"

#include "platform/win32/error.h"
#include "platform/win32/special_folders.h"

namespace {

constexpr size_t kMaxText = 512;

}  // namespace

const std::u16string& SpecialWinFolders::GetSpecialFolder(int csidl) {
  path_.clear();
  WCHAR buffer[MAX_PATH + 1] = {};
  HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer);
  // A negative HRESULT marks failure.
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
  path_ = buffer;
  while (path_.size() > 3 && (path_.back() == u'\\' || path_.back() == u'/')) path_.pop_back();
  if (path_.size() > kMaxText) path_.resize(kMaxText);
  return path_;
}
