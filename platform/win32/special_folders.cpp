/*
 * Answers shell and kernel folder queries for a machine root. It maps CSIDL values and fixed names
 * to Windows-form paths on C:, creates their host directories through hostPath, and copies them
 * into caller buffers in wide or ANSI form. The current-directory calls convert between the host's
 * working directory and Windows-form paths, in each direction. programPath resolves
 * /proc/self/exe.
 */
#include "platform/win32/special_folders.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/base/diagnostics.h"
#include "platform/win32/buffer_out.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT kInvalidArg = static_cast<HRESULT>(0x80070057u);

// Packs a Win32 error into a failure HRESULT: ERROR_PATH_NOT_FOUND (3) becomes 0x80070003.
HRESULT fromWin32(DWORD error) { return static_cast<HRESULT>(0x80070000u | (error & 0xFFFFu)); }

std::u16string userProfile() { return u"C:\\users\\" + fromUtf8(userName()); }

DWORD copyW(const std::u16string& text, LPWSTR buffer, DWORD size) { return copyOrNeedW(text, buffer, size); }
DWORD copyA(const std::u16string& text, LPSTR buffer, DWORD size) { return copyOrNeedA(text, buffer, size); }

// The folder in Windows form, made to exist; nothing (with the last error)
// when it cannot be.
std::optional<std::u16string> existingFolder(const std::u16string& folder) {
  std::string why;
  // A failed layout check is only logged; the folder is still created below.
  if (!ensureMachineLayout(&why)) kv::diagnostic("machine root", why);
  std::error_code ec;
  const fs::path host = hostPath(folder);
  fs::create_directories(host, ec);
  // Success returns the Windows-form path unchanged, after its host directory exists.
  if (!fs::is_directory(host, ec)) {
    kv::diagnosticf("machine root", "the folder %s cannot be made", host.c_str());
    SetLastError(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  return folder;
}

std::u16string currentDirectory() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  // An empty result means failure with the last error set, which the GetCurrentDirectory wrappers
  // rely on.
  if (ec) {
    SetLastError(errorFromErrno(ec.value()));
    return {};
  }
  return windowsPath(cwd);
}

}  // namespace

std::optional<std::u16string> specialFolderPath(int csidl) {
  // Flag bits are masked off, so CSIDL_APPDATA | CSIDL_FLAG_CREATE maps like CSIDL_APPDATA. An
  // unknown value gives nullopt, which the caller turns into kFail.
  switch (csidl & ~CSIDL_FLAG_MASK) {
    case CSIDL_COMMON_APPDATA:
      return u"C:\\ProgramData";
    case CSIDL_APPDATA:
      return userProfile() + u"\\AppData\\Roaming";
    case CSIDL_LOCAL_APPDATA:
      return userProfile() + u"\\AppData\\Local";
    case CSIDL_PERSONAL:
      return userProfile() + u"\\Documents";
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY:
      return userProfile() + u"\\Desktop";
    case CSIDL_PROFILE:
      return userProfile();
    case CSIDL_WINDOWS:
      return u"C:\\Windows";
    case CSIDL_SYSTEM:
      return u"C:\\Windows\\System32";
    case CSIDL_PROGRAM_FILES:
      return u"C:\\Program Files";
    default:
      return std::nullopt;
  }
}

fs::path programPath() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // An empty path on error, which makes programFolder empty too.
  return ec ? fs::path() : exe;
}

fs::path programFolder() { return programPath().parent_path(); }

}  // namespace kv::win32

using namespace kv::win32;

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  if (!path) return kInvalidArg;
  // Cleared first, so the caller sees an empty string on every failure after the null check.
  path[0] = 0;
  std::optional<std::u16string> text = specialFolderPath(folder);
  if (!text) return kFail;
  // Every folder of this machine exists, as on Windows, so CSIDL_FLAG_CREATE
  // has nothing more to do.
  text = existingFolder(*text);
  if (!text) return fromWin32(GetLastError());
  // Rejected before copying, so the fixed MAX_PATH buffer is never overrun.
  if (text->size() >= MAX_PATH) return fromWin32(ERROR_FILENAME_EXCED_RANGE);
  copyW(*text, path, MAX_PATH);
  return kOk;
}

HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path) {
  if (!path) return kInvalidArg;
  path[0] = 0;
  WCHAR wide[MAX_PATH];
  HRESULT hr = SHGetFolderPathW(owner, folder, token, flags, wide);
  if (hr != kOk) return hr;
  // The ANSI form can be longer than the wide one, so it is checked against MAX_PATH again.
  if (copyA(wide, path, MAX_PATH) >= MAX_PATH) return fromWin32(ERROR_FILENAME_EXCED_RANGE);
  return kOk;
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) {
  auto folder = existingFolder(userProfile() + u"\\Temp");
  // Ends with a backslash, as Windows temporary paths do.
  return folder ? copyW(*folder + u"\\", buffer, size) : 0;
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  auto folder = existingFolder(userProfile() + u"\\Temp");
  return folder ? copyA(*folder + u"\\", buffer, size) : 0;
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size) {
  auto folder = existingFolder(u"C:\\Windows");
  return folder ? copyW(*folder, buffer, size) : 0;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  auto folder = existingFolder(u"C:\\Windows");
  return folder ? copyA(*folder, buffer, size) : 0;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  auto folder = existingFolder(u"C:\\Windows\\System32");
  return folder ? copyW(*folder, buffer, size) : 0;
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  auto folder = existingFolder(u"C:\\Windows\\System32");
  return folder ? copyA(*folder, buffer, size) : 0;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  const std::u16string cwd = currentDirectory();
  return cwd.empty() ? 0 : copyW(cwd, buffer, size);
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  const std::u16string cwd = currentDirectory();
  return cwd.empty() ? 0 : copyA(cwd, buffer, size);
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  // A null or empty path is refused before any conversion.
  if (!path || !*path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const fs::path folder = hostPath(path);
  if (::chdir(folder.c_str()) != 0) {
    SetLastError(fileErrorFromErrno(errno, folder));
    return FALSE;
  }
  return TRUE;
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  // A null path is forwarded so that the W function sets ERROR_INVALID_PARAMETER. Other paths are
  // converted from the ANSI code page.
  if (!path) return SetCurrentDirectoryW(nullptr);
  return SetCurrentDirectoryW(toWide(path, CP_ACP).c_str());
}
