// The object table: creation, selection, deletion and the live count; device
// contexts.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <unordered_map>

#include "platform/ui/core/fonts.h"
#include "platform/ui/core/ui_messages.h"
#include "platform/ui/gdi/gdi_internal.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/error.h"

namespace kv::ui::gdi {
namespace {

struct Table {
  std::mutex lock;
  // Records are shared_ptrs, so a record found by find stays usable after DeleteObject erases its
  // handle.
  std::unordered_map<std::uintptr_t, std::shared_ptr<Object>> objects;
  // Handles start above the small numbers that stand for system-colour
  // brushes (COLOR_x + 1) and are never reused soon.
  std::uintptr_t next = 0x10000;
  // This counts non-stock records, DCs included. It goes down only when an erase actually removes
  // a handle.
  long live = 0;
};

Table& table() {
  // C++ makes this local static initialisation happen once, even when first calls race.
  static Table* t = new Table;  // outlives static destructors
  return *t;
}

// The stock objects, made once; they do not count as live.
struct Stock {
  // The array is indexed by the stock object constants. Slots never assigned stay null, and
  // GetStockObject returns them as null.
  HGDIOBJ objects[20] = {};
  // The array is indexed by system colour index, not by COLOR_x + 1.
  HBRUSH sysBrushes[32] = {};
  HBITMAP bitmap = nullptr;  // the 1 x 1 monochrome bitmap of new memory DCs
};

HGDIOBJ addStock(std::shared_ptr<Object> o) {
  // The stock flag is set before add so that the object is not counted as live. DeleteObject then
  // reports success without removing it.
  o->stock = true;
  return add(std::move(o));
}

HPEN stockPen(int style, COLORREF c) {
  auto p = std::make_shared<Pen>();
  p->style = style;
  p->color = c;
  return static_cast<HPEN>(addStock(p));
}

HBRUSH stockBrush(UINT style, COLORREF c) {
  auto b = std::make_shared<Brush>();
  b->style = style;
  b->color = c;
  return static_cast<HBRUSH>(addStock(b));
}

HFONT stockFont(const char16_t* face, int height, int weight) {
  auto f = std::make_shared<Font>();
  f->lf.lfHeight = height;
  f->lf.lfWeight = weight;
  f->lf.lfCharSet = DEFAULT_CHARSET;
  std::u16string_view name(face);
  // The name is cut to LF_FACESIZE - 1 characters. The zero-filled LOGFONTW keeps the terminator.
  std::copy_n(name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1), f->lf.lfFaceName);
  f->font = makeFont(face, height, weight);
  return static_cast<HFONT>(addStock(f));
}

Stock& stock() {
  static Stock* s = [] {
    auto* st = new Stock;
    st->objects[WHITE_BRUSH] = stockBrush(BS_SOLID, RGB(255, 255, 255));
    st->objects[LTGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(192, 192, 192));
    st->objects[GRAY_BRUSH] = stockBrush(BS_SOLID, RGB(128, 128, 128));
    st->objects[DKGRAY_BRUSH] = stockBrush(BS_SOLID, RGB(64, 64, 64));
    st->objects[BLACK_BRUSH] = stockBrush(BS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_BRUSH] = stockBrush(BS_NULL, 0);
    st->objects[WHITE_PEN] = stockPen(PS_SOLID, RGB(255, 255, 255));
    st->objects[BLACK_PEN] = stockPen(PS_SOLID, RGB(0, 0, 0));
    st->objects[NULL_PEN] = stockPen(PS_NULL, 0);
    st->objects[OEM_FIXED_FONT] = stockFont(u"Courier New", 12, FW_NORMAL);
    // Several indices share one handle, so these fonts compare equal as handles.
    st->objects[ANSI_FIXED_FONT] = st->objects[OEM_FIXED_FONT];
    st->objects[SYSTEM_FIXED_FONT] = st->objects[OEM_FIXED_FONT];
    st->objects[ANSI_VAR_FONT] = stockFont(u"MS Sans Serif", -11, FW_NORMAL);
    st->objects[SYSTEM_FONT] = stockFont(u"System", 16, FW_BOLD);
    st->objects[DEVICE_DEFAULT_FONT] = st->objects[SYSTEM_FONT];
    st->objects[DEFAULT_GUI_FONT] = stockFont(u"MS Shell Dlg", -11, FW_NORMAL);
    // Each brush keeps the colour read here. A later GetSysColor value does not change it.
    for (int i = 0; i < 32; ++i) st->sysBrushes[i] = stockBrush(BS_SOLID, GetSysColor(i));
    // The stock flag exempts this one shared bitmap from SelectObject's rule that a bitmap sits in
    // one DC at a time.
    auto bmp = std::make_shared<Bitmap>();
    bmp->image = QImage(1, 1, QImage::Format_Mono);
    bmp->image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    bmp->image.fill(0);
    st->bitmap = static_cast<HBITMAP>(addStock(bmp));
    return st;
  }();
  return *s;
}

QImage newMono(int w, int h) {
  // Dimensions are clamped to at least 1, because a zero-sized QImage is null and targetOf would
  // then yield no target.
  QImage img(std::max(w, 1), std::max(h, 1), QImage::Format_Mono);
  img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  img.fill(0);
  return img;
}

// This maps a kind to the DC field that holds its selection. DCs have no slot; SelectObject
// rejects them before calling here.
HGDIOBJ* slotOf(Dc& dc, Kind kind) {
  switch (kind) {
    case Kind::Pen:
      return reinterpret_cast<HGDIOBJ*>(&dc.pen);
    case Kind::Brush:
      return reinterpret_cast<HGDIOBJ*>(&dc.brush);
    case Kind::Font:
      return reinterpret_cast<HGDIOBJ*>(&dc.font);
    case Kind::Bitmap:
      return reinterpret_cast<HGDIOBJ*>(&dc.bitmap);
    case Kind::Dc:
      return nullptr;
  }
  return nullptr;
}

void adjustSelection(HGDIOBJ handle, int delta) {
  // Handles not in the table are skipped without error.
  if (auto o = find(handle)) o->selections += delta;
}

// A new DC gets the black pen and the white brush, and keeps a font the caller already set, else
// takes the system font. A memory DC also gets the stock 1 x 1 monochrome bitmap. Each selection
// raises that object's count, so DeleteObject refuses it while it is held.
HDC newDc(std::shared_ptr<Dc> dc) {
  Stock& s = stock();
  dc->pen = static_cast<HPEN>(s.objects[BLACK_PEN]);
  dc->brush = static_cast<HBRUSH>(s.objects[WHITE_BRUSH]);
  if (!dc->font) dc->font = static_cast<HFONT>(s.objects[SYSTEM_FONT]);
  if (dc->memory) dc->bitmap = s.bitmap;
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(dc->pen), static_cast<HGDIOBJ>(dc->brush), static_cast<HGDIOBJ>(dc->font),
                    static_cast<HGDIOBJ>(dc->bitmap)})
    if (h) adjustSelection(h, 1);
  return static_cast<HDC>(add(dc));
}

