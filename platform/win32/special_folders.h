// Special folders, the temporary, Windows and system folders and the current
// folder, all in Windows form ("C:\Windows", backslashes, no trailing
// backslash except where Windows gives one) so that the suite can join names
// with "\". They live inside the machine root:
//   CSIDL_COMMON_APPDATA  C:\ProgramData
//   CSIDL_APPDATA         C:\users\<user>\AppData\Roaming
//   CSIDL_LOCAL_APPDATA   C:\users\<user>\AppData\Local
//   CSIDL_PERSONAL        C:\users\<user>\Documents
//   CSIDL_DESKTOP(DIRECTORY) C:\users\<user>\Desktop
//   CSIDL_PROFILE         C:\users\<user>
//   CSIDL_WINDOWS         C:\Windows
//   CSIDL_SYSTEM          C:\Windows\System32
//   CSIDL_PROGRAM_FILES   C:\Program Files
//   temporary folder      C:\users\<user>\Temp\ (with the backslash)
// The user folders stay in the root rather than in the XDG folders, so a test
// root is complete in itself; an installation may link them elsewhere.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/win32/types.h"

constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYDOCUMENTS = CSIDL_PERSONAL;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_COMMON_APPDATA = 0x0023;
constexpr int CSIDL_WINDOWS = 0x0024;
constexpr int CSIDL_SYSTEM = 0x0025;
constexpr int CSIDL_PROGRAM_FILES = 0x0026;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_FLAG_DONT_VERIFY = 0x4000;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr int CSIDL_FLAG_MASK = 0xFF00;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
constexpr DWORD SHGFP_TYPE_DEFAULT = 1;

// Fills `path` (MAX_PATH characters) with the folder. Returns S_OK (0), or
// E_FAIL (0x80004005) for a folder id this machine does not have,
// E_INVALIDARG (0x80070057) without a buffer, and HRESULT_FROM_WIN32 of the
// error when the folder cannot be made. The machine's standard folders always
// exist (as on Windows); CSIDL_FLAG_CREATE is accepted.
HRESULT SHGetFolderPathW(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
HRESULT SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

// These return the length without terminator, or, when the buffer is too
// small, the size needed including the terminator (nothing copied); 0 on
// failure with the last error set.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
UINT GetSystemDirectoryA(LPSTR buffer, UINT size);
// The process's current folder: "C:\..." inside drive C, else its host path.
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// Changes the current folder of the whole process, as on Windows.
BOOL SetCurrentDirectoryW(LPCWSTR path);
BOOL SetCurrentDirectoryA(LPCSTR path);

namespace kv::win32 {

// The Windows form of a special folder (without CSIDL flags), or nothing for
// an id this machine does not have. Does not create it.
std::optional<std::u16string> specialFolderPath(int csidl);

// The host path of the running program (/proc/self/exe) and its folder: the
// "program folder" (build/bin when run from the build, C:\Program
// Files\Korvale when installed).
std::filesystem::path programPath();
std::filesystem::path programFolder();

}  // namespace kv::win32
