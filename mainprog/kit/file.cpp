/*
 * Reads and writes the main program's text files as lines. Reading goes through
 * FileSystemObject::ReadAll into one text that SplitLines or SplitAtCr cut into lines_, which
 * Count and Buff expose. Writing is collected in CTextFileBase: openOutput checks the target and
 * starts collecting, appendLine adds each line with CR LF, and closeOutput saves it all at once. A
 * caller therefore calls FWrite, then PutSz for each line, then FClose or lets the object end.
 * CFile also takes a number from a set shared by every CFile, released by FClose or its
 * destructor.
 */
#include "mainprog/kit/file.h"

#include <set>

#include "platform/win32/files.h"

namespace {

// Always yields at least one piece, and a trailing separator gives an empty last piece:
// "a\r\nb\r\n" split at CR LF gives "a", "b", "".
std::vector<std::u16string> splitAt(std::u16string_view text, std::u16string_view separator) {
  std::vector<std::u16string> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find(separator, start);
    if (at == std::u16string_view::npos) break;
    parts.emplace_back(text.substr(start, at - start));
    start = at + separator.size();
  }
  parts.emplace_back(text.substr(start));
  return parts;
}

// The file numbers in use, as the runtime's FreeFile hands them out.
std::set<int16_t>& fileNumbers() {
  static std::set<int16_t> numbers;
  return numbers;
}

int16_t freeFileNumber() {
  auto& used = fileNumbers();
  // Inserting claims the lowest free number from 1 to 511; 0 when all are taken, which makes PutSz
  // refuse to write.
  for (int16_t n = 1; n < 512; ++n)
    if (used.insert(n).second) return n;
  return 0;
}

}  // namespace

std::vector<std::u16string> SplitLines(std::u16string_view text) {
  if (text.empty()) return {};
  auto lines = splitAt(text, u"\r\n");
  // Falls back only when CR LF is absent altogether: "a\r\nb\nc" gives "a" and "b\nc", keeping the
  // lone LF inside the line.
  if (lines.size() == 1) lines = splitAt(text, u"\r");
  if (lines.size() == 1) lines = splitAt(text, u"\n");
  return lines;
}

std::vector<std::u16string> SplitAtCr(std::u16string_view text) {
  if (text.empty()) return {};
  std::u16string withoutLf;
  // Example: "a\r\nb\n" becomes "a\rb", then "a" and "b"; a text using LF alone becomes a single
  // line.
  for (char16_t c : text)
    if (c != u'\n') withoutLf += c;
  return splitAt(withoutLf, u"\r");
}

// Saves any output still being collected; a failed save here raises no event.
CTextFileBase::~CTextFileBase() {
  std::u16string ignored;
  closeOutput(&ignored);
}

std::u16string CTextFileBase::Buff(int32_t Idx) const {
  if (Idx < 0 || Idx >= Count()) return {};
  return lines_[static_cast<size_t>(Idx)];
}

void CTextFileBase::raise(std::u16string description) { OnError(description); }

