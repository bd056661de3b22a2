/*
 * Keeps the last error per thread and serves English texts for a fixed set of system codes from
 * one table, which FormatMessageW and errorText both search through findText. findText first
 * strips the HRESULT wrapper, so a wrapped code gets the same text as the bare one. errorFromErrno
 * folds POSIX errno values into these codes, so a caller can set the last error after a host call
 * fails.
 */
#include "platform/win32/error.h"

#include <cerrno>
#include <cstring>

namespace {
// Each thread starts at ERROR_SUCCESS and sees only its own value; SetLastError on one thread
// never changes what GetLastError returns on another.
thread_local DWORD lastError = ERROR_SUCCESS;

// The texts are string literals, so a pointer returned by findText stays valid for the whole
// process.
struct ErrorEntry {
  DWORD code;
  const char16_t* text;
};

// The system's English texts, without the CR LF that the message table
// carries (FormatMessageW adds it back).
constexpr ErrorEntry kErrorTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation."},
    {ERROR_NOT_SAME_DEVICE, u"The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION, u"The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
     u"The process cannot access the file because another process has locked a portion of the file."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK, u"An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, u"The system could not find the environment option that was entered."},
    {ERROR_FILENAME_EXCED_RANGE, u"The filename or extension is too long."},
    {ERROR_FILE_TOO_LARGE, u"The file size exceeds the limit allowed and cannot be saved."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_NOT_OWNER, u"Attempt to release mutex not owned by caller."},
    {ERROR_TOO_MANY_POSTS, u"Too many posts were made to a semaphore."},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {ERROR_INVALID_FLAGS, u"Invalid flags."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened."},
    {ERROR_CANTREAD, u"The configuration registry key could not be read."},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written."},
    {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been marked for deletion."},
    {ERROR_NO_UNICODE_TRANSLATION, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_NOT_ALL_ASSIGNED, u"Not all privileges or groups referenced are assigned to the caller."},
    {ERROR_MESSAGE_SYNC_ONLY, u"The message can be used only with synchronous operations."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_TLW_WITH_WSCHILD, u"Cannot create a top-level child window."},
    {ERROR_CANNOT_FIND_WND_CLASS, u"Cannot find window class."},
    {ERROR_WINDOW_OF_OTHER_THREAD, u"Invalid window; it belongs to other thread."},
    {ERROR_CLASS_HAS_WINDOWS, u"Class still has open windows."},
    {ERROR_INVALID_INDEX, u"Invalid index."},
    {ERROR_INVALID_THREAD_ID, u"Invalid thread identifier."},
    {ERROR_NOT_ENOUGH_QUOTA, u"Not enough quota is available to process this command."},
    {ERROR_CLASS_ALREADY_EXISTS, u"Class already exists."},
    {ERROR_CLASS_DOES_NOT_EXIST, u"Class does not exist."},
    {ERROR_INVALID_MSGBOX_STYLE, u"Invalid message box style."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {ERROR_RESOURCE_NAME_NOT_FOUND, u"The specified resource name cannot be found in the image file."},
    {ERROR_HOTKEY_ALREADY_REGISTERED, u"Hot key is already registered."},
    {ERROR_HOTKEY_NOT_REGISTERED, u"Hot key is not registered."},
    {ERROR_CLIPBOARD_NOT_OPEN, u"Thread does not have a clipboard open."},
};

// A Win32 error wrapped as an HRESULT (0x8007xxxx) has the text of the error.
DWORD unwrapHresult(DWORD code) { return (code & 0xFFFF0000u) == 0x80070000u ? (code & 0xFFFFu) : code; }

// A linear search of the table, returning the first entry with the code, or nullptr when none has
// it. Example: 0x80070002 unwraps to 2 and yields "The system cannot find the file specified."
const char16_t* findText(DWORD code) {
  code = unwrapHresult(code);
  for (const auto& e : kErrorTexts)
    if (e.code == code) return e.text;
  return nullptr;
}

}  // namespace

DWORD GetLastError() { return lastError; }
void SetLastError(DWORD code) { lastError = code; }

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*) {
  // Any flag outside FROM_SYSTEM, IGNORE_INSERTS and the width mask, such as ALLOCATE_BUFFER or
  // FROM_STRING, makes the call fail, as does a missing FROM_SYSTEM or a null buffer. The source
  // and arguments parameters are never read.
  constexpr DWORD supported =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK;
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & ~supported) || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = findText(messageId);
  if (!text) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::u16string message(text);
  // A maximum width turns the message's line breaks into blanks; the texts
  // here are one line, so only the closing CR LF is at stake.
  if (!(flags & FORMAT_MESSAGE_MAX_WIDTH_MASK)) message += u"\r\n";
  // size counts UTF-16 units including the terminator. Example: "Access is denied." is 17 units,
  // or 19 with CR LF, so size must be at least 20 and the call returns 19. On every failure the
  // buffer is left untouched.
  if (message.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // The terminator is copied along with the text.
  std::memcpy(buffer, message.c_str(), (message.size() + 1) * sizeof(char16_t));
  return static_cast<DWORD>(message.size());
}

namespace kv::win32 {

// Known codes, also when wrapped as an HRESULT, get the table text. Any other code gets its
// decimal value appended, so 1234 gives "Unknown error 1234".
std::u16string errorText(DWORD code) {
  if (const char16_t* text = findText(code)) return text;
  std::u16string unknown = u"Unknown error ";
  // std::to_string yields only ASCII digits, so widening each char to one char16_t is exact.
  for (char c : std::to_string(code)) unknown += static_cast<char16_t>(c);
  return unknown;
}

DWORD errorFromErrno(int err) {
  // Several errno values share one code where no closer one exists. Any value not listed,
  // including negative ones, becomes ERROR_GEN_FAILURE. An errno of 0 maps to ERROR_SUCCESS.
  switch (err) {
    case 0:
      return ERROR_SUCCESS;
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    // ELOOP (too many symbolic links while resolving a path) counts as an unreachable path, like a
    // component that is not a directory.
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EBUSY:
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case EAGAIN:
      return ERROR_LOCK_VIOLATION;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case ENOSYS:
      return ERROR_CALL_NOT_IMPLEMENTED;
    case EOPNOTSUPP:
      return ERROR_NOT_SUPPORTED;
    case ETIMEDOUT:
      return ERROR_TIMEOUT;
    default:
      return ERROR_GEN_FAILURE;
  }
}

}  // namespace kv::win32
