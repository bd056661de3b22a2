// File handles: CreateFile and the calls on an open file.
#include "platform/win32/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <mutex>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// An open file. Calls on one handle are serialised, as synchronous I/O on a
// Windows handle is, so the file position moves predictably.
class FileObject : public KernelObject {
 public:
  // Takes ownership of the descriptor, which is closed when the last shared_ptr to the object goes
  // away.
  explicit FileObject(int fd) : fd_(fd) {}
  ~FileObject() override { ::close(fd_); }
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  int fd() const { return fd_; }
  // Held around every use or move of the file position: seeks, reads, writes and SetEndOfFile.
  std::mutex& lock() { return lock_; }

 private:
  int fd_;
  std::mutex lock_;
};

// Null for an unknown handle or one that is not a file; the last error is set before returning.
std::shared_ptr<FileObject> fileOf(HANDLE handle) {
  auto file = lookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// On a valid handle EBADF only means the handle lacks the access asked for.
DWORD handleError(int err) { return err == EBADF ? ERROR_ACCESS_DENIED : errorFromErrno(err); }

BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

bool seek(FileObject& file, LONGLONG distance, DWORD method, LONGLONG* position) {
  int whence;
  switch (method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
  }
  // The lock keeps another thread's read or write from moving the position between this seek and
  // the caller's next call.
  std::lock_guard g(file.lock());
  off_t result = ::lseek(file.fd(), static_cast<off_t>(distance), whence);
  if (result < 0) {
    // lseek gives EINVAL here for a resulting position below 0, for example FILE_CURRENT by -20
    // from offset 10, because bad methods were already rejected.
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : handleError(errno));
    return false;
  }
  *position = result;
  return true;
}

// No lock: fstat neither uses nor moves the position.
bool fileSize(FileObject& file, LONGLONG* size) {
  struct stat st;
  if (::fstat(file.fd(), &st) != 0) {
    SetLastError(handleError(errno));
    return false;
  }
  *size = st.st_size;
  return true;
}

}  // namespace

