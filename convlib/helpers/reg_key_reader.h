// Registry values the conversion library reads: CRegKeyReader reads a text or
// number value of the key "<RootPath>\<SectionPath>" under a root key;
// CAppPathKey finds the suite's installation folder, CConvertorKey the number
// of conversion workers. A missing key or value gives the empty text (or the
// default); nothing is reported.
#pragma once

#include <string>

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

class CRegKeyReader {
 public:
  explicit CRegKeyReader(HKEY root) : root_(root) {}
  virtual ~CRegKeyReader() = default;

  virtual std::u16string RootPath() const = 0;
  virtual std::u16string SectionPath() const = 0;

  // The text of a value, whatever its length; when it comes out empty and a
  // default is given, the default. True when the key opened and the value
  // was read. A REG_DWORD value reads as its decimal number.
  bool ReadString(const char16_t* valueName, std::u16string& out, const char16_t* defaultText = nullptr) const;
  // The leading decimal number of a value (optional blanks and sign, then
  // digits; no digits give 0); the default when the value is empty or
  // missing.
  int ReadInt(const char16_t* valueName, int defaultValue) const;

 protected:
  HKEY root_;
};

// HKEY_LOCAL_MACHINE\SOFTWARE\Korvale\Ovlex 1.1\Path, value AppPath.
class CAppPathKey : public CRegKeyReader {
 public:
  CAppPathKey() : CRegKeyReader(HKEY_LOCAL_MACHINE) {}
  std::u16string RootPath() const override { return u"SOFTWARE\\Korvale"; }
  std::u16string SectionPath() const override { return section_; }
  // The installation folder; empty when the key or value is missing.
  std::u16string GetAppPath();

 private:
  std::u16string section_ = u"Ovlex 1.1";
};

// HKEY_CURRENT_USER\SOFTWARE\Korvale\KV-R Convertor, value
// MaxThreadNumToUniBig5.
class CConvertorKey : public CRegKeyReader {
 public:
  static constexpr int kMaxWorkers = 64;

  CConvertorKey() : CRegKeyReader(HKEY_CURRENT_USER) {}
  std::u16string RootPath() const override { return u"SOFTWARE\\Korvale"; }
  std::u16string SectionPath() const override { return u"KV-R Convertor"; }
  // The number of conversion workers: the value (default 1), kept within 1
  // and kMaxWorkers, so that a 0 or a negative number never leaves the pool
  // without workers.
  int GetMaxThreadNum() const;
};