// The four selections are dropped first. Then released is set for holders of the record, and the
// handle is erased. A second release finds nothing and returns FALSE.
BOOL dropDc(HDC hdc) {
  auto dc = findDc(hdc);
  if (!dc) return FALSE;
  for (HGDIOBJ h : {static_cast<HGDIOBJ>(dc->pen), static_cast<HGDIOBJ>(dc->brush), static_cast<HGDIOBJ>(dc->font),
                    static_cast<HGDIOBJ>(dc->bitmap)})
    if (h) adjustSelection(h, -1);
  dc->released = true;
  auto& t = table();
  std::lock_guard g(t.lock);
  if (t.objects.erase(reinterpret_cast<std::uintptr_t>(hdc))) --t.live;
  return TRUE;
}

}  // namespace

// The lock is held only for the lookup. The returned shared_ptr keeps the record alive after that.
std::shared_ptr<Object> find(HGDIOBJ handle) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
  return it == t.objects.end() ? nullptr : it->second;
}

HGDIOBJ add(std::shared_ptr<Object> object) {
  auto& t = table();
  std::lock_guard g(t.lock);
  // Ids grow by one per add and are not handed out again.
  std::uintptr_t id = t.next++;
  if (!object->stock) ++t.live;
  t.objects.emplace(id, std::move(object));
  return reinterpret_cast<HGDIOBJ>(id);
}

