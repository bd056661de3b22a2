// The bridge between the GDI objects and Qt, for the rest of the layer
// (widgets, pictures, the printer, the forms runtime).
#pragma once

#include <QBrush>
#include <QFont>
#include <QImage>
#include <memory>

#include "platform/ui/gdi/gdi.h"

namespace kv::ui {

class Surface;

inline QRgb toQRgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline COLORREF fromQRgb(QRgb c) {
  return RGB(static_cast<BYTE>(qRed(c)), static_cast<BYTE>(qGreen(c)), static_cast<BYTE>(qBlue(c)));
}

// A colour bitmap holding a copy of the image (alpha dropped).
HBITMAP bitmapFromImage(const QImage& image);
// A copy of a bitmap's pixels in Format_RGB32 (monochrome as black and
// white); null for a bad handle.
QImage imageOfBitmap(HBITMAP bitmap);
bool isMonochrome(HBITMAP bitmap);
// The font an HFONT stands for; the dialog font for null or a bad handle.
QFont fontOf(HFONT font);
// What a brush paints with: its colour or pattern; Qt::NoBrush for a null
// brush or a bad handle. A small number is a system colour index + 1.
QBrush qbrushOf(HBRUSH brush);
// A DC drawing on a surface (the forms runtime's persistent images).
HDC surfaceDC(std::shared_ptr<Surface> surface);
// The image a DC draws on now (null for a bad handle); the caller marks a
// window surface changed through markDrawn.
QImage* dcImage(HDC hdc);
void markDrawn(HDC hdc);

}  // namespace kv::ui
