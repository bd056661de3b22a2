// Text: DrawText's layout rules on Qt's text engine, text extents and
// metrics, and the enumeration of font families.
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"

namespace kv::ui::gdi {
namespace {

// A null pointer gives an empty string, and a negative length reads up to the terminator.
QString textOf(LPCWSTR text, int length) {
  if (!text) return {};
  if (length < 0) return QString::fromUtf16(text);
  return QString::fromUtf16(text, length);
}

// Horizontally, DT_CENTER wins over DT_RIGHT, with left as the default. Vertical placement applies
// only to single lines; multi-line text is always top-aligned and wraps only with DT_WORDBREAK.
// Unless DT_NOPREFIX is given, ampersands mark mnemonics, hidden with DT_HIDEPREFIX and shown
// otherwise.
int qtFlags(UINT format) {
  int flags = 0;
  if (format & DT_CENTER)
    flags |= Qt::AlignHCenter;
  else if (format & DT_RIGHT)
    flags |= Qt::AlignRight;
  else
    flags |= Qt::AlignLeft;
  if (format & DT_SINGLELINE) {
    flags |= Qt::TextSingleLine;
    if (format & DT_VCENTER)
      flags |= Qt::AlignVCenter;
    else if (format & DT_BOTTOM)
      flags |= Qt::AlignBottom;
    else
      flags |= Qt::AlignTop;
  } else {
    flags |= Qt::AlignTop;
    if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
  }
  if (format & DT_EXPANDTABS) flags |= Qt::TextExpandTabs;
  if (!(format & DT_NOPREFIX)) flags |= (format & DT_HIDEPREFIX) ? Qt::TextHideMnemonic : Qt::TextShowMnemonic;
  return flags;
}

// Line ends as the text box keeps them (CR LF, or a lone CR or LF) become
// Qt's; a single line shows none.
QString lines(QString text, bool single) {
  // CR LF must be replaced first, or replacing lone CRs would turn each CR LF into two line
  // breaks.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  if (single) text.replace('\n', ' ');
  return text;
}

// Draws through QPainter on the target; a monochrome target gets the
// drawing through a colour copy and back.
template <class F>
void paintOn(const Target& t, F&& draw) {
  if (!t.mono) {
    QPainter p(t.image);
    draw(p);
    return;
  }
  // The whole image is converted and written back pixel by pixel, so the cost grows with the
  // target's size rather than the drawn area.
  QImage colour = t.image->convertToFormat(QImage::Format_RGB32);
  {
    // The painter must finish before the pixels are read back, hence its own scope.
    QPainter p(&colour);
    draw(p);
  }
  for (int y = 0; y < colour.height(); ++y)
    for (int x = 0; x < colour.width(); ++x) t.set(x, y, monoOf(colour.pixel(x, y) & 0xFFFFFF));
}

// Alpha is forced opaque, because the RGB value carries none.
QColor qcolor(uint32_t rgb, bool mono) {
  if (mono) rgb = monoOf(rgb);
  return QColor::fromRgb(static_cast<QRgb>(0xFF000000u | rgb));
}

int drawText(HDC hdc, const QString& raw, LPRECT rc, UINT format) {
  // The DC is required but an image is not: a DC with no target still returns the measured height,
  // just without painting.
  Target t = targetOf(hdc);
  auto dc = findDc(hdc);
  if (!dc || !rc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const QString text = lines(raw, format & DT_SINGLELINE);
  const QFont font = qfontOf(*dc);
  const QFontMetrics metrics(font);
  const int flags = qtFlags(format);
  // An inverted rectangle clamps to an empty box.
  const QRect box(rc->left, rc->top, std::max<int>(rc->right - rc->left, 0), std::max<int>(rc->bottom - rc->top, 0));
  // For DT_CALCRECT the box is made 32767 high, and also 32767 wide when the given width is zero,
  // so the text measures unbounded. A nonzero width keeps word wrapping against that width.
  QRect bounds = metrics.boundingRect(
      format & DT_CALCRECT ? QRect(box.x(), box.y(), box.width() ? box.width() : 32767, 32767) : box, flags, text);
  if (format & DT_CALCRECT) {
    // Only right and bottom change; left and top stay as given.
    rc->right = rc->left + bounds.width();
    rc->bottom = rc->top + bounds.height();
    return bounds.height();
  }
  if (!t) return bounds.height();
  paintOn(t, [&](QPainter& p) {
    p.setFont(font);
    if (!(format & DT_NOCLIP)) p.setClipRect(box);
    // The opaque background fills the text's bounds, not the whole rectangle.
    if (dc->bkMode == OPAQUE) p.fillRect(bounds, qcolor(rgbOf(dc->bk), t.mono));
    p.setPen(qcolor(rgbOf(dc->text), t.mono));
    p.drawText(box, flags, text);
  });
  drawn(t);
  return bounds.height();
}

}  // namespace
}  // namespace kv::ui::gdi

using namespace kv::ui::gdi;

int DrawTextW(HDC hdc, LPCWSTR text, int length, LPRECT rc, UINT format) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return drawText(hdc, textOf(text, length), rc, format);
}

