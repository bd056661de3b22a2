// Text files in the suite's three encodings, told apart by their byte-order
// mark: CTextFile (8-bit, read in the ANSI code page, written in code page
// 950, no mark), CUnicodeTextFile (UTF-16LE, FF FE) and CUtf8TextFile
// (UTF-8, EF BB BF). Open() on a CTextFile picks and owns the reader for a
// file; ReadAll() fills the reader's text. Only regular files are read, and
// none longer than the suite's texts (1,048,500 characters). Writes go to a
// temporary file that replaces the target when the file is closed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/win32/types.h"
#include "shared/error_code.h"
#include "shared/host_file.h"
#include "shared/line_parser.h"

class CTextFile : public CLineParser {
 public:
  CTextFile();
  ~CTextFile() override;
  CTextFile(const CTextFile&) = delete;
  CTextFile& operator=(const CTextFile&) = delete;

  int OnLine(WCHAR* /*line*/) override { return 0; }
  virtual int FileType() const { return 1; }
  // Reads the whole file into the text; 0 or the error code.
  virtual LONG ReadAll(LPCWSTR path);

  // Writes to the file that Create opened; n = -1 means the whole text (or
  // the default width of a number). Each returns 0 or the error code.
  virtual LONG Write(const std::u16string& text, LONG n = -1);
  virtual LONG Write(const WCHAR* text, LONG n = -1);
  virtual LONG Write(const char* text, LONG n = -1);  // 8-bit text in code page 950
  virtual LONG WriteInt16(SHORT value, LONG n = -1);
  virtual LONG WriteInt32(LONG value, LONG n = -1);
  virtual LONG WriteByte(BYTE value, LONG n = -1);
  virtual LONG WriteBytes(const char* bytes, LONG n = -1);
  virtual LONG WriteFile(LPCWSTR path, const BYTE* bytes, LONG count);
  virtual LONG WriteLine(const std::u16string& text, LONG n = -1);
  virtual LONG WriteLine(const WCHAR* text, LONG n = -1);
  virtual LONG WriteLine(const char* text, LONG n = -1);
  virtual DWORD BomValue() const { return 0; }
  // Starts a new file (replacing any old one when it is closed); 0 or
  // KV_ERR_CANT_CREATE (the marked forms: KV_ERR_CANT_WRITE).
  virtual LONG Create(LPCWSTR path);
  virtual LONG SaveText(const std::u16string& path, const std::u16string& text);
  virtual LONG SaveText(LPCWSTR path, const WCHAR* text);
  virtual LONG SaveText(LPCWSTR path, const char* text);
  // SaveText of the text that ReadAll filled.
  virtual LONG SaveTo(const std::u16string& path);
  virtual LONG SaveTo(LPCWSTR path);

  // Ends the file that Create opened: it replaces the target now. 0 or
  // KV_ERR_CANT_WRITE when something could not be written.
  LONG Close();

  // Chooses the reader by the file's first bytes; the reader's code.
  LONG Open(LPCWSTR path);
  CTextFile* GetReader() { return ownedReader_ ? ownedReader_.get() : this; }
  void ResetReader() { ownedReader_.reset(); }

  // The raw bytes of a file (count -1: all of it, else at most count bytes)
  // followed by two zero bytes; GetLength() is the number of bytes read.
  // Empty with the code set when the file cannot be read: KV_ERR_FILE_NOT_EXIST
  // for a missing file or one that is not a regular file, KV_ERR_OUT_OF_MEMORY
  // for a file larger than a text can be, KV_ERR_CANT_OPEN for a read error.
  std::vector<BYTE> ReadWholeFile(LPCWSTR path, LONG count);

  const std::u16string& GetText() const { return text_; }
  std::u16string& GetText() { return text_; }
  DWORD GetLength() const { return length_; }
  LONG GetCode() const { return error_.GetCode(); }
  CErrorCode& Error() { return error_; }

 protected:
  // Starts the temporary file and writes `mark`; the code on failure.
  LONG CreateWithMark(LPCWSTR path, const BYTE* mark, size_t markSize, LONG failCode);
  LONG WriteRaw(const void* data, size_t size);
  // The whole file (a regular file, at most what a text of the suite can
  // take), else false with the code set and the reason told.
  bool ReadFileBytes(LPCWSTR path, std::string& bytes);
  // Keeps a decoded text; a text longer than the suite handles is refused.
  LONG TakeText(std::u16string text, LPCWSTR path);
  static size_t Clip(size_t length, LONG n);

  std::u16string text_;
  CErrorCode error_;
  std::unique_ptr<kv::AtomicFile> file_;
  DWORD length_ = 0;
  std::unique_ptr<CTextFile> ownedReader_;
};

class CUnicodeTextFile : public CTextFile {
 public:
  int FileType() const override { return 2; }
  LONG ReadAll(LPCWSTR path) override;
  using CTextFile::Write;
  LONG Write(const WCHAR* text, LONG n = -1) override;
  LONG Write(const char* text, LONG n = -1) override;
  DWORD BomValue() const override { return 0xFFFE; }
  LONG Create(LPCWSTR path) override;
};

class CUtf8TextFile : public CTextFile {
 public:
  int FileType() const override { return 3; }
  LONG ReadAll(LPCWSTR path) override;
  using CTextFile::Write;
  LONG Write(const WCHAR* text, LONG n = -1) override;
  LONG Write(const char* text, LONG n = -1) override;
  DWORD BomValue() const override { return 0xEFBBBF; }
  LONG Create(LPCWSTR path) override;
};
