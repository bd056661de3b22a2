// CBmp: the monochrome bitmap file (and that a shorter save truncates an
// older file), transparent pastes and that pastes leak nothing.
#include "mainprog/kit/bmp.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/byte_io.h"
#include "platform/testing/child_process.h"
#include "platform/ui/core/application.h"
#include "platform/win32/paths.h"

namespace {

std::string readAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A 32-bit bitmap is selected into a memory DC and filled; the destructor selects the old object
// back before deleting the DC and the bitmap.
struct Canvas {
  Canvas(int w, int h, COLORREF fill) {
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    RECT rc{0, 0, w, h};
    HBRUSH b = CreateSolidBrush(fill);
    FillRect(dc, &rc, b);
    DeleteObject(b);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  HBITMAP bitmap;
  HDC dc;
  HGDIOBJ old;
};

TEST(CBmp, SavesMonochromeRowsPaddedAndReplacesALongerFile) {
  kv::ui::initialize();
  const std::filesystem::path host = kv::win32::hostPath(u"C:\\mono.bmp");
  std::filesystem::create_directories(host.parent_path());
  struct Case {
    short width, height;
    uint32_t rowBytes;
  };
  // 1-bit rows are padded to a multiple of 4 bytes: 33 pixels need 5 bytes, stored as 8; 11 pixels
  // need 2, stored as 4; 64 pixels need exactly 8.
  for (const Case& c : {Case{33, 5, 8}, Case{11, 3, 4}, Case{64, 2, 8}}) {
    // The 4096-byte file written first must be replaced, so the exact size check also catches
    // leftover bytes.
    std::ofstream(host, std::ios::binary) << std::string(4096, 'x');  // an older, longer file
    Canvas canvas(c.width, c.height, 0);
    SetPixel(canvas.dc, 0, 0, 0xFFFFFF);  // top-left white
    CBmp bmp;
    bmp.setFileName(u"C:\\mono.bmp");
    ASSERT_TRUE(bmp.SaveDC(canvas.dc, c.width, c.height));
    const std::string file = readAll(host);
    // 62 is the 14-byte file header, plus the 40-byte info header, plus a two-entry palette of 4
    // bytes each.
    ASSERT_EQ(file.size(), 62u + c.rowBytes * c.height) << c.width;
    kv::ByteReader r(file);
    EXPECT_EQ(r.le16(), 0x4D42);
    EXPECT_EQ(r.le32(), 62u + c.rowBytes * c.height);
    r.seek(18);
    EXPECT_EQ(r.le32(), static_cast<uint32_t>(c.width));
    r.seek(28);
    EXPECT_EQ(r.le16(), 1);  // bits per pixel
    // The top row is stored last; its first pixel is white (palette entry 1).
    const auto topRow = static_cast<unsigned char>(file[62 + c.rowBytes * (c.height - 1)]);
    EXPECT_EQ(topRow & 0x80, 0x80) << c.width;
  }
}

TEST(CBmp, PasteLeavesTransparentPixelsAloneAndLeaksNothing) {
  kv::ui::initialize();
  Canvas dst(8, 8, 0x00FF00);
  Canvas allTrans(8, 8, 0xFF00FF);
  Canvas opaque(8, 8, 0x0000FF);
  SetPixel(opaque.dc, 3, 3, 0xFF00FF);
  CBmp bmp;
  // An all-magenta source leaves the destination as it was; the opaque source then replaces every
  // pixel except the one magenta pixel at (3, 3).
  bmp.PasteTransparent(dst.dc, 0, 0, allTrans.dc, 0xFF00FF, 8, 8);
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), 0x00FF00u);
  bmp.PasteTransparent(dst.dc, 0, 0, opaque.dc, 0xFF00FF, 8, 8);
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), 0x0000FFu);
  EXPECT_EQ(GetPixel(dst.dc, 3, 3), 0x00FF00u);
  HBITMAP thumb = CreateBitmap(8, 8, 1, 32, nullptr);
  // A thousand pastes of a bitmap handle must leave the GDI object count unchanged.
  const long start = kv::ui::gdiObjectCount();
  for (int i = 0; i < 1000; ++i) bmp.PasteHandleTransparent(dst.dc, 0, 0, thumb, 0xFF00FF, 8, 8);
  EXPECT_EQ(kv::ui::gdiObjectCount(), start);
  DeleteObject(thumb);
}

TEST(CBmp, OnlyBitmapPicturesDraw) {
  kv::ui::initialize();
  Canvas dst(8, 8, 0x00FF00);
  CBmp bmp;
  QImage red(8, 8, QImage::Format_RGB32);
  red.fill(Qt::red);
  // An empty Picture draws nothing; the image picture, drawn without a size, covers the pixel with
  // 0x0000FF, which is red in COLORREF byte order.
  bmp.DrawTransPictureEx(dst.dc, 0, 0, kv::ui::forms::Picture(), 0xFF00FF, 8, 8);
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), 0x00FF00u);
  bmp.DrawTransPicture(dst.dc, 0, 0, kv::ui::forms::Picture::fromImage(red), 0xFF00FF);
  EXPECT_EQ(GetPixel(dst.dc, 4, 4), 0x0000FFu);
}

}  // namespace
