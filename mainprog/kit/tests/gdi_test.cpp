// CGdi: the pen and brush caches (system colours translated by every
// setter), the off-screen copy, and the box and frame outlines.
#include "mainprog/kit/gdi.h"

#include <gtest/gtest.h>

#include "platform/ui/core/application.h"

namespace {

struct Canvas {
  Canvas(int w, int h) {
    // A 32-bit bitmap selected into a memory DC and filled white. The destructor reselects the old
    // object before deleting the DC and the bitmap.
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    RECT rc{0, 0, w, h};
    FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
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

TEST(CGdi, CachesOnePenOrBrushPerColourAndTranslatesSystemColours) {
  kv::ui::initialize();
  CGdi g;
  // One brush exists from construction. Setting the same colour twice adds only one more, so the
  // cache holds one brush per colour.
  EXPECT_EQ(g.brushCount(), 1u);  // RGB 212, 208, 200 from the start
  g.setCurBrushColor(0x00FF00);
  g.setCurBrushColor(0x00FF00);
  EXPECT_EQ(g.brushCount(), 2u);
  // Getters return the RGB value the system colour has now, not the value passed in.
  g.setCurBrushColor(static_cast<LONG>(0x8000000F));  // button face
  EXPECT_EQ(g.CurBrushColor(), static_cast<LONG>(GetSysColor(COLOR_BTNFACE)));
  g.setCurPenColor(static_cast<LONG>(0x80000012));
  EXPECT_EQ(g.CurPenColor(), static_cast<LONG>(GetSysColor(COLOR_BTNTEXT)));
  g.setCurTextColor(static_cast<LONG>(0x80000008));
  EXPECT_EQ(g.CurTextColor(), static_cast<LONG>(GetSysColor(COLOR_WINDOWTEXT)));
  // ReleaseResource drops the current brush, and the next setter makes a new one.
  g.ReleaseResource();
  EXPECT_EQ(g.CurBrush(), nullptr);
  g.setCurBrushColor(0x00FF00);
  EXPECT_NE(g.CurBrush(), nullptr);
  // Red goes in the top byte of the 24 bits, so (255, 0, 0) gives 0xFF0000.
  EXPECT_EQ(CGdi::ToARGB(255, 0, 0), 0xFF0000);
}

TEST(CGdi, DirectAndOffscreenDrawing) {
  kv::ui::initialize();
  Canvas target(20, 20);
  CGdi direct;
  // Without setRuntime(true), AllocMDC hands back the target DC and drawing goes straight to it.
  EXPECT_EQ(direct.AllocMDC(target.dc, 0, 0, 20, 20), target.dc);
  direct.ClearEx(nullptr, 0, 0, 5, 5);  // no DC: nothing
  // Object count taken before the buffered drawer, so the final check proves ReleaseMDC and
  // ReleaseResource free everything it made.
  const long objects = kv::ui::gdiObjectCount();
  CGdi buffered;
  buffered.setRuntime(true);
  // The memory DC covers the 10 by 10 region at (2, 2), so its (0, 0) is the target's (2, 2).
  HDC mem = buffered.AllocMDC(target.dc, 2, 2, 10, 10);
  EXPECT_NE(mem, target.dc);
  EXPECT_EQ(GetPixel(mem, 0, 0), 0xFFFFFFu);  // starts from what the window shows
  buffered.setCurBrushColor(0x0000FF);
  buffered.Clear();
  EXPECT_EQ(GetPixel(target.dc, 5, 5), 0xFFFFFFu);
  // Clear painted only the memory copy. UpdateMDC copies it back to (2, 2)-(12, 12), so (5, 5)
  // turns blue and (1, 1) stays white.
  buffered.UpdateMDC();
  EXPECT_EQ(GetPixel(target.dc, 5, 5), 0x0000FFu);
  EXPECT_EQ(GetPixel(target.dc, 1, 1), 0xFFFFFFu);
  buffered.ReleaseMDC();
  buffered.ReleaseResource();
  EXPECT_EQ(kv::ui::gdiObjectCount(), objects);
}

TEST(CGdi, BoxesAndFrames) {
  kv::ui::initialize();
  Canvas c(20, 20);
  CGdi g;
  g.AttachDC(c.dc);
  g.setCurPenColor(0);
  // With x, y = 2 and size 10, the top and left lines lie at 2 and 3, while the right and bottom
  // lines lie only at 12, so 11 stays white.
  g.DrawBox(2, 2, 10, 10, 2);
  struct Case {
    int x, y;
    COLORREF color;
  };
  // Top and left edges two pixels thick, right and bottom one.
  for (const Case& k : {Case{6, 2, 0}, Case{6, 3, 0}, Case{2, 6, 0}, Case{3, 6, 0}, Case{12, 6, 0},
                        Case{11, 6, 0xFFFFFF}, Case{6, 12, 0}, Case{6, 11, 0xFFFFFF}})
    EXPECT_EQ(GetPixel(c.dc, k.x, k.y), k.color) << k.x << "," << k.y;

  Canvas f(20, 20);
  CGdi h;
  h.AttachDC(f.dc);
  // With these arguments only the left and top edges are drawn, one pixel wide, in the colour
  // 0x000080.
  h.Draw3DFrame(2, 2, 12, 12, 1, true, 0xC0C0C0, 0x000080, 0x008000, false);  // pressed, width 1
  EXPECT_EQ(GetPixel(f.dc, 2, 7), 0x000080u);                                 // left
  EXPECT_EQ(GetPixel(f.dc, 7, 2), 0x000080u);                                 // top
  EXPECT_EQ(GetPixel(f.dc, 12, 7), 0xFFFFFFu);                                // no right edge
  EXPECT_EQ(GetPixel(f.dc, 7, 12), 0xFFFFFFu);                                // no bottom edge
}

}  // namespace