uint32_t Target::get(int x, int y) const {
  if (mono) return image->pixelIndex(x, y) ? 0xFFFFFF : 0;
  // This reads the scan line as RGB32 and drops the alpha byte. On a monochrome image, a nonzero
  // colour-table index reads as white.
  return reinterpret_cast<const QRgb*>(image->constScanLine(y))[x] & 0xFFFFFF;
}

void Target::set(int x, int y, uint32_t rgb) const {
  if (mono) {
    // Only the low bit picks the index: 0xFFFFFF gives 1 (white) and 0 gives 0 (black).
    image->setPixel(x, y, (rgb & 1) ? 1 : 0);
    return;
  }
  // Alpha is forced to opaque on every write.
  reinterpret_cast<QRgb*>(image->scanLine(y))[x] = 0xFF000000u | (rgb & 0xFFFFFF);
}

Target targetOf(HDC hdc) {
  Target t;
  t.dc = findDc(hdc);
  if (!t.dc) return t;
  // A memory DC draws into the image of its selected bitmap. A window or surface DC draws into the
  // shared surface image. Otherwise image stays null and the target tests false.
  if (t.dc->memory) {
    if (auto bmp = findAs<Bitmap>(t.dc->bitmap, Kind::Bitmap)) {
      t.image = &bmp->image;
      t.mono = bmp->mono();
    }
  } else if (t.dc->surface) {
    t.image = &t.dc->surface->image;
  }
  return t;
}

void drawn(const Target& target) {
  // Only surface DCs have anyone to notify. Writes to a memory bitmap raise no notice.
  if (target.dc && target.dc->surface) target.dc->surface->changed();
}

std::shared_ptr<Pen> penOf(const Dc& dc) {
  // When the handle is not a live pen, the stock black pen is used.
  if (auto p = findAs<Pen>(dc.pen, Kind::Pen)) return p;
  return findAs<Pen>(stock().objects[BLACK_PEN], Kind::Pen);
}

std::shared_ptr<Brush> brushOf(const Dc& dc) {
  if (auto b = findAs<Brush>(dc.brush, Kind::Brush)) return b;
  return findAs<Brush>(stock().objects[WHITE_BRUSH], Kind::Brush);
}

QFont qfontOf(const Dc& dc) {
  if (auto f = findAs<Font>(dc.font, Kind::Font)) return f->font;
  return findAs<Font>(stock().objects[SYSTEM_FONT], Kind::Font)->font;
}

}  // namespace kv::ui::gdi

using namespace kv::ui;
using namespace kv::ui::gdi;

HGDIOBJ GetStockObject(int index) {
  // Stock indices run from 0 to 19; others give null.
  if (index < 0 || index >= 20) return nullptr;
  return stock().objects[index];
}

HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 32) return nullptr;
  return stock().sysBrushes[index];
}

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_shared<Pen>();
  p->style = style;
  // Widths of 0 or less become 1 and take the thin-line path. The colour's high byte is cleared.
  p->width = std::max(width, 1);
  p->color = color & 0xFFFFFF;
  return static_cast<HPEN>(add(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<Brush>();
  b->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(add(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  // The pattern is stored as an RGB32 copy. An unknown bitmap gives a null image and
  // ERROR_INVALID_HANDLE.
  QImage image = imageOfBitmap(bitmap);
  if (image.isNull()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto b = std::make_shared<Brush>();
  b->style = BS_PATTERN;
  b->pattern = image;
  return static_cast<HBRUSH>(add(b));
}

HFONT CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto f = std::make_shared<Font>();
  f->lf = *lf;
  // The copied name is forced to end within the array.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  f->font = makeFont(f->lf.lfFaceName, lf->lfHeight, lf->lfWeight, lf->lfItalic, lf->lfUnderline, lf->lfStrikeOut);
  return static_cast<HFONT>(add(f));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  lf.lfItalic = static_cast<BYTE>(italic != 0);
  lf.lfUnderline = static_cast<BYTE>(underline != 0);
  lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
  lf.lfCharSet = static_cast<BYTE>(charSet);
  lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
  lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
  if (face) {
    std::u16string_view name(face);
    std::copy_n(name.data(), std::min<size_t>(name.size(), LF_FACESIZE - 1), lf.lfFaceName);
  }
  return CreateFontIndirectW(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Each side must be between 0 and 32767, and planes must be 1.
  if (width < 0 || height < 0 || width > 32767 || height > 32767 || planes != 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto b = std::make_shared<Bitmap>();
  if (bitsPerPixel == 1) {
    b->image = newMono(width, height);
    if (bits) {
      const auto* src = static_cast<const BYTE*>(bits);
      // Monochrome source rows are padded to 16-bit words, most significant bit first. Width 10
      // gives a stride of 2 bytes and width 17 gives 4.
      const int stride = ((width + 15) / 16) * 2;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b->image.setPixel(x, y, (src[y * stride + x / 8] >> (7 - x % 8)) & 1);
    }
  } else {
    // Every depth other than 1 becomes RGB32. Only 32 bpp copies bits, read as B, G, R plus an
    // unused byte, with unpadded rows of width * 4. Otherwise the bitmap stays black.
    b->image = QImage(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    b->image.fill(qRgb(0, 0, 0));
    if (bits && bitsPerPixel == 32) {
      const auto* src = static_cast<const BYTE*>(bits);
      for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(b->image.scanLine(y));
        for (int x = 0; x < width; ++x) {
          const BYTE* p = src + (static_cast<size_t>(y) * width + x) * 4;
          row[x] = qRgb(p[2], p[1], p[0]);
        }
      }
    }
  }
  return static_cast<HBITMAP>(add(b));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  if (width < 0 || height < 0 || width > 32767 || height > 32767) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A zero width or height gives a 1 x 1 monochrome bitmap. So does a memory DC whose bitmap is
  // monochrome, as a fresh memory DC's stock bitmap is.
  bool mono = width == 0 || height == 0;
  if (auto dc = findDc(hdc); dc && dc->memory)
    if (auto bmp = findAs<Bitmap>(dc->bitmap, Kind::Bitmap)) mono = mono || bmp->mono();
  return CreateBitmap(width == 0 ? 1 : width, height == 0 ? 1 : height, 1, mono ? 1 : 32, nullptr);
}

int GetObjectW(HGDIOBJ object, int size, LPVOID out) {
  auto o = find(object);
  if (!o) return 0;
  // With a null out, this returns the byte count needed. A buffer that is too small returns 0;
  // otherwise the data is copied.
  auto give = [&](const void* data, int bytes) {
    if (!out) return bytes;
    if (size < bytes) return 0;
    std::memcpy(out, data, static_cast<size_t>(bytes));
    return bytes;
  };
  switch (o->kind) {
    case Kind::Bitmap: {
      auto& b = static_cast<Bitmap&>(*o);
      BITMAP bm{};
      bm.bmWidth = b.image.width();
      bm.bmHeight = b.image.height();
      bm.bmPlanes = 1;
      bm.bmBitsPixel = b.mono() ? 1 : 32;
      // Monochrome rows are rounded to 16-bit words, as in CreateBitmap; colour rows take 4 bytes
      // per pixel.
      bm.bmWidthBytes = b.mono() ? ((bm.bmWidth + 15) / 16) * 2 : bm.bmWidth * 4;
      return give(&bm, sizeof bm);
    }
    case Kind::Font:
      return give(&static_cast<Font&>(*o).lf, sizeof(LOGFONTW));
    case Kind::Pen: {
      auto& p = static_cast<Pen&>(*o);
      LOGPEN lp{static_cast<UINT>(p.style), POINT{p.width, 0}, p.color};
      return give(&lp, sizeof lp);
    }
    case Kind::Brush: {
      auto& b = static_cast<Brush&>(*o);
      LOGBRUSH lb{b.style, b.color, 0};
      return give(&lb, sizeof lb);
    }
    case Kind::Dc:
      return 0;
  }
  return 0;
}

// An unknown handle gives 0.
DWORD GetObjectType(HGDIOBJ object) {
  auto o = find(object);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen:
      return OBJ_PEN;
    case Kind::Brush:
      return OBJ_BRUSH;
    case Kind::Font:
      return OBJ_FONT;
    case Kind::Bitmap:
      return OBJ_BITMAP;
    case Kind::Dc:
      return static_cast<Dc&>(*o).memory ? OBJ_MEMDC : OBJ_DC;
  }
  return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto o = find(object);
  // DCs are refused here and go through DeleteDC. Stock objects report success but stay. Selected
  // objects are refused until a DC lets go of them.
  if (!o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (o->stock) return TRUE;
  if (o->selections > 0) return FALSE;  // still selected into a DC
  auto& t = table();
  std::lock_guard g(t.lock);
  if (t.objects.erase(reinterpret_cast<std::uintptr_t>(object))) --t.live;
  return TRUE;
}

// The argument is ignored. Every memory DC starts on the stock 1 x 1 monochrome bitmap.
HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_shared<Dc>();
  dc->memory = true;
  return newDc(dc);
}

BOOL DeleteDC(HDC hdc) { return dropDc(hdc); }

HDC GetDC(HWND hwnd) {
  // A window that hostOf does not know fails. The DC draws into the window's shared surface, so
  // drawing through it raises that surface's change notice.
  auto host = hostOf(hwnd);
  if (!host) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  auto dc = std::make_shared<Dc>();
  dc->hwnd = hwnd;
  dc->surface = host->sharedSurface();
  // The window's font, when set, is kept by newDc instead of the system font.
  if (host->font) dc->font = host->font;
  return newDc(dc);
}

HDC GetWindowDC(HWND hwnd) { return GetDC(hwnd); }

int ReleaseDC(HWND, HDC hdc) { return dropDc(hdc) ? 1 : 0; }

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
  auto host = hostOf(hwnd);
  if (!host || !ps) return nullptr;
  *ps = PAINTSTRUCT{};
  HDC dc = GetDC(hwnd);
  ps->hdc = dc;
  // The paint rectangle is always the whole widget, or the surface image when there is no widget.
  // The invalid flag is cleared before the caller paints.
  QSize size = host->widget ? host->widget->size() : host->surface().image.size();
  ps->rcPaint = RECT{0, 0, size.width(), size.height()};
  host->invalid = false;
  if (host->eraseNeeded) {
    host->eraseNeeded = false;
    // fErase is TRUE when the WM_ERASEBKGND handler returns zero, meaning it did not erase.
    ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  }
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  // The result of ReleaseDC is ignored, so this returns TRUE for any non-null ps.
  ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

HWND WindowFromDC(HDC hdc) {
  auto dc = findDc(hdc);
  return dc ? dc->hwnd : nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = findDc(hdc);
  auto o = find(object);
  if (!dc || !o || o->kind == Kind::Dc) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (o->kind == Kind::Bitmap) {
    // Only a memory DC holds a bitmap, and a bitmap sits in one DC at a time.
    if (!dc->memory || (o->selections > 0 && dc->bitmap != object && !o->stock)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HGDIOBJ* slot = slotOf(*dc, o->kind);
  HGDIOBJ previous = *slot;
  // Selecting the current object again changes no counts.
  if (previous == object) return previous;
  *slot = object;
  // The new object is counted before the old one is released.
  adjustSelection(object, 1);
  if (previous) adjustSelection(previous, -1);
  return previous;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = findDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN:
      return dc->pen;
    case OBJ_BRUSH:
      return dc->brush;
    case OBJ_FONT:
      return dc->font;
    case OBJ_BITMAP:
      return dc->bitmap;
  }
  return nullptr;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  auto dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  // This returns the previous colour; the new colour's high byte is cleared.
  return std::exchange(dc->text, color & 0xFFFFFF);
}
COLORREF GetTextColor(HDC hdc) {
  auto dc = findDc(hdc);
  return dc ? dc->text : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  auto dc = findDc(hdc);
  if (!dc) return CLR_INVALID;
  return std::exchange(dc->bk, color & 0xFFFFFF);
}
COLORREF GetBkColor(HDC hdc) {
  auto dc = findDc(hdc);
  return dc ? dc->bk : CLR_INVALID;
}
int SetBkMode(HDC hdc, int mode) {
  auto dc = findDc(hdc);
  // An invalid mode returns 0 and changes nothing.
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  return std::exchange(dc->bkMode, mode);
}
int GetBkMode(HDC hdc) {
  auto dc = findDc(hdc);
  return dc ? dc->bkMode : 0;
}
int SetROP2(HDC hdc, int mode) {
  auto dc = findDc(hdc);
  // Only modes from R2_BLACK to R2_WHITE are accepted.
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  return std::exchange(dc->rop2, mode);
}
int GetROP2(HDC hdc) {
  auto dc = findDc(hdc);
  return dc ? dc->rop2 : 0;
}
int SetStretchBltMode(HDC hdc, int mode) {
  auto dc = findDc(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
  return std::exchange(dc->stretchMode, mode);
}

// This always reports 96 DPI and 1 plane. BITSPIXEL is 1 only for a monochrome target. Window DCs
// report their surface size, while memory DCs and unknown handles report the screen size.
int GetDeviceCaps(HDC hdc, int index) {
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 96;
    case PLANES:
      return 1;
    case BITSPIXEL: {
      auto t = targetOf(hdc);
      return t && t.mono ? 1 : 32;
    }
    case HORZRES:
    case VERTRES: {
      auto t = targetOf(hdc);
      if (t && !t.dc->memory) return index == HORZRES ? t.width() : t.height();
      QSize screen = screenSize();
      return index == HORZRES ? screen.width() : screen.height();
    }
  }
  return 0;
}

// Only the GDI object count is reported; every other flag gives 0.
DWORD GetGuiResources(HANDLE, DWORD flags) { return flags == GR_GDIOBJECTS ? static_cast<DWORD>(gdiObjectCount()) : 0; }

namespace kv::ui {

long gdiObjectCount() {
  auto& t = table();
  std::lock_guard g(t.lock);
  // The count includes live DCs as well as pens, brushes, fonts and bitmaps.
  return t.live;
}

HBITMAP bitmapFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto b = std::make_shared<Bitmap>();
  // The copy is converted to RGB32 and, not being stock, is counted as live until DeleteObject.
  b->image = image.convertToFormat(QImage::Format_RGB32);
  return static_cast<HBITMAP>(add(b));
}

QImage imageOfBitmap(HBITMAP bitmap) {
  auto b = findAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!b) return {};
  // The copy is always RGB32, so a monochrome bitmap comes back as black and white colours.
  return b->image.convertToFormat(QImage::Format_RGB32);
}

bool isMonochrome(HBITMAP bitmap) {
  auto b = findAs<Bitmap>(bitmap, Kind::Bitmap);
  return b && b->mono();
}

QBrush qbrushOf(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  // System-colour handles 1 to 32 are read as in brushColor. A null brush or an unknown handle
  // gives Qt::NoBrush.
  if (value > 0 && value <= 32) return QBrush(QColor::fromRgb(toQRgb(GetSysColor(static_cast<int>(value) - 1))));
  auto b = findAs<Brush>(brush, Kind::Brush);
  if (!b || b->style == BS_NULL) return QBrush(Qt::NoBrush);
  if (b->style == BS_PATTERN) return QBrush(b->pattern);
  return QBrush(QColor::fromRgb(toQRgb(b->color)));
}

QFont fontOf(HFONT font) {
  // An unknown handle falls back to dialogFont.
  if (auto f = findAs<Font>(font, Kind::Font)) return f->font;
  return dialogFont();
}

HDC surfaceDC(std::shared_ptr<Surface> surface) {
  // This DC has no window, so WindowFromDC returns null for it.
  auto dc = std::make_shared<Dc>();
  dc->surface = std::move(surface);
  return newDc(dc);
}

// Null for an unknown DC or one with no image.
QImage* dcImage(HDC hdc) { return targetOf(hdc).image; }

void markDrawn(HDC hdc) { drawn(targetOf(hdc)); }

}  // namespace kv::ui
