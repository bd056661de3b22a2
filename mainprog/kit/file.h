// CFile and CFileUni: the main program's text files. CFile reads a text file
// whole or as lines and saves the text box's contents line by line; CFileUni
// is its Unicode variant (UTF-16 output, a chosen reading format). Failures
// raise OnError with the description and leave an empty text or buffer;
// nothing is thrown.
//
// Output is collected and written when the file is closed (FClose or the
// end of the object), through a temporary file and a rename, so a failed
// save never leaves half a file. CFile writes ANSI (Big5) text by default,
// as its files have always been, but turns to UTF-16LE (with FF FE) when
// the text holds characters that Big5 cannot (OutputFormat Auto); a caller
// may ask for a format. Reading recognises a byte-order mark.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mainprog/kit/file_system.h"
#include "platform/ui/forms/events.h"

// What both classes share: the line buffer, the output collected until it
// is closed, and the error event.
class CTextFileBase : public kv::ui::forms::EventSource {
 public:
  kv::ui::forms::Event<std::u16string> OnError{*this};  // 1: the error's description

  // The number of lines in the buffer; 0 when empty or never filled.
  int32_t Count() const { return static_cast<int32_t>(lines_.size()); }
  // Line Idx from 0; the empty text outside the buffer.
  std::u16string Buff(int32_t Idx) const;

 protected:
  CTextFileBase() = default;
  ~CTextFileBase();
  void raise(std::u16string description);
  // Starts collecting output for `path` (checked writable now).
  bool openOutput(std::u16string_view path, TextFormat format);
  void appendLine(std::u16string_view text);
  // Writes what was collected; false (and the description) when it fails.
  bool closeOutput(std::u16string* error);
  bool outputOpen() const { return open_; }

  std::vector<std::u16string> lines_;

 private:
  bool open_ = false;
  std::u16string path_;
  std::u16string text_;
  TextFormat format_ = TextFormat::Auto;
};

class CFile : public CTextFileBase {
 public:
  ~CFile();
  // The format of the files FWrite makes (Auto: ANSI unless that would lose
  // characters, then UTF-16LE).
  TextFormat OutputFormat = TextFormat::Auto;

  // Closes the output file, if any (Fo back to 0). A save that fails raises
  // OnError.
  void FClose();
  // The whole file; a missing or empty file raises OnError and gives "".
  std::u16string ReadFile(std::u16string_view SzFileRead);
  // Reads the file into the line buffer split at CR LF; when that gives a
  // single piece at CR; then at LF.
  void FOpen(std::u16string_view SzFileRead);
  // Reads the file, removes every LF and splits at CR.
  void FOpenUnicode(std::u16string_view SzFileRead);
  // FOpen(SzFileRead) when it is not empty; then opens SzFileOut for output
  // under a new file number (Fo), replacing any file of that name.
  void FWrite(std::u16string_view SzFileOut, std::u16string_view SzFileRead);
  // The output file's number, 0 when none.
  int16_t Fo() const { return fo_; }
  // Writes Buf and CR LF; without an output file OnError ("Bad file name or
  // number") and nothing is written.
  void PutSz(std::u16string_view Buf);

 private:
  int16_t fo_ = 0;
};

class CFileUni : public CTextFileBase {
 public:
  ~CFileUni();
  // The reading format: -1 UTF-16, 0 ANSI, -2 the system default (ANSI); a
  // byte-order mark in the file decides over it.
  void TriState(int16_t value) { triState_ = value; }
  void FClose();
  std::u16string ReadFile(std::u16string_view SzFileRead);
  // As CFile::FOpenUnicode, with this class's ReadFile.
  void FOpen(std::u16string_view SzFileRead);
  // FOpen(SzFileRead) when it is not empty; makes the parent folder of
  // SzFileOut when missing (one level); opens SzFileOut as a UTF-16 file.
  void FWrite(std::u16string_view SzFileOut, std::u16string_view SzFileRead);
  // Both write Buf and CR LF when a file is open, else nothing.
  void PutSz(std::u16string_view Buf);
  void WriteSz(std::u16string_view Buf);
  // The description kept by the last failing call; empty after a success.
  std::u16string GetLastErr() const { return lastErr_; }

 private:
  bool failWith(std::u16string description);
  int16_t triState_ = -1;
  std::u16string lastErr_;
};

// Splits a text into lines as CFile::FOpen does.
std::vector<std::u16string> SplitLines(std::u16string_view text);
// Removes every LF and splits at CR, as CFile::FOpenUnicode does.
std::vector<std::u16string> SplitAtCr(std::u16string_view text);
