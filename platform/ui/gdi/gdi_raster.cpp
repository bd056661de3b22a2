// Raster operations: the block copies, pattern fills, transparent copies and
// the reading of bitmap bits, all on our own pixel loops.
#include <algorithm>
#include <cstring>

#include "platform/ui/gdi/gdi_internal.h"
#include "platform/win32/error.h"

namespace kv::ui::gdi {

// Worked example: mode 13 (R2_COPYPEN) gives code 1100b, whose minterms 2 and 3 are pen&~dst and
// pen&dst, together the pen. The final mask drops the high byte that the complements set, so code
// 1111b yields 0xFFFFFF rather than all ones.
uint32_t rop2(int mode, uint32_t pen, uint32_t dst) {
  // Mode - 1 is the truth table of the operation over (pen, destination),
  // read with pen = 1100b and destination = 1010b.
  const int code = mode - 1;
  uint32_t r = 0;
  for (int i = 0; i < 4; ++i)
    if ((code >> i) & 1) r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? dst : ~dst);
  return r & 0xFFFFFF;
}

// SRCCOPY's code CCh = 11001100b sets bits 2, 3, 6 and 7, each with the source bit (i & 2) on, so
// the sum is the source. PATCOPY's F0h keeps bits 4 to 7 and gives the pattern. The high byte is
// masked off as in rop2.
uint32_t rop3(BYTE code, uint32_t pattern, uint32_t src, uint32_t dst) {
  // The code is the operation's truth table over (pattern, source,
  // destination) = (F0h, CCh, AAh); bit i is the result for the inputs
  // whose bits spell i.
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i)
    if ((code >> i) & 1) r |= ((i & 4) ? pattern : ~pattern) & ((i & 2) ? src : ~src) & ((i & 1) ? dst : ~dst);
  return r & 0xFFFFFF;
}

// Pattern brushes tile from the destination origin, and the double modulo keeps negative
// coordinates in range: x = -1 on an 8-wide pattern reads column 7. Every other style returns the
// brush colour.
uint32_t brushColorAt(const Brush& brush, int x, int y) {
  if (brush.style == BS_PATTERN && !brush.pattern.isNull()) {
    int w = brush.pattern.width(), h = brush.pattern.height();
    int px = ((x % w) + w) % w, py = ((y % h) + h) % h;
    return reinterpret_cast<const QRgb*>(brush.pattern.constScanLine(py))[px] & 0xFFFFFF;
  }
  return rgbOf(brush.color);
}

// Applies the colour through the ROP2 mode wherever the mask's red channel is at least 128. Mask
// pixels that land outside the target are skipped, and a monochrome target gets the colour reduced
// through monoOf first.
void paintMask(const Target& target, const QImage& mask, QPoint origin, uint32_t rgb, int rop2mode) {
  if (target.mono) rgb = monoOf(rgb);
  for (int my = 0; my < mask.height(); ++my) {
    const auto* row = reinterpret_cast<const QRgb*>(mask.constScanLine(my));
    int y = origin.y() + my;
    if (y < 0 || y >= target.height()) continue;
    for (int mx = 0; mx < mask.width(); ++mx) {
      if (qRed(row[mx]) < 128) continue;
      int x = origin.x() + mx;
      if (x < 0 || x >= target.width()) continue;
      target.set(x, y, rop2(rop2mode, rgb, target.get(x, y)));
    }
  }
}