// The bytes are converted with kv::win32::toWide before layout; a negative length reads up to the
// terminator.
int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rc, UINT format) {
  if (!text) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view bytes = length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
  std::u16string wide = kv::win32::toWide(bytes);
  return drawText(hdc, QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size())), rc, format);
}

BOOL TextOutW(HDC hdc, int x, int y, LPCWSTR text, int length) {
  Target t = targetOf(hdc);
  // Fails without setting the last error, unlike DrawText.
  if (!t || !text) return FALSE;
  const QString s = textOf(text, length);
  const QFont font = qfontOf(*t.dc);
  const QFontMetrics metrics(font);
  paintOn(t, [&](QPainter& p) {
    p.setFont(font);
    // y is the top of the text: the background spans the advance width and the line height, and
    // the baseline sits ascent pixels lower.
    if (t.dc->bkMode == OPAQUE)
      p.fillRect(QRect(x, y, metrics.horizontalAdvance(s), metrics.height()), qcolor(rgbOf(t.dc->bk), t.mono));
    p.setPen(qcolor(rgbOf(t.dc->text), t.mono));
    p.drawText(QPoint(x, y + metrics.ascent()), s);
  });
  drawn(t);
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int length, LPSIZE size) {
  auto dc = findDc(hdc);
  if (!dc || !text || !size) return FALSE;
  const QFontMetrics metrics(qfontOf(*dc));
  // The text is measured as one run, so line breaks and tabs get no layout here.
  size->cx = metrics.horizontalAdvance(textOf(text, length));
  size->cy = metrics.height();
  return TRUE;
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  auto dc = findDc(hdc);
  if (!dc || !tm) return FALSE;
  const QFont font = qfontOf(*dc);
  const QFontMetrics m(font);
  *tm = TEXTMETRICW{};
  tm->tmHeight = m.height();
  tm->tmAscent = m.ascent();
  tm->tmDescent = m.descent();
  tm->tmInternalLeading = std::max(0, m.height() - font.pixelSize());
  tm->tmExternalLeading = std::max(0, m.leading());
  // The average of the Latin letters, as Windows reports it for dialog units.
  tm->tmAveCharWidth = (m.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
  tm->tmMaxCharWidth = m.maxWidth();
  tm->tmWeight = font.weight();
  tm->tmItalic = font.italic();
  tm->tmUnderlined = font.underline();
  tm->tmStruckOut = font.strikeOut();
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = u'?';
  tm->tmBreakChar = u' ';
  // Bit 0 set means variable pitch; clear means fixed.
  tm->tmPitchAndFamily = QFontInfo(font).fixedPitch() ? 0 : 1;
  tm->tmCharSet = DEFAULT_CHARSET;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 96;
  return TRUE;
}

// Only the filter's face name is used. An empty name or no filter enumerates every family;
// otherwise the name must match exactly. Returns the callback's last value, or 1 when no family
// was reported.
int EnumFontFamiliesExW(HDC, LOGFONTW* filter, FONTENUMPROCW proc, LPARAM lParam, DWORD) {
  if (!proc) return 0;
  std::u16string wanted = filter ? std::u16string(filter->lfFaceName) : std::u16string();
  int last = 1;
  for (const QString& family : QFontDatabase::families()) {
    std::u16string name(reinterpret_cast<const char16_t*>(family.utf16()), static_cast<size_t>(family.size()));
    if (!wanted.empty() && name != wanted) continue;
    LOGFONTW lf{};
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    const auto systems = QFontDatabase::writingSystems(family);
    // Families that support Traditional Chinese are reported as Big5, all others as ANSI.
    lf.lfCharSet = systems.contains(QFontDatabase::TraditionalChinese) ? CHINESEBIG5_CHARSET : ANSI_CHARSET;
    // Names are cut short enough to leave room for the terminator that the zeroed struct supplies.
    std::copy_n(name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
    TEXTMETRICW tm{};
    tm.tmHeight = 16;
    tm.tmWeight = FW_NORMAL;
    tm.tmCharSet = lf.lfCharSet;
    last = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    if (last == 0) break;
  }
  return last;
}
