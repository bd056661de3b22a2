/*
 * Builds 1-bit bitmap files from GDI bitmaps and draws bitmaps with one colour left transparent.
 * Saving reads the pixels with GetDIBits, wraps them in the headers built by monochromeBitmapFile
 * and replaces the target file atomically. Transparent pasting builds a mask context
 * (CreateMaskDC, then CreateMask over it) and combines source, mask and destination with XOR, AND,
 * XOR; the picture variants use TransparentBlt instead. CBmpBursh owns a 32-bit copy of a picture
 * and the pattern brush made from it.
 */
#include "mainprog/kit/bmp.h"

#include <cmath>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/win32/paths.h"

namespace kvkit {

std::string monochromeBitmapFile(int width, int height, const std::string& rows, const RGBQUAD palette[2]) {
  // Each row is padded to whole 32-bit words: width 33 gives 8 bytes, width 1 gives 4.
  const uint32_t rowLength = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  const uint32_t imageSize = rowLength * static_cast<uint32_t>(height);
  std::string out;
  kv::ByteWriter w(out);
  // The 14-byte file header; its offset field, 62, counts the headers and palette before the
  // pixels.
  w.bytes("BM", 2);
  w.le32(62 + imageSize);
  w.le16(0);
  w.le16(0);
  w.le32(62);
  // The 40-byte info header: one plane, 1 bit per pixel, no compression, the image size, then
  // resolution and colour counts left at 0.
  w.le32(40);
  w.le32(static_cast<uint32_t>(width));
  w.le32(static_cast<uint32_t>(height));
  w.le16(1);
  w.le16(1);
  w.le32(0);
  w.le32(imageSize);
  w.le32(0);
  w.le32(0);
  w.le32(0);
  w.le32(0);
  // Two 4-byte palette entries in blue, green, red, zero order, so 14 + 40 + 8 = 62.
  for (int i = 0; i < 2; ++i) {
    w.u8(palette[i].rgbBlue);
    w.u8(palette[i].rgbGreen);
    w.u8(palette[i].rgbRed);
    w.u8(0);
  }
  // Short input is zero-padded and long input cut, so the pixel block is always exactly imageSize
  // bytes.
  std::string body = rows.substr(0, imageSize);
  body.resize(imageSize, '\0');
  w.bytes(body);
  return out;
}

}  // namespace kvkit

namespace {

// Leaves room for a full 256-entry colour table after the header, where GetDIBits writes its
// palette; a 1-bit read fills the first two entries.
struct MonoInfo {
  BITMAPINFOHEADER header;
  RGBQUAD colors[256];
};

// Pixel-mode values pass through; any other mode is taken as twips and divided by kTwipsPerPixel,
// then rounded to the nearest pixel.
int innerPixels(double scaled, kv::ui::forms::ScaleMode mode) {
  const double pixels = mode == kv::ui::forms::ScaleMode::Pixels ? scaled : scaled / kv::ui::forms::kTwipsPerPixel;
  return static_cast<int>(std::nearbyint(pixels));
}

}  // namespace

bool CBmp::writeMonochrome(HDC hDC, HBITMAP bitmap, int width, int height, const std::u16string& path) {
  // A null context or bitmap, a size of zero or less, or an empty path writes nothing and returns
  // false.
  if (!hDC || !bitmap || width <= 0 || height <= 0 || path.empty()) return false;
  const uint32_t rowLength = ((static_cast<uint32_t>(width) + 31) / 32) * 4;
  std::string rows(size_t{rowLength} * static_cast<size_t>(height), '\0');
  MonoInfo info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;  // bottom-up
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  info.header.biSizeImage = static_cast<DWORD>(rows.size());
  // The bitmap is read out of any DC that holds it: a bitmap selected into
  // hDC is read through it.
  GetDIBits(hDC, bitmap, 0, static_cast<UINT>(height), rows.data(), reinterpret_cast<BITMAPINFO*>(&info),
            DIB_RGB_COLORS);
  // The palette is the colour table GetDIBits filled.
  const std::string file = kvkit::monochromeBitmapFile(width, height, rows, info.colors);
  // Replaced whole through a temporary file: a longer older file would
  // otherwise keep its tail after the new bytes.
  return kv::writeFileAtomically(kv::win32::hostPath(path), file);
}

bool CBmp::SaveDC(HDC hDC, short PicW, short PicH) {
  // The bitmap currently selected into hDC is the one saved.
  auto bitmap = static_cast<HBITMAP>(GetCurrentObject(hDC, OBJ_BITMAP));
  return writeMonochrome(hDC, bitmap, PicW, PicH, fileName_);
}