namespace {

// A code reads its source when flipping the source bit changes some result, which compares bit i
// with bit i + 2 for i in 0, 1, 4 and 5 (mask 33h). CCh gives (33h ^ CCh) & 33h = 33h, so it uses
// the source; F0h gives 0. usesPattern compares bit i with bit i + 4 in the same way.
bool usesSource(BYTE code) { return ((code >> 2) ^ code) & 0x33; }
bool usesPattern(BYTE code) { return ((code >> 4) ^ code) & 0x0F; }

// The block copy behind BitBlt, StretchBlt and PatBlt. Pixels whose source
// lies outside the source image are left alone.
BOOL blit(HDC dstDc, int x, int y, int w, int h, HDC srcDc, int sx, int sy, int sw, int sh, DWORD rop) {
  Target d = targetOf(dstDc);
  if (!d) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (w < 0 || h < 0 || sw < 0 || sh < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Only the ternary code in bits 16 to 23 of the ROP is used; the low word is ignored.
  const BYTE code = static_cast<BYTE>((rop >> 16) & 0xFF);
  Target s;
  if (usesSource(code)) {
    s = targetOf(srcDc);
    if (!s) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // A zero-sized source rectangle with a valid source DC draws nothing but still succeeds.
    if (sw == 0 || sh == 0) return TRUE;
  }
  std::shared_ptr<Brush> brush = usesPattern(code) ? brushOf(*d.dc) : nullptr;
  // Converting between depths needs the source background and the destination's text and
  // background colours.
  const uint32_t srcBk = s ? rgbOf(s.dc->bk) : 0;
  const uint32_t dstText = rgbOf(d.dc->text), dstBk = rgbOf(d.dc->bk);
  for (int j = 0; j < h; ++j) {
    const int ty = y + j;
    if (ty < 0 || ty >= d.height()) continue;
    // Rows and columns sample the source at the pixel centre, (2j + 1) * sh / (2h). Stretching sh
    // = 2 onto h = 4 gives rows 0, 0, 1, 1, and equal sizes give the identity. 64-bit arithmetic
    // keeps the product from overflowing, and a zero h or w never reaches the division.
    const int py = s ? sy + static_cast<int>((2LL * j + 1) * sh / (2LL * h)) : 0;
    if (s && (py < 0 || py >= s.height())) continue;
    for (int i = 0; i < w; ++i) {
      const int tx = x + i;
      if (tx < 0 || tx >= d.width()) continue;
      uint32_t sv = 0;
      if (s) {
        const int px = sx + static_cast<int>((2LL * i + 1) * sw / (2LL * w));
        if (px < 0 || px >= s.width()) continue;
        sv = s.get(px, py);
        // Going from mono to colour, a set source pixel becomes the destination background and a
        // clear one the text colour. Going from colour to mono, pixels equal to the source
        // background become white and all others black.
        if (s.mono && !d.mono)
          sv = sv ? dstBk : dstText;
        else if (!s.mono && d.mono)
          sv = sv == srcBk ? 0xFFFFFF : 0;
      }
      uint32_t pv = 0;
      if (brush) {
        // A null brush leaves the pixel untouched whatever the code.
        if (brush->style == BS_NULL) continue;
        pv = brushColorAt(*brush, tx, ty);
        if (d.mono) pv = monoOf(pv);
      }
      d.set(tx, ty, rop3(code, pv, sv, d.get(tx, ty)));
    }
  }
  drawn(d);
  return TRUE;
}

RGBQUAD* colorTable(BITMAPINFO* info) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER));
}

}  // namespace
}  // namespace kv::ui::gdi

using namespace kv::ui::gdi;

