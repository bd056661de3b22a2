// FileSystemObject: the file services the main program uses in place of the
// script runtime's file-system object: path parts, file and folder tests,
// copy, move, delete (forced for read-only files), folders, and whole text
// files read and written in a chosen format. Paths are Windows paths (or
// host paths, see platform/win32/paths.h). Calls report failure by their
// result and keep a description (the runtime's texts, "File not found",
// "Permission denied"...) in LastError(); they never raise.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

// The format of a text file.
enum class TextFormat {
  Ansi,     // the system code page (Big5), no byte-order mark
  Unicode,  // UTF-16LE after FF FE
  Utf8,     // UTF-8 after EF BB BF
  Auto,     // writing: ANSI when the code page holds every character, else Unicode; reading: by the mark
};

class FileSystemObject {
 public:
  // Path parts; "\" and "/" both separate folders.
  static std::u16string GetFileName(std::u16string_view path);          // "C:\a\b.txt" -> "b.txt"
  static std::u16string GetBaseName(std::u16string_view path);          // -> "b"
  static std::u16string GetExtensionName(std::u16string_view path);     // -> "txt"
  static std::u16string GetParentFolderName(std::u16string_view path);  // -> "C:\a"
  static std::u16string BuildPath(std::u16string_view folder, std::u16string_view name);

  bool FileExists(std::u16string_view path);
  bool FolderExists(std::u16string_view path);
  // Copies over an existing target only with `overwrite`.
  bool CopyFile(std::u16string_view source, std::u16string_view target, bool overwrite = true);
  // Fails when the target exists.
  bool MoveFile(std::u16string_view source, std::u16string_view target);
  // A read-only file is deleted only with `force`.
  bool DeleteFile(std::u16string_view path, bool force = false);
  // One level: the parent must exist.
  bool CreateFolder(std::u16string_view path);
  bool DeleteFolder(std::u16string_view path, bool force = false);

  // The whole file as text: `Ansi` and `Unicode` as the format says (a
  // byte-order mark, when present, decides), `Auto` by the mark with Big5
  // for unmarked bytes. An empty file is an error ("Input past end of
  // file"), as the runtime's ReadAll gives.
  bool ReadAll(std::u16string_view path, TextFormat format, std::u16string& text);
  // Replaces the file (through a temporary file) with the text in `format`.
  bool WriteAll(std::u16string_view path, std::u16string_view text, TextFormat format);

  const std::u16string& LastError() const { return lastError_; }

 private:
  bool fail(DWORD code);
  bool ok();
  std::u16string lastError_;
};

// The runtime's description of a system error code.
std::u16string ErrorDescription(DWORD code);