DWORD fileErrorFromErrno(int err, const fs::path& path) {
  if (err == ENOENT) {
    std::error_code ec;
    fs::path parent = path.parent_path();
    // An empty parent is a bare name in the current folder, counted as a missing file. For
    // example, "/a/b/c.txt" with "/a/b" missing gives ERROR_PATH_NOT_FOUND.
    return parent.empty() || fs::is_directory(parent, ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  // ENOTDIR means that a component on the way is not a folder.
  if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
  return errorFromErrno(err);
}

}  // namespace kv::win32

using namespace kv::win32;

HANDLE CreateFileW(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD, HANDLE) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const bool read = access & GENERIC_READ;
  const bool write = access & GENERIC_WRITE;
  // Access without GENERIC_READ or GENERIC_WRITE still opens the file, read-only.
  int flags = O_CLOEXEC | (write ? (read ? O_RDWR : O_WRONLY) : O_RDONLY);
  // Truncating needs write access; this is checked before touching the file system.
  if (disposition == TRUNCATE_EXISTING && !write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const fs::path path = hostPath(name);

  int fd = -1;
  bool existed = false;
  switch (disposition) {
    case CREATE_NEW:
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
      break;
    case OPEN_EXISTING:
      fd = ::open(path.c_str(), flags);
      break;
    case TRUNCATE_EXISTING:
      fd = ::open(path.c_str(), flags | O_TRUNC);
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      const int truncate = disposition == CREATE_ALWAYS ? O_TRUNC : 0;
      // Open first, create only when missing, so that the caller learns
      // whether the file was there (ERROR_ALREADY_EXISTS); a file made in
      // between by another process is opened on the next round.
      for (int round = 0; round < 8 && fd < 0; ++round) {
        // For example, open fails with ENOENT, then creation fails with EEXIST because another
        // process created the file in between; the next round opens it and existed becomes true.
        // Eight rounds bound a file that keeps appearing and vanishing, and then the last errno is
        // reported.
        fd = ::open(path.c_str(), flags | truncate);
        if (fd >= 0) {
          existed = true;
          break;
        }
        if (errno != ENOENT) break;
        fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        if (fd < 0 && errno != EEXIST) break;
      }
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (fd < 0) {
    const int err = errno;
    SetLastError(err == EEXIST ? ERROR_FILE_EXISTS : fileErrorFromErrno(err, path));
    return INVALID_HANDLE_VALUE;
  }
  struct stat st;
  // Linux opens a folder read-only without error, so it is refused here after the fact.
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = registerHandle(std::make_shared<FileObject>(fd));
  // Success always sets the last error, ERROR_ALREADY_EXISTS only when an existing file was
  // opened.
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile) {
  // A null name goes on unchanged, so CreateFileW reports the same error as for the wide form.
  if (!name) return CreateFileW(nullptr, access, share, security, disposition, flags, templateFile);
  const std::u16string wide = toWide(name, CP_ACP);
  return CreateFileW(wide.c_str(), access, share, security, disposition, flags, templateFile);
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED overlapped) {
  // The count is cleared first, so every early failure reports 0 bytes.
  if (read) *read = 0;
  // A null buffer is allowed only with a count of 0.
  if (overlapped || (!buffer && toRead)) return fail(ERROR_INVALID_PARAMETER);
  auto file = fileOf(handle);
  if (!file) return FALSE;
  std::lock_guard g(file->lock());
  auto* out = static_cast<char*>(buffer);
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = ::read(file->fd(), out + done, toRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // On a failure after some bytes have arrived, the count says how many are in the buffer.
      if (read) *read = done;
      return fail(handleError(errno));
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
  }
  if (read) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written) *written = 0;
  if (overlapped || (!buffer && toWrite)) return fail(ERROR_INVALID_PARAMETER);
  auto file = fileOf(handle);
  if (!file) return FALSE;
  std::lock_guard g(file->lock());
  const auto* in = static_cast<const char*>(buffer);
  DWORD done = 0;
  while (done < toWrite) {
    ssize_t n = ::write(file->fd(), in + done, toWrite - done);
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes for a non-empty request is a fault; treating it as progress would loop
    // forever.
    if (n <= 0) {
      if (written) *written = done;
      return fail(n < 0 ? handleError(errno) : ERROR_WRITE_FAULT);
    }
    done += static_cast<DWORD>(n);
  }
  if (written) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  auto file = fileOf(handle);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With distanceHigh the two halves form one 64-bit distance: high -1 (0xFFFFFFFF) and low
  // 0xFFFFFFF0 give -16. Without it, the 32-bit distance is sign-extended.
  LONGLONG move = distanceHigh
                      ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                              static_cast<DWORD>(distance))
                      : distance;
  LONGLONG position = 0;
  if (!seek(*file, move, method, &position)) return INVALID_SET_FILE_POINTER;
  if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
  // INVALID_SET_FILE_POINTER may be a real low half: callers tell by the error.
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(position);
}

BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD method) {
  auto file = fileOf(handle);
  if (!file) return FALSE;
  LONGLONG position = 0;
  if (!seek(*file, distance.QuadPart, method, &position)) return FALSE;
  if (newPosition) newPosition->QuadPart = position;
  return TRUE;
}

// For a size of 0x100000010 the low half 0x10 is returned and 1 goes to sizeHigh. ERROR_SUCCESS
// lets callers tell a real low half 0xFFFFFFFF from a failure.
DWORD GetFileSize(HANDLE handle, LPDWORD sizeHigh) {
  auto file = fileOf(handle);
  LONGLONG size = 0;
  if (!file || !fileSize(*file, &size)) return INVALID_FILE_SIZE;
  if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

BOOL GetFileSizeEx(HANDLE handle, PLARGE_INTEGER size) {
  if (!size) return fail(ERROR_INVALID_PARAMETER);
  auto file = fileOf(handle);
  LONGLONG value = 0;
  if (!file || !fileSize(*file, &value)) return FALSE;
  size->QuadPart = value;
  return TRUE;
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = fileOf(handle);
  if (!file) return FALSE;
  std::lock_guard g(file->lock());
  off_t position = ::lseek(file->fd(), 0, SEEK_CUR);
  // Cuts or extends the file to the current position. ftruncate gives EINVAL or EBADF on a
  // descriptor not open for writing, and both become ERROR_ACCESS_DENIED.
  if (position < 0 || ::ftruncate(file->fd(), position) != 0)
    return fail(errno == EINVAL ? ERROR_ACCESS_DENIED : handleError(errno));
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = fileOf(handle);
  if (!file) return FALSE;
  // No lock: fsync does not touch the file position.
  if (::fsync(file->fd()) != 0) return fail(handleError(errno));
  return TRUE;
}
