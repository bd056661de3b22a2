#include "convlib/file/file_document.h"

#include <algorithm>

#include "platform/win32/file_read.h"
#include "shared/error_code.h"
#include "shared/host_file.h"
#include "shared/text_file.h"

namespace {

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
  m_text.clear();
  m_encoding = Encoding::Ansi;
  if (path.empty() || holdsZero(path)) {
    m_error = KV_ERR_FILE_NOT_EXIST;
    return m_error;
  }
  kv::win32::TextEncoding found = kv::win32::TextEncoding::CodePage;
  const kv::win32::ReadError error =
      kv::win32::readTextFile(kv::shared::toHostPath(path), CP_ACP, m_text, kMaxChars, &found);
  if (error) {
    m_text.clear();
    m_error = fileErrorOf(error);
    return m_error;
  }
  // The text ends at its first U+0000, as a C string would.
  if (size_t zero = m_text.find(u'\0'); zero != std::u16string::npos) m_text.resize(zero);
  switch (found) {
    case kv::win32::TextEncoding::Utf16Le:
    case kv::win32::TextEncoding::Utf16Be:
      m_encoding = Encoding::Utf16;
      break;
    case kv::win32::TextEncoding::Utf8:
      m_encoding = Encoding::Utf8;
      break;
    case kv::win32::TextEncoding::CodePage:
      m_encoding = Encoding::Ansi;
      break;
  }
  m_fileName.assign(path);
  m_error = 0;
  return 0;
}

LONG CFileDocument::SaveFile() const {
  switch (m_encoding) {
    case Encoding::Utf16:
      return ToUnicode(m_fileName);
    case Encoding::Utf8:
      return ToUTF8(m_fileName);
    case Encoding::Ansi:
      break;
  }
  return ToAscii(m_fileName);
}

std::u16string CFileDocument::ReadLen(LONG length) const {
  if (length <= 0) return {};
  return m_text.substr(0, static_cast<size_t>(length));
}

bool CFileDocument::AppendBuf(std::u16string_view text) {
  m_text += text.substr(0, std::min(text.size(), text.find(u'\0')));
  return m_error == 0;
}

bool CFileDocument::AppendBufLn(std::u16string_view text) {
  const bool ok = AppendBuf(text);
  m_text += u"\r\n";
  return ok;
}

LONG CFileDocument::ToUTF8(std::u16string_view path) const {
  CUtf8TextFile file;
  return writeAs(file, path, m_text);
}

LONG CFileDocument::ToAscii(std::u16string_view path) const {
  CTextFile file;
  return writeAs(file, path, m_text);
}

LONG CFileDocument::ToUnicode(std::u16string_view path) const {
  CUnicodeTextFile file;
  return writeAs(file, path, m_text);
}
