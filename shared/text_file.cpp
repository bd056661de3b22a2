#include "shared/text_file.h"

#include <cstring>
#include <new>

#include "platform/win32/codepage.h"
#include "platform/win32/message_box.h"

using kv::shared::ReadStatus;

namespace {

constexpr BYTE kUtf16Mark[] = {0xFF, 0xFE};
constexpr BYTE kUtf8Mark[] = {0xEF, 0xBB, 0xBF};
constexpr UINT kWriteCodePage = 950;

size_t wideLength(const WCHAR* text) { return text ? std::char_traits<char16_t>::length(text) : 0; }

// Text up to (not including) the first zero unit of UTF-16LE bytes.
std::u16string decodeUtf16(const BYTE* bytes, size_t size, bool bigEndian) {
  std::u16string text;
  text.reserve(size / 2);
  for (size_t i = 0; i + 1 < size; i += 2) {
    char16_t unit = bigEndian ? static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1])
                              : static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return text;
}

// An 8-bit file holds no zero bytes before its end; one that does, in the
// pattern of UTF-16 (one zero byte in some code units, always on the same
// side), is UTF-16 written without a mark. Reading it as 8-bit text would stop
// at its first zero byte and give a single character.
bool looksLikeUnmarkedUtf16(const BYTE* bytes, size_t size, bool& bigEndian) {
  if (size < 2 || size % 2 != 0) return false;
  size_t zeroHigh = 0, zeroLow = 0;
  for (size_t i = 0; i + 1 < size; i += 2) {
    BYTE lo = bytes[i], hi = bytes[i + 1];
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

std::u16string decodeCodePage(const BYTE* bytes, size_t size, UINT codePage) {
  size_t n = 0;
  while (n < size && bytes[n] != 0) ++n;  // the text ends at the first zero byte
  if (n == 0) return {};
  if (codePage == CP_UTF8) return kv::win32::fromUtf8(std::string_view(reinterpret_cast<const char*>(bytes), n));
  return kv::win32::toWide(std::string_view(reinterpret_cast<const char*>(bytes), n), codePage);
}

}  // namespace

CTextFile::CTextFile() = default;

CTextFile::~CTextFile() { Close(); }

size_t CTextFile::Clip(size_t length, LONG n) {
  if (n < 0) return length;
  return static_cast<size_t>(n) < length ? static_cast<size_t>(n) : length;
}

LONG CTextFile::Open(LPCWSTR path) {
  m_ownedReader.reset();
  m_error.m_code = 0;
  std::vector<BYTE> head;
  auto status = kv::shared::readHostFile(kv::shared::toHostPath(path ? path : u""), head, 4);
  if (status == ReadStatus::CannotOpen) {
    m_error.Fail(KV_ERR_FILE_NOT_EXIST);
    return m_error.m_code;
  }
  if (status != ReadStatus::Ok) {
    // The file is there but its first bytes cannot be read: the standard
    // file-error box, and no reader claims success.
    std::u16string text = u"A read error occurred on ";
    text += path ? path : u"";
    text += u".";
    MessageBoxW(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONEXCLAMATION);
    m_error.Fail(KV_ERR_CANT_OPEN);
    return m_error.m_code;
  }
  head.resize(4, 0);  // missing bytes count as 0
  CTextFile* reader = nullptr;
  if (head[0] == 0xFF && head[1] == 0xFE) {
    reader = new (std::nothrow) CUnicodeTextFile;
  } else if (head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) {
    reader = new (std::nothrow) CUtf8TextFile;
  } else {
    return 0;  // the 8-bit form: the object reads itself
  }
  if (!reader) {
    m_error.Fail(KV_ERR_OUT_OF_MEMORY);
    return m_error.m_code;
  }
  m_ownedReader.reset(reader);
  return 0;
}

std::vector<BYTE> CTextFile::ReadWholeFile(LPCWSTR path, LONG count) {
  std::vector<BYTE> bytes;
  m_length = 0;
  size_t limit = count < 0 ? SIZE_MAX : static_cast<size_t>(count);
  auto status = kv::shared::readHostFile(kv::shared::toHostPath(path ? path : u""), bytes, limit);
  switch (status) {
    case ReadStatus::Ok:
      break;
    case ReadStatus::CannotOpen:
      m_error.Fail(KV_ERR_FILE_NOT_EXIST);
      return {};
    case ReadStatus::ReadError:
      m_error.Fail(KV_ERR_CANT_OPEN);
      return {};
    case ReadStatus::TooLarge:
      m_error.Fail(KV_ERR_OUT_OF_MEMORY);
      return {};
  }
  m_length = static_cast<DWORD>(bytes.size());
  try {
    bytes.push_back(0);
    bytes.push_back(0);
  } catch (const std::bad_alloc&) {
    m_error.Fail(KV_ERR_OUT_OF_MEMORY);
    return {};
  }
  return bytes;
}

LONG CTextFile::ReadAll(LPCWSTR path) {
  m_text.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return m_error.m_code;
  bool bigEndian = false;
  if (looksLikeUnmarkedUtf16(bytes.data(), m_length, bigEndian)) {
    m_text = decodeUtf16(bytes.data(), m_length, bigEndian);
  } else {
    m_text = decodeCodePage(bytes.data(), m_length, CP_ACP);
  }
  m_error.m_code = 0;
  return 0;
}

LONG CUnicodeTextFile::ReadAll(LPCWSTR path) {
  m_text.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return m_error.m_code;
  size_t skip = (m_length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) ? 2 : 0;
  m_text = decodeUtf16(bytes.data() + skip, m_length - skip, false);
  m_error.m_code = 0;
  return 0;
}

LONG CUtf8TextFile::ReadAll(LPCWSTR path) {
  m_text.clear();
  auto bytes = ReadWholeFile(path, -1);
  if (bytes.empty()) return m_error.m_code;
  size_t skip = (m_length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) ? 3 : 0;
  m_text = decodeCodePage(bytes.data() + skip, m_length - skip, CP_UTF8);
  m_error.m_code = 0;
  return 0;
}

LONG CTextFile::CreateWithMark(LPCWSTR path, const BYTE* mark, size_t markSize, LONG failCode) {
  Close();
  m_error.m_code = 0;
  auto file = std::make_unique<kv::shared::AtomicFile>();
  auto target = kv::shared::toHostPath(path ? path : u"");
  if (!path || !*path || !file->open(target) || (markSize && !file->write(mark, markSize))) {
    m_error.Fail(failCode);
    return failCode;
  }
  m_file = std::move(file);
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
  if (!m_file) return 0;
  bool ok = m_file->commit();
  m_file.reset();
  if (!ok) {
    m_error.Fail(KV_ERR_CANT_WRITE);
    return KV_ERR_CANT_WRITE;
  }
  return 0;
}

LONG CTextFile::WriteRaw(const void* data, size_t size) {
  if (!m_file || !m_file->write(data, size)) {
    m_error.Fail(KV_ERR_CANT_WRITE);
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
  BYTE bytes[2] = {static_cast<BYTE>(value & 0xFF), static_cast<BYTE>((value >> 8) & 0xFF)};
  return WriteRaw(bytes, Clip(2, n));
}

LONG CTextFile::WriteInt32(LONG value, LONG n) {
  DWORD v = static_cast<DWORD>(value);
  BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                   static_cast<BYTE>(v >> 24)};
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
  return Close() != 0 ? KV_ERR_CANT_WRITE : m_error.m_code;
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
  return m_error.m_code;
}

LONG CTextFile::SaveText(LPCWSTR path, const WCHAR* text) {
  LONG code = Create(path);
  if (code != 0) return code;
  Write(text, -1);
  Close();
  return m_error.m_code;
}

LONG CTextFile::SaveText(LPCWSTR path, const char* text) {
  LONG code = Create(path);
  if (code != 0) return code;
  Write(text, -1);
  Close();
  return m_error.m_code;
}

LONG CTextFile::SaveTo(const std::u16string& path) { return SaveText(path, m_text); }

LONG CTextFile::SaveTo(LPCWSTR path) { return SaveText(std::u16string(path ? path : u""), m_text); }

LONG CUnicodeTextFile::Write(const WCHAR* text, LONG n) {
  size_t count = Clip(wideLength(text), n);
  std::vector<BYTE> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) {
    bytes[2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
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
