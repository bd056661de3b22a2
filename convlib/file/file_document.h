// CFileDocument: the engine behind one KVFile handle: a text read from a file
// of any of the suite's encodings (told by its byte-order mark: UTF-16LE,
// UTF-16BE, UTF-8, else the ANSI code page, Big5), extended by the client and
// written out again as UTF-8, ANSI (code page 950) or UTF-16LE files.
//
// OpenFile reads the whole file at once: a file that cannot be read (missing,
// a folder, unreadable, too large) is a failure with an empty text, never an
// empty success. The name of the last file opened is kept, so that SaveFile
// writes the text back there in the encoding it was read in (UTF-16BE files
// are written back as UTF-16LE, the suite's UTF-16 form). Every write goes to
// a temporary file that replaces the target only when complete.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

class CFileDocument {
 public:
  enum class Encoding { Ansi, Utf16, Utf8 };

  // The longest text a document takes, in UTF-16 units.
  static constexpr size_t kMaxChars = size_t{1} << 24;

  // Replaces the text with the file's; 0 or the file error code (-1005 the
  // file does not exist, -1016 it cannot be read, -1001 it is too large).
  LONG OpenFile(std::u16string_view path);
  // Writes the text to the file last opened in its encoding; 0 or the code.
  LONG SaveFile() const;

  std::u16string ReadLen(LONG length) const;
  const std::u16string& ReadBuf() const { return text_; }
  // Appends the text (up to its first U+0000); true when the document's
  // error code is 0 (appending does not change it: the outcome of the last
  // open counts).
  bool AppendBuf(std::u16string_view text);
  bool AppendBufLn(std::u16string_view text);

  // Writes the text to a new file in one encoding; 0 or the code (-1017 for
  // UTF-8 and UTF-16, -1015 for ANSI when the file cannot be made). The
  // document is unchanged.
  LONG ToUTF8(std::u16string_view path) const;
  LONG ToAscii(std::u16string_view path) const;
  LONG ToUnicode(std::u16string_view path) const;

  LONG GetErrorCode() const { return error_; }
  Encoding GetEncoding() const { return encoding_; }
  const std::u16string& GetFileName() const { return fileName_; }

 private:
  std::u16string text_;
  LONG error_ = 0;
  Encoding encoding_ = Encoding::Ansi;
  std::u16string fileName_;
};