bool CTextFileBase::openOutput(std::u16string_view path, TextFormat format) {
  std::u16string ignored;
  closeOutput(&ignored);
  FileSystemObject fso;
  // Checked now, as opening the file would: a folder, a read-only file or a
  // missing folder fails here rather than at the close.
  if (fso.FolderExists(path)) return false;
  const std::u16string parent = FileSystemObject::GetParentFolderName(path);
  // A bare name has no parent and skips this test.
  if (!parent.empty() && !fso.FolderExists(parent)) return false;
  const DWORD attributes = GetFileAttributesW(std::u16string(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) return false;
  open_ = true;
  path_ = std::u16string(path);
  text_.clear();
  format_ = format;
  return true;
}

void CTextFileBase::appendLine(std::u16string_view text) {
  text_.append(text);
  text_.append(u"\r\n");
}

bool CTextFileBase::closeOutput(std::u16string* error) {
  if (!open_) return true;
  // Cleared before writing, so a second close after a failed save does nothing; the collected text
  // is discarded either way.
  open_ = false;
  FileSystemObject fso;
  const bool written = fso.WriteAll(path_, text_, format_);
  if (!written) *error = fso.LastError();
  text_.clear();
  return written;
}

CFile::~CFile() {
  // The base destructor then saves any collected output.
  if (fo_) fileNumbers().erase(fo_);
}

void CFile::FClose() {
  if (fo_ == 0) return;
  fileNumbers().erase(fo_);
  fo_ = 0;
  std::u16string error;
  if (!closeOutput(&error)) raise(error);
}

std::u16string CFile::ReadFile(std::u16string_view SzFileRead) {
  FileSystemObject fso;
  std::u16string text;
  if (!fso.ReadAll(SzFileRead, TextFormat::Auto, text)) {
    raise(fso.LastError());
    return {};
  }
  return text;
}

void CFile::FOpen(std::u16string_view SzFileRead) { lines_ = SplitLines(ReadFile(SzFileRead)); }

void CFile::FOpenUnicode(std::u16string_view SzFileRead) { lines_ = SplitAtCr(ReadFile(SzFileRead)); }

void CFile::FWrite(std::u16string_view SzFileOut, std::u16string_view SzFileRead) {
  if (!SzFileRead.empty()) FOpen(SzFileRead);
  FClose();
  if (!openOutput(SzFileOut, OutputFormat)) {
    // On failure the buffer is emptied and Fo stays 0, since FClose already reset it.
    lines_.clear();
    raise(u"Path/File access error");
    return;
  }
  fo_ = freeFileNumber();
}

void CFile::PutSz(std::u16string_view Buf) {
  if (fo_ == 0 || !outputOpen()) {
    raise(u"Bad file name or number");
    return;
  }
  appendLine(Buf);
}

CFileUni::~CFileUni() = default;

bool CFileUni::failWith(std::u16string description) {
  lastErr_ = description;
  raise(std::move(description));
  return false;
}

void CFileUni::FClose() {
  // Unlike CFile::FClose, a failed save is neither raised nor kept in lastErr_.
  std::u16string ignored;
  closeOutput(&ignored);
}

std::u16string CFileUni::ReadFile(std::u16string_view SzFileRead) {
  FileSystemObject fso;
  std::u16string text;
  // Only -1 selects UTF-16; 0, -2 or any other value reads as ANSI, unless the file's mark
  // decides.
  const TextFormat format = triState_ == -1 ? TextFormat::Unicode : TextFormat::Ansi;
  if (!fso.ReadAll(SzFileRead, format, text)) {
    failWith(fso.LastError());
    return {};
  }
  lastErr_.clear();
  return text;
}

void CFileUni::FOpen(std::u16string_view SzFileRead) { lines_ = SplitAtCr(ReadFile(SzFileRead)); }

void CFileUni::FWrite(std::u16string_view SzFileOut, std::u16string_view SzFileRead) {
  if (!SzFileRead.empty()) FOpen(SzFileRead);
  FileSystemObject fso;
  const std::u16string parent = FileSystemObject::GetParentFolderName(SzFileOut);
  // Creates one missing level only; a missing grandparent makes CreateFolder fail and its
  // description is raised.
  if (!parent.empty() && !fso.FolderExists(parent) && !fso.CreateFolder(parent)) {
    lines_.clear();
    failWith(fso.LastError());
    return;
  }
  if (!openOutput(SzFileOut, TextFormat::Unicode)) {
    lines_.clear();
    failWith(u"Path/File access error");
    return;
  }
  lastErr_.clear();
}

void CFileUni::PutSz(std::u16string_view Buf) {
  // Lines written while no file is open are dropped without an event.
  if (outputOpen()) appendLine(Buf);
}

void CFileUni::WriteSz(std::u16string_view Buf) { PutSz(Buf); }