bool CBmp::SavePicture(kv::ui::forms::PictureBox& PicX) {
  const int w = innerPixels(PicX.ScaleWidth(), PicX.scaleMode);
  const int h = innerPixels(PicX.ScaleHeight(), PicX.scaleMode);
  return SaveDC(PicX.hDC(), static_cast<short>(w), static_cast<short>(h));
}

// Like SavePicture, but writes to SaveFileName instead of FileName and leaves FileName unchanged.
bool CBmp::Save(kv::ui::forms::PictureBox& PicX, const std::u16string& SaveFileName) {
  const int w = innerPixels(PicX.ScaleWidth(), PicX.scaleMode);
  const int h = innerPixels(PicX.ScaleHeight(), PicX.scaleMode);
  HDC dc = PicX.hDC();
  return writeMonochrome(dc, static_cast<HBITMAP>(GetCurrentObject(dc, OBJ_BITMAP)), w, h, SaveFileName);
}

// Copies SrcDC into a compatible bitmap, inverts it and copies that into a monochrome bitmap with
// white as background, so only originally black pixels become 1. Copying back with a white
// background and black text makes those pixels white and all others black. The copy's bitmap stays
// selected in the returned DC, and the DC's initial bitmap is not kept.
HDC CBmp::CreateMaskDC(HDC SrcDC, short& ImgW, short& ImgH) {
  HDC a = CreateCompatibleDC(SrcDC);
  HBITMAP aBitmap = CreateCompatibleBitmap(SrcDC, ImgW, ImgH);
  SelectObject(a, aBitmap);
  BitBlt(a, 0, 0, ImgW, ImgH, SrcDC, 0, 0, SRCCOPY);
  HDC b = CreateCompatibleDC(nullptr);
  // b starts with its 1x1 monochrome default bitmap, so a bitmap compatible with it is 1-bit as
  // well.
  HBITMAP bBitmap = CreateCompatibleBitmap(b, ImgW, ImgH);  // monochrome
  HGDIOBJ bOld = SelectObject(b, bBitmap);
  BitBlt(a, 0, 0, ImgW, ImgH, nullptr, 0, 0, DSTINVERT);
  SetBkColor(a, 0xFFFFFF);
  BitBlt(b, 0, 0, ImgW, ImgH, a, 0, 0, SRCCOPY);
  SetBkColor(a, 0xFFFFFF);
  SetTextColor(a, 0);
  BitBlt(a, 0, 0, ImgW, ImgH, b, 0, 0, SRCCOPY);
  // The monochrome bitmap is selected out before it is deleted.
  SelectObject(b, bOld);
  DeleteObject(bBitmap);
  DeleteDC(b);
  return a;
}

void CBmp::CreateMask(HDC hDstDC, int DstX, int DstY, int ImgW, int ImgH, HDC hSrcDC, int SrcX, int SrcY,
                      COLORREF TransRGB) {
  HDC mono = CreateCompatibleDC(hDstDC);
  HBITMAP monoBitmap = CreateBitmap(ImgW, ImgH, 1, 1, nullptr);
  HGDIOBJ old = SelectObject(mono, monoBitmap);
  // In a colour-to-monochrome copy, pixels equal to the source's background colour become 1 and
  // all others 0, so TransRGB marks the transparent pixels; the old background is restored right
  // after.
  const COLORREF oldBack = SetBkColor(hSrcDC, TransRGB);
  BitBlt(mono, 0, 0, ImgW, ImgH, hSrcDC, SrcX, SrcY, SRCCOPY);
  SetBkColor(hSrcDC, oldBack);
  // In the monochrome-to-colour copy, 1 takes the destination background (white) and 0 its text
  // colour (black); both are restored afterwards.
  const COLORREF dstBack = SetBkColor(hDstDC, 0xFFFFFF);
  const COLORREF dstText = SetTextColor(hDstDC, 0);
  BitBlt(hDstDC, DstX, DstY, ImgW, ImgH, mono, 0, 0, SRCCOPY);
  SetBkColor(hDstDC, dstBack);
  SetTextColor(hDstDC, dstText);
  SelectObject(mono, old);
  DeleteObject(monoBitmap);
  DeleteDC(mono);
}

