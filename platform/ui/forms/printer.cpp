/*
 * Drives one printed document through Qt's QPrinter and QPainter, and sends the output either to
 * the system's default printer or to a PDF file. The document starts lazily: Print and NewPage
 * both call begin(), which opens the printer and painter on first use. EndDoc or KillDoc closes
 * it, and the destructor kills any open document. Positions are held in twips in CurrentX and
 * CurrentY and are converted to device units through unitsPerTwip. For a named output file, pages
 * are first printed to a temporary PDF. EndDoc then copies that PDF to the target, and both EndDoc
 * and KillDoc delete the temporary file.
 */
#include "platform/ui/forms/printer.h"

#include <unistd.h>

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <atomic>
#include <cmath>

#include "platform/base/atomic_file.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/fonts.h"
#include "platform/win32/file_read.h"
#include "platform/win32/paths.h"

namespace kv::ui::forms {
namespace {

// The value lastError() reports after any failure in this file.
constexpr int kPrinterError = 482;
// A printed document larger than this is not copied to its target.
constexpr size_t kMaxPdf = size_t{1} << 30;
// Twips per screen pixel: text is measured on the screen, at 96 dots per inch.
constexpr double kTwipsPerScreenPixel() { return 15.0; }

// Wraps the UTF-16 units as they are, with no re-encoding.
QString qs(const std::u16string& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

Printer::Printer() = default;
Printer::~Printer() { KillDoc(); }

void Printer::setOutputFile(std::u16string path) { outputFile_ = std::move(path); }

// A named output file counts as available without touching Qt's printer list. Otherwise the UI
// must initialize and a default printer must exist.
bool Printer::available() const {
  if (!outputFile_.empty()) return true;
  return kv::ui::initialize() && !QPrinterInfo::defaultPrinter().isNull();
}

std::u16string Printer::DeviceName() const {
  if (!outputFile_.empty()) return u"PDF";
  const QString name = QPrinterInfo::defaultPrinter().printerName();
  return std::u16string(reinterpret_cast<const char16_t*>(name.utf16()), static_cast<size_t>(name.size()));
}

// Calling this again while a document is open changes nothing, so every drawing call can call it
// first.
bool Printer::begin() {
  if (painter_) return true;
  if (!available()) {
    error_ = kPrinterError;
    return false;
  }
  printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (!outputFile_.empty()) {
    // The process id and a per-process counter give each document its own temporary name, even
    // when several processes or documents print at once.
    static std::atomic<int> serial{0};
    pending_ = std::filesystem::temp_directory_path() /
               ("kvprint-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".pdf");
    printer_->setOutputFormat(QPrinter::PdfFormat);
    printer_->setOutputFileName(QString::fromStdString(pending_.string()));
  }
  painter_ = std::make_unique<QPainter>();
  // If the painter cannot start, both objects are dropped so the next call tries afresh.
  if (!painter_->begin(printer_.get())) {
    painter_.reset();
    printer_.reset();
    error_ = kPrinterError;
    return false;
  }
  page_ = 1;
  CurrentX = CurrentY = 0;
  return true;
}

// Device units per twip. For example, 1200 dpi gives 1200 / 1440 ≈ 0.833. Before any document is
// open, 1200 dpi is assumed.
double Printer::unitsPerTwip() const {
  const int dpi = printer_ ? printer_->resolution() : 1200;
  return dpi / 1440.0;
}

double Printer::ScaleWidth() const {
  // Without an open printer, A4 in inches times 1440 is used: 8.27 × 1440 ≈ 11909 twips wide and
  // 11.69 × 1440 ≈ 16834 twips high.
  if (!printer_) return 8.27 * 1440;  // A4 without margins
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).width() / unitsPerTwip();
}

double Printer::ScaleHeight() const {
  if (!printer_) return 11.69 * 1440;
  return printer_->pageLayout().paintRectPixels(printer_->resolution()).height() / unitsPerTwip();
}

// Measured with a screen font at 15 twips per pixel, not at the printer's resolution, so the
// result may differ slightly from what Print lays out.
double Printer::TextWidth(const std::u16string& text) const {
  QFont font = kv::ui::makeFont(FontName, kv::ui::pointsToHeight(FontSize), FontBold ? 700 : 400, FontItalic);
  font.setStyleStrategy(QFont::PreferDefault);
  return QFontMetricsF(font).horizontalAdvance(qs(text)) * kTwipsPerScreenPixel();
}

// The text itself is ignored, so every call gives one line's height for the current font.
double Printer::TextHeight(const std::u16string&) const {
  QFont font = kv::ui::makeFont(FontName, kv::ui::pointsToHeight(FontSize), FontBold ? 700 : 400, FontItalic);
  return QFontMetricsF(font).height() * kTwipsPerScreenPixel();
}

bool Printer::Print(const std::u16string& text) {
  if (!begin()) return false;
  // The font size is converted to device pixels. At 1200 dpi, 10 points is lround(10 × 1200 / 72)
  // = 167.
  const double scale = unitsPerTwip();
  // The font at the printer's resolution.
  QFont font = kv::ui::makeFont(FontName, -static_cast<int>(std::lround(FontSize * printer_->resolution() / 72.0)),
                                FontBold ? 700 : 400, FontItalic);
  font.setStyleStrategy(QFont::PreferDefault);
  painter_->setFont(font);
  painter_->setPen(Qt::black);
  const QFontMetricsF metrics(font, printer_.get());
  // Each line advances CurrentY by the font's height turned back into twips.
  const double lineTwips = metrics.height() / scale;
  const double pageTwips = ScaleHeight();
  QString all = qs(text);
  // CR LF is replaced first, so it becomes one break rather than two.
  all.replace("\r\n", "\n");
  all.replace('\r', '\n');
  const QStringList lines = all.split('\n');
  for (int i = 0; i < lines.size(); ++i) {
    // A new page starts only when the line would cross the bottom and something is already on the
    // page. This keeps a line taller than the page from forcing endless empty pages.
    if (CurrentY + lineTwips > pageTwips && CurrentY > 0 && !NewPage()) return false;
    // drawText places the baseline, so the ascent is added to put the line's top at CurrentY.
    painter_->drawText(QPointF(CurrentX * scale, CurrentY * scale + metrics.ascent()), lines[i]);
    CurrentX = 0;
    CurrentY += lineTwips;
  }
  return true;
}

bool Printer::NewPage() {
  if (!begin()) return false;
  if (!printer_->newPage()) {
    error_ = kPrinterError;
    return false;
  }
  ++page_;
  CurrentX = CurrentY = 0;
  return true;
}

bool Printer::EndDoc() {
  if (!painter_) return true;
  // The painter is ended before the temporary PDF is read, so the file is complete when it is
  // copied.
  bool ok = painter_->end();
  painter_.reset();
  printer_.reset();
  page_ = 0;
  if (!pending_.empty()) {
    // The finished PDF replaces the target whole.
    std::string bytes;
    ok = ok && !kv::win32::readWholeFile(pending_, bytes, kMaxPdf) &&
         kv::writeFileAtomically(kv::win32::hostPath(outputFile_), bytes);
    std::error_code ec;
    // The temporary file is removed whether or not the copy succeeded.
    std::filesystem::remove(pending_, ec);
    pending_.clear();
  }
  if (!ok) error_ = kPrinterError;
  return ok;
}

void Printer::KillDoc() {
  if (!painter_) return;
  // Aborting before end() tells the printer to drop the job instead of sending it.
  if (printer_) printer_->abort();
  painter_->end();
  painter_.reset();
  printer_.reset();
  page_ = 0;
  if (!pending_.empty()) {
    std::error_code ec;
    std::filesystem::remove(pending_, ec);
    pending_.clear();
  }
}

Printer& printer() {
  // Created once on first use and never destroyed.
  static Printer* p = new Printer;
  return *p;
}

}  // namespace kv::ui::forms
