// Lines, shapes, fills and pixels. One-pixel lines are rasterised here
// (Bresenham, end point left out, as GDI draws them; Qt would include it);
// wide pens and curved outlines are rendered by Qt into a coverage mask that
// our loop applies through the DC's mix mode.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/win32/error.h"

namespace kv::ui::gdi {
namespace {

// A pen's on/off pattern along a line; solid pens are always on.
bool penOn(int style, int step) {
  // The step counts pixels from the start of one bresenham call, so the pattern restarts at every
  // segment. PS_DASH is on for steps 0 to 17 of every 24 and PS_DOT for 0 to 2 of every 6. Any
  // other style draws solid.
  switch (style) {
    case PS_DASH:
      return step % 24 < 18;
    case PS_DOT:
      return step % 6 < 3;
    default:
      return true;
  }
}

// Clipping is per pixel: points off the image are skipped, so a line may start or end outside the
// target. The mix mode combines the pen colour with the pixel already there.
void plot(const Target& t, int x, int y, uint32_t rgb, int mode) {
  if (t.inside(x, y)) t.set(x, y, rop2(mode, rgb, t.get(x, y)));
}

// The pixels from (x0, y0) towards (x1, y1), the end point excluded. The
// minor coordinate steps only when the line has passed the half-way point
// (ties stay), one pixel per step of the major coordinate.
template <class F>
void bresenham(int x0, int y0, int x1, int y1, F&& pixel) {
  // Worked example from (0, 0) to (4, 2): dx 4, dy 2, d starts at 0. This plots (0, 0), (1, 0),
  // (2, 1) and (3, 1), and (4, 2) is never plotted. At step 2, d is 0, so y does not move; that is
  // the tie case.
  const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
  // When dx equals dy, x is the major axis. A zero-length line has dx = dy = 0, so the loop plots
  // nothing.
  if (dx >= dy) {
    int d = 2 * dy - dx;
    for (int step = 0, x = x0, y = y0; step < dx; ++step, x += sx) {
      pixel(x, y, step);
      if (d > 0) {
        y += sy;
        d -= 2 * dx;
      }
      d += 2 * dy;
    }
  } else {
    int d = 2 * dx - dy;
    for (int step = 0, x = x0, y = y0; step < dy; ++step, y += sy) {
      pixel(x, y, step);
      if (d > 0) {
        x += sx;
        d -= 2 * dy;
      }
      d += 2 * dx;
    }
  }
}

// The mask starts all black; Qt then paints white wherever the shape covers. RGB32 is the format
// paintMask reads.
QImage newMask(QSize size) {
  QImage mask(size, QImage::Format_RGB32);
  mask.fill(qRgb(0, 0, 0));
  return mask;
}

void drawLine(const Target& t, const Pen& pen, int mode, int x0, int y0, int x1, int y1) {
  if (pen.style == PS_NULL) return;
  uint32_t rgb = rgbOf(pen.color);
  if (t.mono) rgb = monoOf(rgb);
  // Widths 0 and 1 take the Bresenham path, which leaves out the end point and keeps dash or dot
  // styles. Wider pens are drawn solid by Qt with round caps, and both ends are drawn.
  if (pen.width <= 1) {
    bresenham(x0, y0, x1, y1, [&](int x, int y, int step) {
      if (penOn(pen.style, step)) plot(t, x, y, rgb, mode);
    });
    return;
  }
  // The mask is the size of the whole target, so the origin passed to paintMask is (0, 0).
  QImage mask = newMask(t.image->size());
  QPainter p(&mask);
  // With antialiasing off, mask pixels are only 0 or 255, so the half threshold in paintMask is
  // never borderline.
  p.setRenderHint(QPainter::Antialiasing, false);
  p.setPen(QPen(Qt::white, pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawLine(QPoint(x0, y0), QPoint(x1, y1));
  p.end();
  paintMask(t, mask, QPoint(0, 0), rgb, mode);
}

// A closed figure: the brush fills its inside, the pen draws its outline,
// both through the mix mode.
void drawFigure(HDC hdc, const QPainterPath& path) {
  // An unknown DC, or one with no image, draws nothing. RoundRect and Ellipse still return TRUE in
  // that case.
  Target t = targetOf(hdc);
  if (!t) return;
  auto pen = penOf(*t.dc);
  auto brush = brushOf(*t.dc);
  // The fill is drawn before the outline, so the pen's pixels land over the brush's edge.
  if (brush->style != BS_NULL) {
    QImage mask = newMask(t.image->size());
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(path, Qt::white);
    p.end();
    // A pattern colours each pixel differently, so it cannot use paintMask's single colour. It
    // tests the mask's red channel against the same half threshold instead.
    if (brush->style == BS_PATTERN) {
      for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
          if (qRed(mask.pixel(x, y)) >= 128) {
            uint32_t v = brushColorAt(*brush, x, y);
            t.set(x, y, rop2(t.dc->rop2, t.mono ? monoOf(v) : v, t.get(x, y)));
          }
    } else {
      paintMask(t, mask, QPoint(0, 0), rgbOf(brush->color), t.dc->rop2);
    }
  }
  if (pen->style != PS_NULL) {
    QImage mask = newMask(t.image->size());
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing, false);
    // Square caps and miter joins keep the corners sharp. Qt centres the stroke on the path, so a
    // pen of width w reaches w/2 on each side.
    p.setPen(QPen(Qt::white, pen->width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.end();
    paintMask(t, mask, QPoint(0, 0), rgbOf(pen->color), t.dc->rop2);
  }
  // One change notice covers both the fill pass and the outline pass.
  drawn(t);
}

// Example: (10, 5, 2, 8) becomes (2, 5, 10, 8). Callers then treat right and bottom as exclusive.
void normalise(int& left, int& top, int& right, int& bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
}

uint32_t brushColor(HBRUSH brush, int x, int y, bool& ok) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  ok = true;
  // Handle values 1 to 32 stand for system colours as COLOR_x + 1; for example, 5 reads
  // GetSysColor(4). A null handle is not in the table, so ok becomes false.
  if (value > 0 && value <= 32) return rgbOf(GetSysColor(static_cast<int>(value) - 1));
  auto b = findAs<Brush>(brush, Kind::Brush);
  if (!b || b->style == BS_NULL) {
    ok = false;
    return 0;
  }
  return brushColorAt(*b, x, y);
}

}  // namespace
}  // namespace kv::ui::gdi

using namespace kv::ui::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  auto dc = findDc(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

// The end point is left out and the current position moves onto it. Chained LineTo calls therefore
// plot each shared corner once, which matters under R2_XORPEN, where a second plot would undo the
// first.
BOOL LineTo(HDC hdc, int x, int y) {
  Target t = targetOf(hdc);
  if (!t) return FALSE;
  drawLine(t, *penOf(*t.dc), t.dc->rop2, t.dc->pos.x, t.dc->pos.y, x, y);
  t.dc->pos = POINT{x, y};
  drawn(t);
  return TRUE;
}

// Each segment is a separate drawLine call, so every shared vertex is plotted once and the last
// point is left out. The DC's current position does not change.
BOOL Polyline(HDC hdc, const POINT* points, int count) {
  if (!points || count < 2) return FALSE;
  Target t = targetOf(hdc);
  if (!t) return FALSE;
  auto pen = penOf(*t.dc);
  for (int i = 1; i < count; ++i)
    drawLine(t, *pen, t.dc->rop2, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  drawn(t);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Target t = targetOf(hdc);
  if (!t) return FALSE;
  normalise(left, top, right, bottom);
  auto pen = penOf(*t.dc);
  auto brush = brushOf(*t.dc);
  const int mode = t.dc->rop2;
  const bool outline = pen->style != PS_NULL;
  // Example with a pen of width 2 on (0, 0, 10, 10): the outline rings cover columns 0 to 1 and 8
  // to 9, and the fill covers 2 to 7, so no pixel is painted twice.
  const int inset = outline ? pen->width : 0;
  // Without a pen the figure is one pixel smaller each way.
  const int fillRight = outline ? right - inset : right - 1;
  // Example with no pen on (0, 0, 10, 10): the fill covers x and y from 0 to 8.
  const int fillBottom = outline ? bottom - inset : bottom - 1;
  if (brush->style != BS_NULL) {
    for (int y = top + inset; y < fillBottom; ++y)
      for (int x = left + inset; x < fillRight; ++x) {
        // Pattern brushes are tiled from the target's origin. Solid brushes give the same colour
        // at every pixel.
        uint32_t v = brushColorAt(*brush, x, y);
        plot(t, x, y, t.mono ? monoOf(v) : v, mode);
      }
  }
  if (outline) {
    uint32_t v = t.mono ? monoOf(rgbOf(pen->color)) : rgbOf(pen->color);
    // Each unit of pen width draws one ring, one pixel inside the last. The loop stops once the
    // rings cross, so a thick pen on a small rectangle fills it without plotting any pixel twice.
    for (int w = 0; w < pen->width; ++w) {
      const int l = left + w, tp = top + w, r = right - 1 - w, b = bottom - 1 - w;
      if (l > r || tp > b) break;
      // The top and bottom rows take the corners, and the side columns run strictly between them.
      // The b != tp and r != l checks stop a ring one pixel high or wide from plotting the same
      // pixel twice under XOR.
      for (int x = l; x <= r; ++x) {
        plot(t, x, tp, v, mode);
        if (b != tp) plot(t, x, b, v, mode);
      }
      for (int y = tp + 1; y < b; ++y) {
        plot(t, l, y, v, mode);
        if (r != l) plot(t, r, y, v, mode);
      }
    }
  }
  drawn(t);
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  if (!findDc(hdc)) return FALSE;
  normalise(left, top, right, bottom);
  QPainterPath path;
  // The width right - left - 1 makes the path span left to right - 1, which matches the exclusive
  // edges. The corner width and height are diameters, halved into Qt radii; for example, 20
  // becomes 10.
  path.addRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0);
  drawFigure(hdc, path);
  return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  if (!findDc(hdc)) return FALSE;
  normalise(left, top, right, bottom);
  QPainterPath path;
  // Example: the box (0, 0, 10, 10) becomes an ellipse inscribed in QRectF(0, 0, 9, 9).
  path.addEllipse(QRectF(left, top, right - left - 1, bottom - top - 1));
  drawFigure(hdc, path);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  Target t = targetOf(hdc);
  if (!t || !rc) return 0;
  bool ok = true;
  // The brush is checked once, before any pixel changes, so an unknown or null brush returns 0
  // with the target untouched.
  brushColor(brush, 0, 0, ok);
  if (!ok) return 0;
  // The rectangle is clipped to the target, with right and bottom exclusive. Pixels are written
  // directly, without the mix mode.
  const int x0 = std::max<int>(rc->left, 0), x1 = std::min<int>(rc->right, t.width());
  const int y0 = std::max<int>(rc->top, 0), y1 = std::min<int>(rc->bottom, t.height());
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      uint32_t v = brushColor(brush, x, y, ok);
      t.set(x, y, t.mono ? monoOf(v) : v);
    }
  drawn(t);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH brush) {
  if (!rc) return 0;
  // These are four one-pixel strips. The side strips overlap the top and bottom strips at the
  // corners, which only repaints the same colour.
  RECT edges[4] = {{rc->left, rc->top, rc->right, rc->top + 1},
                   {rc->left, rc->bottom - 1, rc->right, rc->bottom},
                   {rc->left, rc->top, rc->left + 1, rc->bottom},
                   {rc->right - 1, rc->top, rc->right, rc->bottom}};
  int result = 1;
  for (auto& e : edges)
    if (e.right > e.left && e.bottom > e.top) result &= FillRect(hdc, &e, brush);
  return result;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  Target t = targetOf(hdc);
  if (!t || !rc) return FALSE;
  for (int y = std::max<int>(rc->top, 0); y < std::min<int>(rc->bottom, t.height()); ++y)
    for (int x = std::max<int>(rc->left, 0); x < std::min<int>(rc->right, t.width()); ++x)
      t.set(x, y, ~t.get(x, y) & 0xFFFFFF);
  drawn(t);
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Target t = targetOf(hdc);
  if (!t || !t.inside(x, y)) return CLR_INVALID;
  // The return value is the colour actually stored. On a monochrome target, RGB(200, 200, 200)
  // sums to 600, which is at least 384, so it comes back as white.
  uint32_t v = t.mono ? monoOf(rgbOf(color)) : rgbOf(color);
  t.set(x, y, v);
  drawn(t);
  return colorOf(v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  Target t = targetOf(hdc);
  // An unknown DC, a DC without an image, or a point off the image gives CLR_INVALID.
  if (!t || !t.inside(x, y)) return CLR_INVALID;
  return colorOf(t.get(x, y));
}
