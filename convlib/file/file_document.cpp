/*
 * Implements CFileDocument. OpenFile resets the document, reads the whole file through
 * readTextFile, cuts the text at its first U+0000, and records the encoding found and the path.
 * SaveFile writes back to that path in the recorded encoding through one of the three To* writers,
 * which share writeAs. Appends change only the in-memory text, and only OpenFile sets the error
 * code.
 */
#include "convlib/file/file_document.h"

#include <algorithm>

#include "platform/win32/file_read.h"
#include "shared/error_code.h"
#include "shared/host_file.h"
#include "shared/text_file.h"

namespace {

// Maps a read failure to a document code: a missing file or path, a file too large, or anything
// else as cannot open.
LONG fileErrorOf(const kv::win32::ReadError& error) {
  switch (error.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return KV_ERR_FILE_NOT_EXIST;
    case ERROR_FILE_TOO_LARGE:
      return KV_ERR_OUT_OF_MEMORY;
    default:
      return KV_ERR_CANT_OPEN;
  }
}

bool holdsZero(std::u16string_view text) { return text.find(u'\0') != std::u16string_view::npos; }

// Writes the text with a text-file object of the encoding; its code.
LONG writeAs(CTextFile& file, std::u16string_view path, const std::u16string& text) {
  // An empty name (or one with U+0000) fails as a file that cannot be made.
  if (path.empty() || holdsZero(path)) return file.Create(u"");
  return file.SaveText(std::u16string(path), text);
}

}  // namespace

LONG CFileDocument::OpenFile(std::u16string_view path) {
  text_.clear();
  // Text and encoding are reset before any check, so a failed open leaves an empty ANSI document,
  // while fileName_ keeps the last successful path.
  encoding_ = Encoding::Ansi;
  if (path.empty() || holdsZero(path)) {
    error_ = KV_ERR_FILE_NOT_EXIST;
    return error_;
  }
  kv::win32::TextEncoding found = kv::win32::TextEncoding::CodePage;
  const kv::win32::ReadError error =
      kv::win32::readTextFile(kv::shared::toHostPath(path), CP_ACP, text_, kMaxChars, &found);
  if (error) {
    // Cleared again so that no partial text survives a failed read.
    text_.clear();
    error_ = fileErrorOf(error);
    return error_;
  }
  // The text ends at its first U+0000, as a C string would.
  if (size_t zero = text_.find(u'\0'); zero != std::u16string::npos) text_.resize(zero);
  // Both UTF-16 byte orders map to Utf16, so SaveFile writes either one back through ToUnicode.
  switch (found) {
    case kv::win32::TextEncoding::Utf16Le:
    case kv::win32::TextEncoding::Utf16Be:
      encoding_ = Encoding::Utf16;
      break;
    case kv::win32::TextEncoding::Utf8:
      encoding_ = Encoding::Utf8;
      break;
    case kv::win32::TextEncoding::CodePage:
      encoding_ = Encoding::Ansi;
      break;
  }
  // Only a successful open records the name and clears error_.
  fileName_.assign(path);
  error_ = 0;
  return 0;
}

// Before any successful open fileName_ is empty, and writeAs then fails through Create(u"").
LONG CFileDocument::SaveFile() const {
  switch (encoding_) {
    case Encoding::Utf16:
      return ToUnicode(fileName_);
    case Encoding::Utf8:
      return ToUTF8(fileName_);
    case Encoding::Ansi:
      break;
  }
  return ToAscii(fileName_);
}

std::u16string CFileDocument::ReadLen(LONG length) const {
  // A zero or negative length gives empty text, and substr clips a length past the end.
  if (length <= 0) return {};
  return text_.substr(0, static_cast<size_t>(length));
}

bool CFileDocument::AppendBuf(std::u16string_view text) {
  // find gives npos when there is no U+0000, and min with size then keeps the whole text.
  text_ += text.substr(0, std::min(text.size(), text.find(u'\0')));
  return error_ == 0;
}

bool CFileDocument::AppendBufLn(std::u16string_view text) {
  const bool ok = AppendBuf(text);
  // The CR LF is appended even when AppendBuf reports false.
  text_ += u"\r\n";
  return ok;
}

LONG CFileDocument::ToUTF8(std::u16string_view path) const {
  CUtf8TextFile file;
  return writeAs(file, path, text_);
}

LONG CFileDocument::ToAscii(std::u16string_view path) const {
  CTextFile file;
  return writeAs(file, path, text_);
}

LONG CFileDocument::ToUnicode(std::u16string_view path) const {
  CUnicodeTextFile file;
  return writeAs(file, path, text_);
}
