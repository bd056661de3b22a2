/*
 * Carries out path splitting, file and folder operations, and whole-file text reading and writing
 * for the main program. The static path helpers work only on the text, treating both slash kinds
 * as separators and keeping a drive root such as "C:\" whole. Calls that touch the disk report
 * through fail, which stores the ErrorDescription text of a system code, or through ok, which
 * clears it. LastError therefore describes the outcome of the last such call. WriteAll turns the
 * text into bytes with encode and hands them to an atomic write.
 */
#include "mainprog/kit/file_system.h"

#include <filesystem>

#include "platform/base/atomic_file.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace {

namespace fs = std::filesystem;

bool isSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

size_t lastSeparator(std::u16string_view path) {
  // Searches from the end; testing before the decrement lets an empty path return npos.
  for (size_t i = path.size(); i-- > 0;)
    if (isSeparator(path[i])) return i;
  return std::u16string_view::npos;
}

std::u16string_view trimTrailingSeparators(std::u16string_view path) {
  while (path.size() > 1 && isSeparator(path.back()) && !(path.size() == 3 && path[1] == u':')) path.remove_suffix(1);
  return path;
}

std::u16string z(std::u16string_view text) { return std::u16string(text); }

std::string encode(std::u16string_view text, TextFormat format) {
  if (format == TextFormat::Auto) {
    bool lossy = false;
    std::string ansi = kv::win32::toMultiByte(text, CP_ACP, &lossy);
    // Auto keeps the code-page bytes when nothing is lost; otherwise it continues as Unicode.
    if (!lossy) return ansi;
    format = TextFormat::Unicode;
  }
  switch (format) {
    case TextFormat::Ansi:
      return kv::win32::toMultiByte(text);
    case TextFormat::Utf8:
      return "\xEF\xBB\xBF" + kv::win32::toUtf8(text);
    default: {
      std::string bytes = "\xFF\xFE";
      bytes.reserve(2 + text.size() * 2);
      // Little-endian: each unit's low byte first, so U+4E2D gives 2D then 4E.
      for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
      }
      return bytes;
    }
  }
}

}  // namespace

std::u16string ErrorDescription(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return u"File not found";
    case ERROR_PATH_NOT_FOUND:
      return u"Path not found";
    case ERROR_ACCESS_DENIED:
      return u"Permission denied";
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return u"File already exists";
    case ERROR_HANDLE_EOF:
      return u"Input past end of file";
    case ERROR_DISK_FULL:
      return u"Disk full";
    case ERROR_FILE_TOO_LARGE:
      return u"File too large";
    case ERROR_DIR_NOT_EMPTY:
      return u"Path/File access error";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
      return u"Bad file name or number";
    // Every code not listed above reads as "Device I/O error".
    default:
      return u"Device I/O error";
  }
}

std::u16string FileSystemObject::GetFileName(std::u16string_view path) {
  path = trimTrailingSeparators(path);
  const size_t at = lastSeparator(path);
  return z(at == std::u16string_view::npos ? path : path.substr(at + 1));
}

std::u16string FileSystemObject::GetBaseName(std::u16string_view path) {
  const std::u16string name = GetFileName(path);
  // The last dot decides: "a.tar.gz" gives base "a.tar" and extension "gz"; ".profile" gives an
  // empty base.
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? name : name.substr(0, dot);
}

std::u16string FileSystemObject::GetExtensionName(std::u16string_view path) {
  const std::u16string name = GetFileName(path);
  const size_t dot = name.rfind(u'.');
  return dot == std::u16string::npos ? std::u16string() : name.substr(dot + 1);
}

std::u16string FileSystemObject::GetParentFolderName(std::u16string_view path) {
  path = trimTrailingSeparators(path);
  const size_t at = lastSeparator(path);
  if (at == std::u16string_view::npos) return {};
  // Keeps the drive root with its separator: "C:\a" gives "C:\", and "C:\" gives itself.
  if (at == 2 && path[1] == u':') return z(path.substr(0, 3));  // "C:\"
  return z(path.substr(0, at));
}

std::u16string FileSystemObject::BuildPath(std::u16string_view folder, std::u16string_view name) {
  if (folder.empty()) return z(name);
  std::u16string path = z(folder);
  // Adds a backslash only when neither side supplies one: "C:\a" and "b" give "C:\a\b"; when both
  // have one, both are kept.
  if (!isSeparator(path.back()) && !(name.size() && isSeparator(name.front()))) path += u'\\';
  return path.append(name);
}

bool FileSystemObject::fail(DWORD code) {
  lastError_ = ErrorDescription(code);
  return false;
}

bool FileSystemObject::ok() {
  lastError_.clear();
  return true;
}

