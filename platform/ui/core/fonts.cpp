#include "platform/ui/core/fonts.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <cmath>

#include "platform/win32/text.h"

namespace kv::ui {
namespace {

QString qstr(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

bool installed(const QString& family) { return QFontDatabase::hasFamily(family); }

struct FaceMap {
  const char16_t* face;
  const char* family;
};

// Faces of the Windows design and the families that stand for them.
constexpr FaceMap kFaces[] = {
    {u"Arial", "Liberation Sans"},
    {u"MS Sans Serif", "Liberation Sans"},
    {u"MS Shell Dlg", "Liberation Sans"},
    {u"MS Shell Dlg 2", "Liberation Sans"},
    {u"Microsoft Sans Serif", "Liberation Sans"},
    {u"Tahoma", "Liberation Sans"},
    {u"Verdana", "Liberation Sans"},
    {u"System", "Liberation Sans"},
    {u"Helvetica", "Liberation Sans"},
    {u"Courier New", "Liberation Mono"},
    {u"Courier", "Liberation Mono"},
    {u"Fixedsys", "Liberation Mono"},
    {u"Times New Roman", "Liberation Serif"},
    {u"新細明體", nullptr},
    {u"細明體", nullptr},
    {u"PMingLiU", nullptr},
    {u"MingLiU", nullptr},
    {u"標楷體", nullptr},
    {u"DFKai-SB", nullptr},
    {u"微軟正黑體", nullptr},
    {u"Microsoft JhengHei", nullptr},
};

}  // namespace

QString traditionalChineseFamily() {
  // Looked up once; a family installed later in the run is not seen.
  static const QString family = [] {
    for (const char* f : {"AR PL UMing TW", "Noto Sans CJK TC"})
      if (installed(f)) return QString(f);
    return QString();
  }();
  return family;
}

QStringList familiesFor(std::u16string_view face) {
  QStringList list;
  const QString tc = traditionalChineseFamily();
  bool matched = false;
  for (const auto& m : kFaces) {
    // The first matching entry wins.
    if (!kv::text::equalsNoCase(face, m.face)) continue;
    matched = true;
    list << (m.family ? QString(m.family) : tc);
    break;
  }
  if (!matched) {
    // An unknown face comes first only if installed, with Liberation Sans behind it.
    QString own = qstr(face);
    if (!own.isEmpty() && installed(own)) list << own;
    list << "Liberation Sans";
  }
  // Skipped when the TC family is already in the list, as it is for the Chinese faces.
  if (!tc.isEmpty() && !list.contains(tc)) list << tc;
  return list;
}

QFont makeFont(std::u16string_view face, int height, int weight, bool italic, bool underline, bool strikeOut) {
  QFont font;
  const QStringList families = familiesFor(face);
  font.setFamilies(families);
  font.setStyleStrategy(QFont::NoAntialias);
  int pixels = height < 0 ? -height : height;
  if (pixels == 0) pixels = 16;  // the system font's cell
  font.setPixelSize(pixels);
  if (height > 0) {
    // A cell height: shrink the em until ascent and descent fit it.
    QFontMetrics m(font);
    if (m.height() > pixels)
      font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixels * double(pixels) / m.height()))));
  }
  // A zero or negative weight means normal, 400; other weights are clamped to 1 through 1000.
  font.setWeight(static_cast<QFont::Weight>(weight <= 0 ? 400 : std::clamp(weight, 1, 1000)));
  font.setItalic(italic);
  font.setUnderline(underline);
  font.setStrikeOut(strikeOut);
  return font;
}

// At 96 dots per inch, 8 points give -round(10.67) = -11.
int pointsToHeight(double points) { return -static_cast<int>(std::lround(points * 96.0 / 72.0)); }

QFont dialogFont() { return makeFont(u"MS Shell Dlg", pointsToHeight(8)); }

}  // namespace kv::ui