// With equal source and destination sizes, blit's centre sampling maps each pixel onto itself.
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) {
  return blit(dst, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop) {
  return blit(dst, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  // PatBlt has no source DC, so a code that reads the source is refused here, before blit could
  // fail on the null DC.
  if (usesSource(static_cast<BYTE>((rop >> 16) & 0xFF))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return blit(hdc, x, y, width, height, nullptr, 0, 0, 0, 0, rop);
}

// Copies without a raster code, stretching with the same centre sampling as blit and skipping
// source pixels equal to the transparent colour. Unlike blit, zero sizes are errors, and the only
// depth conversion is monoOf on a monochrome destination.
BOOL TransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparent) {
  Target d = targetOf(dst), s = targetOf(src);
  if (!d || !s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint32_t key = rgbOf(transparent);
  for (int j = 0; j < height; ++j) {
    const int ty = y + j;
    const int py = srcY + static_cast<int>((2LL * j + 1) * srcHeight / (2LL * height));
    if (ty < 0 || ty >= d.height() || py < 0 || py >= s.height()) continue;
    for (int i = 0; i < width; ++i) {
      const int tx = x + i;
      const int px = srcX + static_cast<int>((2LL * i + 1) * srcWidth / (2LL * width));
      if (tx < 0 || tx >= d.width() || px < 0 || px >= s.width()) continue;
      uint32_t v = s.get(px, py);
      if (v == key) continue;
      d.set(tx, ty, d.mono ? monoOf(v) : v);
    }
  }
  drawn(d);
  return TRUE;
}

// The DC is not consulted. With null bits only the header is filled: the bitmap's sizes, a bit
// count of 1 or 32 when the caller gave 0, and biSizeImage.
int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage) {
  auto bmp = findAs<Bitmap>(bitmap, Kind::Bitmap);
  if (!bmp || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  BITMAPINFOHEADER& hdr = info->bmiHeader;
  const QImage& img = bmp->image;
  const int w = img.width(), h = img.height();
  if (!bits) {
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biPlanes = 1;
    if (hdr.biBitCount == 0) hdr.biBitCount = bmp->mono() ? 1 : 32;
    hdr.biCompression = BI_RGB;
    // Rows are padded to 4 bytes: a 10-pixel 24-bit row takes (240 + 31) / 32 * 4 = 32 bytes.
    hdr.biSizeImage = static_cast<DWORD>(((w * hdr.biBitCount + 31) / 32) * 4 * h);
    return h;
  }
  const int bpp = hdr.biBitCount;
  if ((bpp != 1 && bpp != 24 && bpp != 32) || hdr.biCompression != BI_RGB) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Only the sign of the caller's height matters; the width always comes from the bitmap.
  const bool bottomUp = hdr.biHeight > 0;
  const size_t stride = static_cast<size_t>(((w * bpp + 31) / 32) * 4);
  if (bpp == 1) {
    RGBQUAD* table = colorTable(info);
    // 1-bit output always gets a black-then-white colour table, so a set bit means white.
    table[0] = RGBQUAD{0, 0, 0, 0};
    table[1] = RGBQUAD{255, 255, 255, 0};
  }
  auto* out = static_cast<BYTE*>(bits);
  UINT copied = 0;
  for (UINT n = 0; n < lines; ++n) {
    // Row n of the output counts from the bottom in a bottom-up image.
    const int dibRow = static_cast<int>(start + n);
    // Lines past the bitmap's height end the copy, and the return value counts only the rows
    // written.
    if (dibRow >= h) break;
    const int y = bottomUp ? h - 1 - dibRow : dibRow;
    BYTE* row = out + stride * n;
    // Each row is cleared first, so padding bytes and the fourth byte of 32-bit pixels are zero.
    std::memset(row, 0, stride);
    for (int x = 0; x < w; ++x) {
      uint32_t v = bmp->mono() ? (img.pixelIndex(x, y) ? 0xFFFFFF : 0)
                               : reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] & 0xFFFFFF;
      if (bpp == 1) {
        // Pixels pack most significant bit first.
        if (monoOf(v)) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        BYTE* p = row + x * (bpp / 8);
        // Bytes go out blue, green, red, the low-to-high byte order of a QRgb.
        p[0] = static_cast<BYTE>(v);
        p[1] = static_cast<BYTE>(v >> 8);
        p[2] = static_cast<BYTE>(v >> 16);
      }
    }
    ++copied;
  }
  hdr.biWidth = w;
  // biSizeImage covers the whole bitmap even when fewer lines were asked for.
  hdr.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(h));
  return static_cast<int>(copied);
}
