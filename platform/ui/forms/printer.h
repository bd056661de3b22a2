// Printer: the runtime's printer object over QPrinter. Text goes where
// CurrentX and CurrentY say (twips from the printable area's corner); line
// breaks come only from the text's own line ends (CR LF, CR or LF), and a
// new page begins when a line would pass the page's end. The pages go to
// the system's default printer, or to a PDF file when one is named (tests,
// or a machine without a printer); the file is written beside a temporary
// copy and replaced whole by EndDoc, so a failed print leaves the old one.
// Failures are reported by the results and lastError(), never by ending the
// program.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

class QPainter;
class QPrinter;

namespace kv::ui::forms {

class Printer {
 public:
  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // A PDF file (a Windows path) instead of the printer; empty: the printer.
  void setOutputFile(std::u16string path);
  // A printer, or a file to print into.
  bool available() const;
  std::u16string DeviceName() const;

  std::u16string FontName = u"Arial";
  double FontSize = 10;  // points
  bool FontBold = false;
  bool FontItalic = false;
  double CurrentX = 0;  // twips
  double CurrentY = 0;  // twips

  double ScaleWidth() const;   // the printable width, twips
  double ScaleHeight() const;  // the printable height, twips
  double TextWidth(const std::u16string& text) const;
  double TextHeight(const std::u16string& text) const;
  int Page() const { return page_; }

  bool Print(const std::u16string& text);
  bool NewPage();
  // Finishes the document and hands it over.
  bool EndDoc();
  // Drops the document.
  void KillDoc();

  // 482 "Printer error" after a failure, else 0.
  int lastError() const { return error_; }

 private:
  bool begin();
  double unitsPerTwip() const;

  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<QPainter> painter_;
  std::u16string outputFile_;
  std::filesystem::path pending_;  // the PDF being printed, until EndDoc
  int page_ = 0;
  int error_ = 0;
};

// The program's Printer object.
Printer& printer();

}  // namespace kv::ui::forms
