// Internal to the GDI files: the object records and the table that holds
// them.
#pragma once

#include <QFont>
#include <QImage>
#include <memory>
#include <mutex>

#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi.h"

namespace kv::ui::gdi {

enum class Kind { Pen, Brush, Font, Bitmap, Dc };

struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  bool stock = false;
  int selections = 0;  // DCs that hold it selected
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  QImage pattern;  // BS_PATTERN: RGB32 copy, tiled from the target's origin
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTW lf{};
  QFont font;
};

// Colour bitmaps are Format_RGB32; monochrome ones Format_Mono with the
// colour table black (0), white (1).
struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  QImage image;
  bool mono() const { return image.format() == QImage::Format_Mono; }
};

struct Dc : Object {
  Dc() : Object(Kind::Dc) {}
  bool memory = false;
  bool released = false;
  HWND hwnd = nullptr;
  std::shared_ptr<Surface> surface;  // window and surface DCs
  HBITMAP bitmap = nullptr;          // memory DCs
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  POINT pos{0, 0};
};

// Finds a live object of a kind; null otherwise. The records stay alive
// while a caller holds them.
std::shared_ptr<Object> find(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> findAs(HGDIOBJ handle, Kind kind) {
  auto o = find(handle);
  return o && o->kind == kind ? std::static_pointer_cast<T>(o) : nullptr;
}
inline std::shared_ptr<Dc> findDc(HDC hdc) { return findAs<Dc>(hdc, Kind::Dc); }

HGDIOBJ add(std::shared_ptr<Object> object);

// What a DC draws on.
struct Target {
  QImage* image = nullptr;
  bool mono = false;
  std::shared_ptr<Dc> dc;
  explicit operator bool() const { return image && !image->isNull(); }
  int width() const { return image->width(); }
  int height() const { return image->height(); }
  // Pixels as 0x00RRGGBB; a monochrome pixel reads as 0 or 0xFFFFFF.
  uint32_t get(int x, int y) const;
  void set(int x, int y, uint32_t rgb) const;
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < image->width() && y < image->height(); }
};
Target targetOf(HDC hdc);
void drawn(const Target& target);

inline uint32_t rgbOf(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
inline COLORREF colorOf(uint32_t rgb) {
  return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}
// The monochrome value of a colour drawn on a monochrome target: white when
// it is light.
inline uint32_t monoOf(uint32_t rgb) {
  int sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
  return sum >= 384 ? 0xFFFFFF : 0;
}

// Applies a mix mode (R2_*) to pen colour and destination.
uint32_t rop2(int mode, uint32_t pen, uint32_t dst);
// Applies a ternary raster operation code (the ROP's bits 16..23).
uint32_t rop3(BYTE code, uint32_t pattern, uint32_t src, uint32_t dst);

// The colour a brush paints at (x, y) of the target (0 for a null brush).
uint32_t brushColorAt(const Brush& brush, int x, int y);
// Paints the covered pixels of the target with `rgb` through the mix mode.
// `mask` (Format_RGB32, white where covered) covers the target from `origin`; pixels above
// half are covered.
void paintMask(const Target& target, const QImage& mask, QPoint origin, uint32_t rgb, int rop2mode);

// The pen, brush and font selected into a DC (stock defaults if gone).
std::shared_ptr<Pen> penOf(const Dc& dc);
std::shared_ptr<Brush> brushOf(const Dc& dc);
QFont qfontOf(const Dc& dc);

}  // namespace kv::ui::gdi
