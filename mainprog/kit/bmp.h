// CBmp: bitmaps drawn with one colour left transparent, and a device
// context's or picture box's image saved as a monochrome (1 bit per pixel)
// bitmap file. CBmpBursh: a pattern brush made from a picture. Every
// temporary context and bitmap of a paste is released before it returns.
#pragma once

#include <string>

#include "platform/ui/forms/picture.h"
#include "platform/ui/forms/standard_controls.h"
#include "platform/ui/gdi/gdi.h"

class CBmp {
 public:
  const std::u16string& FileName() const { return fileName_; }
  void setFileName(std::u16string name) { fileName_ = std::move(name); }

  // The bitmap selected into `hDC`, PicW x PicH, saved to FileName. The file
  // is replaced whole (an older, longer file leaves nothing behind); false
  // when it cannot be written.
  bool SaveDC(HDC hDC, short PicW, short PicH);
  bool SavePicture(kv::ui::forms::PictureBox& PicX);
  bool Save(kv::ui::forms::PictureBox& PicX, const std::u16string& SaveFileName);

  // A memory DC holding an ImgW x ImgH bitmap: white where SrcDC's pixel is
  // black, black elsewhere. The caller deletes the DC and its bitmap.
  HDC CreateMaskDC(HDC SrcDC, short& ImgW, short& ImgH);
  // On hDstDC: white where hSrcDC's pixel equals TransRGB, black elsewhere.
  void CreateMask(HDC hDstDC, int DstX, int DstY, int ImgW, int ImgH, HDC hSrcDC, int SrcX, int SrcY,
                  COLORREF TransRGB);
  void PasteTransparent(HDC hDstDC, int DstX, int DstY, HDC hBmpDC, COLORREF TransRGB, int ImgW, int ImgH);
  void PasteHandleTransparent(HDC hDstDC, int DstX, int DstY, HBITMAP BmpHandle, COLORREF TransRGB, int ImgW, int ImgH);
  // Bitmap pictures only; others draw nothing.
  void DrawTransPictureEx(HDC hDstDC, int DstX, int DstY, const kv::ui::forms::Picture& ImgX, COLORREF TransRGB,
                          int ImgW, int ImgH);
  void DrawTransPicture(HDC hDstDC, int DstX, int DstY, const kv::ui::forms::Picture& ImgX, COLORREF TransRGB);

 private:
  bool writeMonochrome(HDC hDC, HBITMAP bitmap, int width, int height, const std::u16string& path);
  std::u16string fileName_;
};

class CBmpBursh {
 public:
  CBmpBursh() = default;
  ~CBmpBursh();
  CBmpBursh(const CBmpBursh&) = delete;
  CBmpBursh& operator=(const CBmpBursh&) = delete;
  bool CreateBrush(const kv::ui::forms::Picture& picture);
  HBRUSH CurBrush() const { return brush_; }

 private:
  HBITMAP bitmap_ = nullptr;
  HBRUSH brush_ = nullptr;
};

namespace kvkit {
// The bytes of the monochrome bitmap file of `width` x `height` from rows
// read bottom-up (each padded to 4 bytes) and two palette entries.
std::string monochromeBitmapFile(int width, int height, const std::string& rows, const RGBQUAD palette[2]);
}  // namespace kvkit
