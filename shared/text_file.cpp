#include "shared/text_file.h"

#include <cstring>
#include <new>

#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/message_box.h"

namespace {

using kv::win32::TextEncoding;

constexpr BYTE kUtf16Mark[] = {0xFF, 0xFE};
constexpr BYTE kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr UINT kWriteCodePage = 950;
// The longest text the suite handles, and the most bytes a file of it can
// take: UTF-8 needs up to three bytes for one UTF-16 unit (the other forms
// two at most), plus the mark. Larger files are refused unread.
constexpr size_t kMaxTextChars = kv::win32::kMaxTextChars;
constexpr size_t kMaxTextBytes = 3 * kMaxTextChars + 3;

size_t wideLength(const WCHAR* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

std::string_view asChars(const BYTE* bytes, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(bytes), size);
}

// The bytes of UTF-16 text up to (not including) its first zero unit.
std::string_view upToZeroUnit(std::string_view bytes) {
  size_t i = 0;
  while (i + 1 < bytes.size() && (bytes[i] != 0 || bytes[i + 1] != 0)) i += 2;
  return bytes.substr(0, i + 1 < bytes.size() ? i : bytes.size());
}

// The bytes of 8-bit text up to its first zero byte.
std::string_view upToZeroByte(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

// UTF-16 without a mark, up to its first zero unit. The shared decoder
// tells UTF-16 by its mark, so the mark of the order found is put first.
std::u16string decodeUnmarkedUtf16(std::string_view bytes, bool bigEndian) {
  std::string marked(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
  marked += upToZeroUnit(bytes);
  return kv::win32::decodeByMark(marked, CP_ACP);
}

// An 8-bit file holds no zero bytes before its end; one that does, in the
// pattern of UTF-16 (one zero byte in some code units, always on the same
// side), is UTF-16 written without a mark. Reading it as 8-bit text would stop
// at its first zero byte and give a single character.
bool looksLikeUnmarkedUtf16(std::string_view bytes, bool& bigEndian) {
  if (bytes.size() < 2 || bytes.size() % 2 != 0) return false;
  size_t zeroHigh = 0, zeroLow = 0;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const char lo = bytes[i], hi = bytes[i + 1];
    if (lo == 0 && hi == 0) break;  // a zero unit ends the text
    if (hi == 0) ++zeroHigh;
    if (lo == 0) ++zeroLow;
  }
  if (zeroHigh > 0 && zeroLow == 0) {
    bigEndian = false;
    return true;
  }
  if (zeroLow > 0 && zeroHigh == 0) {
    bigEndian = true;
    return true;
  }
  return false;
}

std::string displayPath(LPCWSTR path) { return kv::win32::toUtf8(path ? path : u""); }

}  // namespace

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() { Close(); }

size_t CTextFile::Clip(size_t length, LONG n) {
  if (n < 0) return length;
  return static_cast<size_t>(n) < length ? static_cast<size_t>(n) : length;
}

// Reads the whole file for Open and ReadWholeFile. Only a regular file of at
// most kMaxTextBytes is read; the code and a message say why not.
bool CTextFile::ReadFileBytes(LPCWSTR path, std::string& bytes) {
  const kv::win32::ReadError error =
      kv::win32::readWholeFile(kv::shared::toHostPath(path ? path : u""), bytes, kMaxTextBytes);
  if (!error) return true;
  switch (error.code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      error_.Fail(KV_ERR_FILE_NOT_EXIST);
      break;
    case ERROR_FILE_TOO_LARGE:
      // More than any text of the suite: refused before it is read.
      kv::diagnostic("shared", displayPath(path) + ": " + error.reason + ", too large for a text");
      error_.Fail(KV_ERR_OUT_OF_MEMORY);
      break;
    case ERROR_READ_FAULT:
      kv::diagnostic("shared", displayPath(path) + ": " + error.reason);
      error_.Fail(KV_ERR_CANT_OPEN);
      break;
    default:
      // Not readable, or not a file at all (a folder, a device, a pipe).
      kv::diagnostic("shared", displayPath(path) + ": " + error.reason);
      error_.Fail(KV_ERR_FILE_NOT_EXIST);
      break;
  }
  return false;
}

LONG CTextFile::Open(LPCWSTR path) {
  ownedReader_.reset();
  error_.SetCode(0);
  std::string bytes;
  if (!ReadFileBytes(path, bytes)) {
    if (error_.GetCode() == KV_ERR_CANT_OPEN) {
      // The file is there but its bytes cannot be read: the standard
      // file-error box, and no reader claims success.
      std::u16string text = u"A read error occurred on ";
      text += path ? path : u"";
      text += u".";
      MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    }
    return error_.GetCode();
  }
  // Only the mark matters here: the first bytes tell the reader.
  TextEncoding found = TextEncoding::CodePage;
  kv::win32::decodeByMark(std::string_view(bytes).substr(0, 4), CP_ACP, &found);
  CTextFile* reader = nullptr;
  if (found == TextEncoding::Utf16Le) {
    reader = new (std::nothrow) CUnicodeTextFile;
  } else if (found == TextEncoding::Utf8) {
    reader = new (std::nothrow) CUtf8TextFile;
  } else {
    return 0;  // the 8-bit form (FE FF included): the object reads itself
  }
  if (!reader) {
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    return error_.GetCode();
  }
  ownedReader_.reset(reader);
  return 0;
}

std::vector<BYTE> CTextFile::ReadWholeFile(LPCWSTR path, LONG count) {
  length_ = 0;
  std::string read;
  if (!ReadFileBytes(path, read)) return {};
  if (count >= 0 && static_cast<size_t>(count) < read.size()) read.resize(static_cast<size_t>(count));
  std::vector<BYTE> bytes;
  try {
    bytes.reserve(read.size() + 2);
    bytes.assign(read.begin(), read.end());
    bytes.push_back(0);
    bytes.push_back(0);
  } catch (const std::bad_alloc&) {
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    return {};
  }
  length_ = static_cast<DWORD>(read.size());
  return bytes;
}

LONG CTextFile::TakeText(std::u16string text, LPCWSTR path) {
  if (text.size() > kMaxTextChars) {
    kv::diagnostic("shared", displayPath(path) + ": holds more than " + std::to_string(kMaxTextChars) + " characters");
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    return error_.GetCode();
  }
  text_ = std::move(text);
  error_.SetCode(0);
  return 0;
}

LONG CTextFile::ReadAll(LPCWSTR path) {
  text_.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return error_.GetCode();
  const std::string_view content = asChars(bytes.data(), length_);
  bool bigEndian = false;
  if (looksLikeUnmarkedUtf16(content, bigEndian)) return TakeText(decodeUnmarkedUtf16(content, bigEndian), path);
  return TakeText(kv::win32::toWide(upToZeroByte(content), CP_ACP), path);
}

LONG CUnicodeTextFile::ReadAll(LPCWSTR path) {
  text_.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return error_.GetCode();
  const std::string_view content = asChars(bytes.data(), length_);
  // The mark is what Open found; a file without one is UTF-16LE all the same.
  if (!content.starts_with("\xFF\xFE")) return TakeText(decodeUnmarkedUtf16(content, false), path);
  return TakeText(kv::win32::decodeByMark(content.substr(0, 2 + upToZeroUnit(content.substr(2)).size()), CP_ACP), path);
}

LONG CUtf8TextFile::ReadAll(LPCWSTR path) {
  text_.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return error_.GetCode();
  // With or without its mark, the text is UTF-8 up to the first zero byte.
  return TakeText(kv::win32::decodeByMark(upToZeroByte(asChars(bytes.data(), length_)), CP_UTF8), path);
}

LONG CTextFile::CreateWithMark(LPCWSTR path, const BYTE* mark, size_t markSize, LONG failCode) {
  Close();
  error_.SetCode(0);
  auto file = std::make_unique<kv::AtomicFile>();
  auto target = kv::shared::toHostPath(path ? path : u"");
  if (!path || !*path || !file->open(target) || (markSize && !file->write(mark, markSize))) {
    error_.Fail(failCode);
    return failCode;
  }
  file_ = std::move(file);
  return 0;
}

LONG CTextFile::Create(LPCWSTR path) { return CreateWithMark(path, nullptr, 0, KV_ERR_CANT_CREATE); }

LONG CUnicodeTextFile::Create(LPCWSTR path) {
  return CreateWithMark(path, kUtf16Mark, sizeof kUtf16Mark, KV_ERR_CANT_WRITE);
}

LONG CUtf8TextFile::Create(LPCWSTR path) {
  return CreateWithMark(path, kUtf8Mark, sizeof kUtf8Mark, KV_ERR_CANT_WRITE);
}

LONG CTextFile::Close() {
  if (!file_) return 0;
  bool ok = file_->commit();
  file_.reset();
  if (!ok) {
    error_.Fail(KV_ERR_CANT_WRITE);
    return KV_ERR_CANT_WRITE;
  }
  return 0;
}

LONG CTextFile::WriteRaw(const void* data, size_t size) {
  if (!file_ || !file_->write(data, size)) {
    error_.Fail(KV_ERR_CANT_WRITE);
    return KV_ERR_CANT_WRITE;
  }
  return 0;
}

LONG CTextFile::Write(const std::u16string& text, LONG n) { return Write(text.c_str(), Clip(text.size(), n)); }

LONG CTextFile::Write(const WCHAR* text, LONG n) {
  size_t count = Clip(wideLength(text), n);
  std::string bytes = kv::win32::toMultiByte(std::u16string_view(text ? text : u"", count), kWriteCodePage);
  return WriteRaw(bytes.data(), bytes.size());
}

LONG CTextFile::Write(const char* text, LONG n) {
  size_t count = Clip(text ? std::strlen(text) : 0, n);
  return WriteRaw(text ? text : "", count);
}

LONG CTextFile::WriteInt16(SHORT value, LONG n) {
  BYTE bytes[2];
  kv::storeLe16(bytes, static_cast<WORD>(value));
  return WriteRaw(bytes, Clip(2, n));
}

LONG CTextFile::WriteInt32(LONG value, LONG n) {
  BYTE bytes[4];
  kv::storeLe32(bytes, static_cast<DWORD>(value));
  return WriteRaw(bytes, Clip(4, n));
}

LONG CTextFile::WriteByte(BYTE value, LONG n) { return WriteRaw(&value, Clip(1, n)); }

LONG CTextFile::WriteBytes(const char* bytes, LONG n) {
  if (!bytes) return WriteRaw("", 0);
  size_t count = n < 0 ? std::strlen(bytes) : static_cast<size_t>(n);
  return WriteRaw(bytes, count);
}

LONG CTextFile::WriteFile(LPCWSTR path, const BYTE* bytes, LONG count) {
  LONG code = Create(path);
  if (code != 0) return code;
  if (bytes && count > 0) WriteRaw(bytes, static_cast<size_t>(count));
  return Close() != 0 ? KV_ERR_CANT_WRITE : error_.GetCode();
}

// CR LF always goes out whole, in the file's own encoding.
LONG CTextFile::WriteLine(const std::u16string& text, LONG n) {
  LONG code = Write(text.c_str(), Clip(text.size(), n));
  LONG end = Write(u"\r\n", -1);
  return code != 0 ? code : end;
}

LONG CTextFile::WriteLine(const WCHAR* text, LONG n) {
  LONG code = Write(text, n);
  LONG end = Write(u"\r\n", -1);
  return code != 0 ? code : end;
}

LONG CTextFile::WriteLine(const char* text, LONG n) {
  LONG code = Write(text, n);
  LONG end = Write(u"\r\n", -1);
  return code != 0 ? code : end;
}

LONG CTextFile::SaveText(const std::u16string& path, const std::u16string& text) {
  LONG code = Create(path.c_str());
  if (code != 0) return code;
  Write(text.c_str(), static_cast<LONG>(text.size()));
  Close();
  return error_.GetCode();
}

LONG CTextFile::SaveText(LPCWSTR path, const WCHAR* text) {
  LONG code = Create(path);
  if (code != 0) return code;
  Write(text, -1);
  Close();
  return error_.GetCode();
}

LONG CTextFile::SaveText(LPCWSTR path, const char* text) {
  LONG code = Create(path);
  if (code != 0) return code;
  Write(text, -1);
  Close();
  return error_.GetCode();
}

LONG CTextFile::SaveTo(const std::u16string& path) { return SaveText(path, text_); }

LONG CTextFile::SaveTo(LPCWSTR path) { return SaveText(std::u16string(path ? path : u""), text_); }

LONG CUnicodeTextFile::Write(const WCHAR* text, LONG n) {
  size_t count = Clip(wideLength(text), n);
  std::vector<BYTE> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) kv::storeLe16(&bytes[2 * i], text[i]);
  return WriteRaw(bytes.data(), bytes.size());
}

LONG CUnicodeTextFile::Write(const char* text, LONG n) {
  size_t count = Clip(text ? std::strlen(text) : 0, n);
  std::u16string wide = kv::win32::toWide(std::string_view(text ? text : "", count), kWriteCodePage);
  return Write(wide.c_str(), static_cast<LONG>(wide.size()));
}

LONG CUtf8TextFile::Write(const WCHAR* text, LONG n) {
  size_t count = Clip(wideLength(text), n);
  std::string bytes = kv::win32::toUtf8(std::u16string_view(text ? text : u"", count));
  return WriteRaw(bytes.data(), bytes.size());
}

// 8-bit text given to a UTF-8 file is taken as code page 950, like the
// UTF-16 form does.
LONG CUtf8TextFile::Write(const char* text, LONG n) {
  size_t count = Clip(text ? std::strlen(text) : 0, n);
  std::u16string wide = kv::win32::toWide(std::string_view(text ? text : "", count), kWriteCodePage);
  return Write(wide.c_str(), static_cast<LONG>(wide.size()));
}