// Where the mask is white, dst XOR src XOR src leaves the destination as it was; where it is
// black, the AND clears it and the second XOR leaves the source pixel. CreateMask overwrites the
// whole mask CreateMaskDC made, so the TransRGB pattern is what counts.
void CBmp::PasteTransparent(HDC hDstDC, int DstX, int DstY, HDC hBmpDC, COLORREF TransRGB, int ImgW, int ImgH) {
  if (ImgW <= 0 || ImgH <= 0) return;
  short w = static_cast<short>(ImgW), h = static_cast<short>(ImgH);
  HDC mask = CreateMaskDC(hBmpDC, w, h);
  CreateMask(mask, 0, 0, ImgW, ImgH, hBmpDC, 0, 0, TransRGB);
  BitBlt(hDstDC, DstX, DstY, ImgW, ImgH, hBmpDC, 0, 0, SRCINVERT);
  BitBlt(hDstDC, DstX, DstY, ImgW, ImgH, mask, 0, 0, SRCAND);
  BitBlt(hDstDC, DstX, DstY, ImgW, ImgH, hBmpDC, 0, 0, SRCINVERT);
  // The mask context still holds its bitmap: take it out, then end both.
  HBITMAP spare = CreateBitmap(1, 1, 1, 1, nullptr);
  HGDIOBJ held = SelectObject(mask, spare);
  // The DC is ended before the spare bitmap is deleted, since spare stays selected in it until
  // then.
  DeleteDC(mask);
  DeleteObject(held);
  DeleteObject(spare);
}

void CBmp::PasteHandleTransparent(HDC hDstDC, int DstX, int DstY, HBITMAP BmpHandle, COLORREF TransRGB, int ImgW,
                                  int ImgH) {
  if (!BmpHandle) return;
  HDC temp = CreateCompatibleDC(hDstDC);
  // The handle is lent to a temporary DC and selected back out before the DC is deleted, so the
  // caller's bitmap stays usable.
  HGDIOBJ old = SelectObject(temp, BmpHandle);
  PasteTransparent(hDstDC, DstX, DstY, temp, TransRGB, ImgW, ImgH);
  SelectObject(temp, old);
  DeleteDC(temp);
}

void CBmp::DrawTransPictureEx(HDC hDstDC, int DstX, int DstY, const kv::ui::forms::Picture& ImgX, COLORREF TransRGB,
                              int ImgW, int ImgH) {
  if (ImgX.Type() != kv::ui::forms::vbPicTypeBitmap) return;
  HDC temp = CreateCompatibleDC(hDstDC);
  HGDIOBJ old = SelectObject(temp, ImgX.bitmap());
  const auto w = static_cast<short>(ImgW), h = static_cast<short>(ImgH);
  // Position and size are narrowed to short for the call.
  TransparentBlt(hDstDC, static_cast<short>(DstX), static_cast<short>(DstY), w, h, temp, 0, 0, w, h, TransRGB);
  SelectObject(temp, old);
  DeleteDC(temp);
}

void CBmp::DrawTransPicture(HDC hDstDC, int DstX, int DstY, const kv::ui::forms::Picture& ImgX, COLORREF TransRGB) {
  if (ImgX.Type() != kv::ui::forms::vbPicTypeBitmap) return;
  BITMAP bm{};
  // The size comes from the bitmap itself; if it cannot be read, nothing is drawn.
  if (!GetObjectW(ImgX.bitmap(), sizeof bm, &bm)) return;
  DrawTransPictureEx(hDstDC, DstX, DstY, ImgX, TransRGB, bm.bmWidth, bm.bmHeight);
}

// The brush is deleted before the bitmap it was made from.
CBmpBursh::~CBmpBursh() {
  if (brush_) DeleteObject(brush_);
  if (bitmap_) DeleteObject(bitmap_);
}

// Copies the picture into a new 32-bit bitmap through two memory contexts, then replaces any
// earlier brush and bitmap with the copy and a pattern brush made from it. A non-bitmap picture,
// or one whose size cannot be read, returns false and keeps the earlier brush.
bool CBmpBursh::CreateBrush(const kv::ui::forms::Picture& picture) {
  if (picture.Type() != kv::ui::forms::vbPicTypeBitmap) return false;
  BITMAP bm{};
  if (!GetObjectW(picture.bitmap(), sizeof bm, &bm)) return false;
  HDC screen = GetDC(nullptr);
  HDC src = CreateCompatibleDC(screen);
  HDC dst = CreateCompatibleDC(screen);
  HBITMAP copy = CreateBitmap(bm.bmWidth, bm.bmHeight, 1, 32, nullptr);
  HGDIOBJ oldSrc = SelectObject(src, picture.bitmap());
  HGDIOBJ oldDst = SelectObject(dst, copy);
  BitBlt(dst, 0, 0, bm.bmWidth, bm.bmHeight, src, 0, 0, SRCCOPY);
  SelectObject(src, oldSrc);
  SelectObject(dst, oldDst);
  DeleteDC(src);
  DeleteDC(dst);
  if (screen) ReleaseDC(nullptr, screen);
  if (brush_) DeleteObject(brush_);
  if (bitmap_) DeleteObject(bitmap_);
  // The copy lives as long as the brush and is deleted with it, in the destructor or on the next
  // CreateBrush.
  bitmap_ = copy;
  brush_ = CreatePatternBrush(copy);
  return brush_ != nullptr;
}
