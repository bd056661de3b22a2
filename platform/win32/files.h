// Files and folders through Win32-style calls, on paths translated by
// paths.h (so "C:\ProgramData\x.txt" and host paths both work, and names are
// found ignoring case). File handles are kernel objects of handle.h and are
// closed with CloseHandle. Sharing modes are accepted and not enforced: Linux
// has no mandatory locks, and the suite relies on none.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/win32/types.h"

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;

constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;

constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;

// Asynchronous I/O is not supported: pass nullptr where an OVERLAPPED goes.
struct OVERLAPPED;
using LPOVERLAPPED = OVERLAPPED*;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;  // the last change time: Linux keeps no creation time
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];  // always empty: there are no short names
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

// Dispositions, access and errors as on Windows: CREATE_NEW on an existing
// file fails with ERROR_FILE_EXISTS; CREATE_ALWAYS and OPEN_ALWAYS succeed on
// an existing file with the last error ERROR_ALREADY_EXISTS; a folder cannot
// be opened (ERROR_ACCESS_DENIED); a missing file gives ERROR_FILE_NOT_FOUND,
// a missing folder on the way ERROR_PATH_NOT_FOUND. Flags and attributes
// (FILE_ATTRIBUTE_*, FILE_FLAG_*) and template files are accepted and ignored.
HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// Reads until `toRead` bytes or the end of the file (0 bytes read at the end
// is success); writes everything or fails.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped);
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distanceHigh, DWORD method);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method);
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
BOOL SetEndOfFile(HANDLE file);
BOOL FlushFileBuffers(HANDLE file);

BOOL DeleteFileW(LPCWSTR name);
BOOL DeleteFileA(LPCSTR name);
// MoveFile = MoveFileEx with MOVEFILE_COPY_ALLOWED. Without
// MOVEFILE_REPLACE_EXISTING an existing target fails with
// ERROR_ALREADY_EXISTS (checked atomically).
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL MoveFileA(LPCSTR from, LPCSTR to);
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags);
// Copies into a temporary file beside the target and renames it over the
// target, so a failed copy never leaves a half-written target. An existing
// target with `failIfExists` gives ERROR_FILE_EXISTS.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists);
BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL RemoveDirectoryA(LPCSTR path);
// FILE_ATTRIBUTE_DIRECTORY for a folder; FILE_ATTRIBUTE_READONLY for a file
// nobody may write, else FILE_ATTRIBUTE_NORMAL; INVALID_FILE_ATTRIBUTES
// with the error when the name does not exist.
DWORD GetFileAttributesW(LPCWSTR name);
DWORD GetFileAttributesA(LPCSTR name);

// Lists the entries of one folder whose names match the last component of
// `pattern` ('*' and '?', ignoring case; "name.*" also matches "name"), in
// name order, "." and ".." first (not in a drive's root). No match gives
// ERROR_FILE_NOT_FOUND; a missing folder ERROR_PATH_NOT_FOUND; the end of
// the list ERROR_NO_MORE_FILES. Names longer than MAX_PATH - 1 are skipped.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE search);

// "<path>\<up to 3 prefix characters><hex>.tmp" into `tempFileName`
// (MAX_PATH characters). With `unique` 0 a free number is chosen and the
// empty file created; otherwise only the name is formed from the low 16 bits.
// Returns the number used, 0 on failure.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName);

namespace kv::win32 {

// Replaces (or creates) a host file with `bytes`: written to a temporary file
// in the same folder, flushed to disk, then renamed over the target, so the
// old content stays whole when anything fails. Keeps an existing file's
// permissions and writes through a symbolic link to its target. Returns
// false with the last error set.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

// The system error for a failed call on `path`: a missing entry is
// ERROR_FILE_NOT_FOUND when its folder exists, else ERROR_PATH_NOT_FOUND.
DWORD fileErrorFromErrno(int err, const std::filesystem::path& path);

}  // namespace kv::win32