// Leaves LastError as it was, as does FolderExists.
bool FileSystemObject::FileExists(std::u16string_view path) {
  const DWORD a = GetFileAttributesW(z(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystemObject::FolderExists(std::u16string_view path) {
  const DWORD a = GetFileAttributesW(z(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool FileSystemObject::CopyFile(std::u16string_view source, std::u16string_view target, bool overwrite) {
  if (!FileExists(source)) return fail(ERROR_FILE_NOT_FOUND);
  // CopyFileW's third argument means fail-if-exists, hence the inversion.
  if (!CopyFileW(z(source).c_str(), z(target).c_str(), overwrite ? FALSE : TRUE)) return fail(GetLastError());
  return ok();
}

bool FileSystemObject::MoveFile(std::u16string_view source, std::u16string_view target) {
  if (!MoveFileW(z(source).c_str(), z(target).c_str())) return fail(GetLastError());
  return ok();
}

bool FileSystemObject::DeleteFile(std::u16string_view path, bool force) {
  const std::u16string p = z(path);
  const DWORD a = GetFileAttributesW(p.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return fail(ERROR_FILE_NOT_FOUND);
  if (a & FILE_ATTRIBUTE_READONLY) {
    // Adds owner write permission before deleting; a failure to change it is not reported itself
    // but shows as DeleteFileW's error.
    if (!force) return fail(ERROR_ACCESS_DENIED);
    std::error_code ec;
    const fs::path host = kv::win32::hostPath(p);
    fs::permissions(host, fs::perms::owner_write, fs::perm_options::add, ec);
  }
  if (!DeleteFileW(p.c_str())) return fail(GetLastError());
  return ok();
}

bool FileSystemObject::CreateFolder(std::u16string_view path) {
  // An existing file of that name also fails, with "File already exists".
  if (FolderExists(path) || FileExists(path)) return fail(ERROR_ALREADY_EXISTS);
  if (!CreateDirectoryW(z(path).c_str(), nullptr)) return fail(GetLastError());
  return ok();
}

bool FileSystemObject::DeleteFolder(std::u16string_view path, bool force) {
  if (!FolderExists(path)) return fail(ERROR_PATH_NOT_FOUND);
  std::error_code ec;
  const fs::path host = kv::win32::hostPath(z(path));
  if (force) {
    fs::remove_all(host, ec);
  } else {
    // Without force, a folder that still holds entries fails, its errno mapped by
    // fileErrorFromErrno.
    fs::remove(host, ec);
  }
  if (ec) return fail(kv::win32::fileErrorFromErrno(ec.value(), host));
  return ok();
}

bool FileSystemObject::ReadAll(std::u16string_view path, TextFormat format, std::u16string& text) {
  text.clear();
  std::string bytes;
  const fs::path host = kv::win32::hostPath(z(path));
  if (const auto error = kv::win32::readWholeFile(host, bytes, kv::win32::kMaxTextChars * 2 + 4); error)
    return fail(error.code);
  if (bytes.empty()) return fail(ERROR_HANDLE_EOF);
  const bool marked =
      bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xEF\xBB\xBF");
  // A mark always wins: for an unmarked file, Unicode prefixes FF FE so decodeByMark reads the
  // bytes as UTF-16LE, Utf8 decodes them directly, and Ansi or Auto fall to the code page.
  if (format == TextFormat::Unicode && !marked) {
    std::string le = "\xFF\xFE" + bytes;  // UTF-16LE without its mark
    text = kv::win32::decodeByMark(le, CP_ACP);
  } else if (format == TextFormat::Utf8 && !marked) {
    text = kv::win32::fromUtf8(bytes);
  } else {
    text = kv::win32::decodeByMark(bytes, CP_ACP);
  }
  return ok();
}

bool FileSystemObject::WriteAll(std::u16string_view path, std::u16string_view text, TextFormat format) {
  const std::u16string p = z(path);
  const DWORD a = GetFileAttributesW(p.c_str());
  // An existing folder or read-only file fails as "Permission denied" before anything is written.
  if (a != INVALID_FILE_ATTRIBUTES && (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
    return fail(ERROR_ACCESS_DENIED);
  const fs::path host = kv::win32::hostPath(p);
  std::error_code ec;
  // The target's folder must already exist; none is created here.
  if (!fs::is_directory(host.parent_path(), ec)) return fail(ERROR_PATH_NOT_FOUND);
  int error = 0;
  // The errno from the atomic write is turned into a system code for the description.
  if (!kv::writeFileAtomically(host, encode(text, format), kv::FileAccess::Default, &error))
    return fail(kv::win32::fileErrorFromErrno(error, host));
  return ok();
}
