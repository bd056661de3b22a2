// GDI on QImage: the pixel rules where faults show (line end points, raster
// operations, colour and monochrome conversion, transparent copies, fills),
// the object rules (selection, deletion) and the live-object count.
#include "platform/ui/gdi/gdi.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/core/fonts.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/ui/tests/ui_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory DC holding a colour bitmap of w x h filled with `fill`.
struct Canvas {
  Canvas(int w, int h, COLORREF fill = kWhite) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(w, h, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
    RECT all{0, 0, w, h};
    HBRUSH brush = CreateSolidBrush(fill);
    // The brush is never selected, so it can be deleted as soon as the fill is done.
    FillRect(dc, &all, brush);
    DeleteObject(brush);
  }
  ~Canvas() {
    // The original bitmap goes back in first, because DeleteObject refuses a bitmap that is still
    // selected into a DC (see SelectedObjectsAreNotDeletedAndStockObjectsStay).
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // One character per pixel of row y: '#' for `ink`, '.' for anything else.
  std::string row(int y, int w, COLORREF ink = kBlack) const {
    std::string s;
    // The comparison is exact, so a blended or slightly different colour counts as '.'.
    for (int x = 0; x < w; ++x) s += GetPixel(dc, x, y) == ink ? '#' : '.';
    return s;
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

class GdiTest : public ::testing::Test {
 protected:
  // The application has to be running before any GDI call, so each test starts it in SetUp.
  void SetUp() override { kvtest::ui::startApp(); }
};

// Each case draws on a fresh 6 x 5 white canvas. The last point is never lit. For example, (0,0)
// to (5,0) lights x 0 to 4, and a line from (0,0) to (0,0) lights nothing. The shallow line (0,0)
// to (4,2) steps down one row every two columns, giving "##" and then "..##", and it leaves (4,2)
// out.
TEST_F(GdiTest, LinesLeaveOutTheirEndPoint) {
  struct Case {
    int x0, y0, x1, y1;
    std::vector<std::string> rows;  // 6 x 5
  };
  const Case cases[] = {
      {0, 0, 5, 0, {"#####.", "......", "......", "......", "......"}},
      {5, 1, 0, 1, {"......", ".#####", "......", "......", "......"}},
      {2, 0, 2, 4, {"..#...", "..#...", "..#...", "..#...", "......"}},
      {0, 0, 4, 4, {"#.....", ".#....", "..#...", "...#..", "......"}},
      {0, 0, 0, 0, {"......", "......", "......", "......", "......"}},
      {0, 0, 4, 2, {"##....", "..##..", "......", "......", "......"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(6, 5);
    MoveToEx(canvas.dc, c.x0, c.y0, nullptr);
    LineTo(canvas.dc, c.x1, c.y1);
    for (int y = 0; y < 5; ++y)
      EXPECT_EQ(canvas.row(y, 6), c.rows[y])
          << "line " << c.x0 << "," << c.y0 << " to " << c.x1 << "," << c.y1 << " row " << y;
    // MoveToEx reports the previous current position. This shows that LineTo leaves the position
    // at the end point even though that pixel was not drawn.
    POINT at;
    MoveToEx(canvas.dc, 0, 0, &at);
    EXPECT_EQ(at.x, c.x1);
    EXPECT_EQ(at.y, c.y1);
  }
}

// R2_NOT ignores the pen colour and inverts every channel of the destination, so red (255,0,0)
// becomes (0,255,255). Drawing the same line again gives red back. Row 0 must stay red, which
// shows the line covers only row 1.
TEST_F(GdiTest, MixModeNotInvertsTwiceBackToTheOriginal) {
  Canvas canvas(6, 3, kRed);
  SetROP2(canvas.dc, R2_NOT);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 6, 1);
  EXPECT_EQ(GetPixel(canvas.dc, 2, 1), RGB(0, 255, 255));
  EXPECT_EQ(GetPixel(canvas.dc, 2, 0), kRed);
  MoveToEx(canvas.dc, 0, 1, nullptr);
  LineTo(canvas.dc, 6, 1);
  EXPECT_EQ(GetPixel(canvas.dc, 2, 1), kRed);
}

TEST_F(GdiTest, RasterOperationsCombineSourceAndDestination) {
  struct Case {
    DWORD rop;
    COLORREF expected;
  };
  // The values are chosen so that every channel has different bits. For example, the red channel
  // of SRCAND is 0xF0 & 0xCC = 0xC0. NOTSRCCOPY complements the source (0xF0 to 0x0F), and
  // DSTINVERT complements the destination (0xCC to 0x33). SRCERASE is the source AND NOT the
  // destination: 0xF0 & 0x33.
  const COLORREF src = RGB(0xF0, 0x0F, 0x55), dst = RGB(0xCC, 0x33, 0xAA);
  const Case cases[] = {
      {SRCCOPY, src},
      {SRCAND, RGB(0xF0 & 0xCC, 0x0F & 0x33, 0x55 & 0xAA)},
      {SRCPAINT, RGB(0xF0 | 0xCC, 0x0F | 0x33, 0x55 | 0xAA)},
      {SRCINVERT, RGB(0xF0 ^ 0xCC, 0x0F ^ 0x33, 0x55 ^ 0xAA)},
      {NOTSRCCOPY, RGB(0x0F, 0xF0, 0xAA)},
      {DSTINVERT, RGB(0x33, 0xCC, 0x55)},
      {BLACKNESS, RGB(0, 0, 0)},
      {WHITENESS, RGB(255, 255, 255)},
      {SRCERASE, RGB(0xF0 & 0x33, 0x0F & 0xCC, 0x55 & 0x55)},
  };
  for (const auto& c : cases) {
    // Each case gets fresh canvases, so one operation's result never becomes the next case's
    // destination.
    Canvas from(2, 2, src), to(2, 2, dst);
    ASSERT_TRUE(BitBlt(to.dc, 0, 0, 2, 2, from.dc, 0, 0, c.rop));
    EXPECT_EQ(GetPixel(to.dc, 1, 1), c.expected) << std::hex << c.rop;
  }
}

// The canvas starts at (0x0F,0,0xFF). PATCOPY writes the brush colour unchanged. PATINVERT XORs
// the brush with the destination: 0x0F^0xF0=0xFF, 0^0x80=0x80 and 0xFF^0x0F=0xF0.
TEST_F(GdiTest, PatternOperationsUseTheSelectedBrush) {
  Canvas canvas(3, 1, RGB(0x0F, 0, 0xFF));
  HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0x80, 0x0F));
  HGDIOBJ old = SelectObject(canvas.dc, brush);
  PatBlt(canvas.dc, 0, 0, 1, 1, PATCOPY);
  PatBlt(canvas.dc, 1, 0, 1, 1, PATINVERT);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0xF0, 0x80, 0x0F));
  EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(0xFF, 0x80, 0xF0));
  EXPECT_FALSE(PatBlt(canvas.dc, 0, 0, 1, 1, SRCCOPY));  // a source operation needs a source
  SelectObject(canvas.dc, old);
  DeleteObject(brush);
}

// In a colour to monochrome copy, the pixels equal to the source DC's background colour (red here)
// become white and every other pixel becomes black. That includes the white pixel at x 2, so the
// row reads W, B, B, W.
TEST_F(GdiTest, ColourToMonochromeTakesTheSourceBackgroundAsWhite) {
  Canvas colour(4, 1, kRed);
  SetPixel(colour.dc, 1, 0, RGB(0, 0, 255));
  SetPixel(colour.dc, 2, 0, kWhite);
  HDC mono = CreateCompatibleDC(nullptr);
  HBITMAP bits = CreateCompatibleBitmap(mono, 4, 1);  // monochrome: the new DC holds a 1 x 1 mono bitmap
  ASSERT_TRUE(kv::ui::isMonochrome(bits));
  HGDIOBJ old = SelectObject(mono, bits);
  // The background colour is set on the source DC, not the monochrome destination, and that is
  // what picks the colour that maps to white.
  SetBkColor(colour.dc, kRed);
  BitBlt(mono, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY);
  std::string row;
  for (int x = 0; x < 4; ++x) row += GetPixel(mono, x, 0) == kWhite ? 'W' : 'B';
  EXPECT_EQ(row, "WBBW");
  SelectObject(mono, old);
  DeleteObject(bits);
  DeleteDC(mono);
}

TEST_F(GdiTest, MonochromeToColourTakesTheDestinationTextAndBackground) {
  // Only the high four bits of the first byte are pixels. The second byte pads the row out to a
  // 16-bit word.
  const BYTE bits[] = {0xA0, 0x00};  // 1 0 1 0 (word-aligned row)
  HBITMAP mono = CreateBitmap(4, 1, 1, 1, bits);
  HDC src = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSrc = SelectObject(src, mono);
  Canvas canvas(4, 1);
  SetTextColor(canvas.dc, RGB(0, 0, 255));
  SetBkColor(canvas.dc, RGB(0, 255, 0));
  BitBlt(canvas.dc, 0, 0, 4, 1, src, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(canvas.dc, 0, 0), RGB(0, 255, 0));  // 1 bits: background
  EXPECT_EQ(GetPixel(canvas.dc, 1, 0), RGB(0, 0, 255));  // 0 bits: text colour
  EXPECT_EQ(GetPixel(canvas.dc, 2, 0), RGB(0, 255, 0));
  // The bitmap is deselected before it is deleted, because a selected object is not deleted.
  SelectObject(src, oldSrc);
  DeleteDC(src);
  DeleteObject(mono);
}

// The transparent paste of the bitmap helper: mask by the key colour, then
// exclusive-or, and, exclusive-or.
void pasteTransparent(HDC dst, int x, int y, HDC image, COLORREF key, int w, int h) {
  HDC maskDc = CreateCompatibleDC(dst);
  HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ oldMask = SelectObject(maskDc, mask);
  COLORREF oldBk = SetBkColor(image, key);
  // This makes a monochrome mask: pixels of the key colour become 1 (white) and all others 0. That
  // is because the image DC's background colour is the key during this copy.
  BitBlt(maskDc, 0, 0, w, h, image, 0, 0, SRCCOPY);
  // The image DC's own background colour is restored at once, so the caller sees no change.
  SetBkColor(image, oldBk);
  // In the SRCAND step below, mask 0 bits take the destination's text colour (black) and 1 bits
  // take its background colour (white). So the AND keeps the destination under key pixels and
  // clears it everywhere else.
  COLORREF oldText = SetTextColor(dst, kBlack);
  COLORREF oldDstBk = SetBkColor(dst, kWhite);
  // This uses XOR, AND, XOR. A key pixel goes D^S, then (D^S) & white, then XOR S again, which
  // gives D back. A non-key pixel goes (D^S) & black = 0, then XOR S, which gives S.
  BitBlt(dst, x, y, w, h, image, 0, 0, SRCINVERT);
  BitBlt(dst, x, y, w, h, maskDc, 0, 0, SRCAND);
  BitBlt(dst, x, y, w, h, image, 0, 0, SRCINVERT);
  // Everything this function changed or created is restored or deleted. The thousand-paste test
  // depends on the object count returning to where it started.
  SetTextColor(dst, oldText);
  SetBkColor(dst, oldDstBk);
  SelectObject(maskDc, oldMask);
  DeleteObject(mask);
  DeleteDC(maskDc);
}

// The image is magenta except its middle pixel. After the paste, only x 1 takes the image colour,
// and both ends keep the target's (1,2,3).
TEST_F(GdiTest, MaskedPasteLeavesTheKeyColourTransparent) {
  const COLORREF magenta = RGB(255, 0, 255);
  Canvas image(3, 1, magenta);
  SetPixel(image.dc, 1, 0, RGB(10, 20, 30));
  Canvas target(3, 1, RGB(1, 2, 3));
  pasteTransparent(target.dc, 0, 0, image.dc, magenta, 3, 1);
  EXPECT_EQ(GetPixel(target.dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(target.dc, 1, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(target.dc, 2, 0), RGB(1, 2, 3));
}

// The 2 x 1 source is stretched to 4 x 1, so each source pixel covers two columns. The red pixels
// are the key, so x 0 and 1 stay white, and x 2 and 3 take the blue pixel.
TEST_F(GdiTest, TransparentBltSkipsTheKeyColourAndStretches) {
  Canvas image(2, 1, kRed);
  SetPixel(image.dc, 1, 0, RGB(0, 0, 255));
  Canvas target(4, 1, kWhite);
  ASSERT_TRUE(TransparentBlt(target.dc, 0, 0, 4, 1, image.dc, 0, 0, 2, 1, kRed));
  EXPECT_EQ(target.row(0, 4, RGB(0, 0, 255)), "..##");
  EXPECT_EQ(GetPixel(target.dc, 0, 0), kWhite);
}

// Stretching 2 pixels to 6 repeats each source pixel three times: black over x 0 to 2 and white
// over x 3 to 5.
TEST_F(GdiTest, StretchBltRepeatsSourcePixels) {
  Canvas image(2, 1, kBlack);
  SetPixel(image.dc, 1, 0, kWhite);
  Canvas target(6, 1, kRed);
  StretchBlt(target.dc, 0, 0, 6, 1, image.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(target.row(0, 6), "###...");
}

// The rectangle {1,1,4,3} fills x 1 to 3 and y 1 to 2. The right edge 4 and the bottom edge 3 are
// left out.
TEST_F(GdiTest, FillsExcludeRightAndBottomEdges) {
  Canvas canvas(5, 4);
  RECT rc{1, 1, 4, 3};
  HBRUSH brush = CreateSolidBrush(kBlack);
  FillRect(canvas.dc, &rc, brush);
  DeleteObject(brush);
  EXPECT_EQ(canvas.row(0, 5), ".....");
  EXPECT_EQ(canvas.row(1, 5), ".###.");
  EXPECT_EQ(canvas.row(2, 5), ".###.");
  EXPECT_EQ(canvas.row(3, 5), ".....");
}

// The bounds 0 to 4 draw an outline on columns and rows 0 to 3 with the DC's default pen, which
// the checks show is black, and fill the inside with the selected red brush. Row and column 4 stay
// white.
TEST_F(GdiTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas canvas(5, 5);
  HBRUSH brush = CreateSolidBrush(kRed);
  HGDIOBJ oldBrush = SelectObject(canvas.dc, brush);
  Rectangle(canvas.dc, 0, 0, 4, 4);
  EXPECT_EQ(canvas.row(0, 5), "####.");
  EXPECT_EQ(canvas.row(1, 5), "#..#.");
  // In row 1, only the two inner pixels (x 1 and 2) hold the brush colour.
  EXPECT_EQ(canvas.row(1, 5, kRed), ".##..");
  EXPECT_EQ(canvas.row(3, 5), "####.");
  EXPECT_EQ(canvas.row(4, 5), ".....");
  SelectObject(canvas.dc, oldBrush);
  DeleteObject(brush);
}

// With R2_NOT, the 3-wide pen and a hollow brush, each call inverts the same set of pixels, so a
// second identical call restores every pixel. The centre (20,15) is never touched, because the
// hollow brush leaves the inside alone.
TEST_F(GdiTest, AnInvertingRoundedFrameDrawnTwiceVanishes) {
  Canvas canvas(40, 30, RGB(10, 200, 30));
  SetROP2(canvas.dc, R2_NOT);
  HGDIOBJ oldBrush = SelectObject(canvas.dc, GetStockObject(HOLLOW_BRUSH));
  HPEN pen = CreatePen(PS_SOLID, 3, kBlack);
  HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
  RoundRect(canvas.dc, 2, 2, 38, 28, 16, 16);
  int changed = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) changed += GetPixel(canvas.dc, x, y) != RGB(10, 200, 30);
  EXPECT_GT(changed, 0);
  EXPECT_EQ(GetPixel(canvas.dc, 20, 15), RGB(10, 200, 30));  // hollow inside
  RoundRect(canvas.dc, 2, 2, 38, 28, 16, 16);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(GetPixel(canvas.dc, x, y), RGB(10, 200, 30)) << x << "," << y;
  SelectObject(canvas.dc, oldPen);
  SelectObject(canvas.dc, oldBrush);
  DeleteObject(pen);
}

// DT_CALCRECT only measures. It returns the text height and grows the rectangle to fit the text.
// The canvas must still be all white afterwards, which the loop below checks with white as the
// ink.
TEST_F(GdiTest, CalcRectMeasuresTextWithoutDrawingIt) {
  Canvas canvas(100, 40);
  // A negative height asks for a character height of 15 logical units rather than a cell height.
  HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  HGDIOBJ old = SelectObject(canvas.dc, font);
  RECT shortText{0, 0, 0, 0}, longText{0, 0, 0, 0};
  const int height = DrawTextW(canvas.dc, u"朗讀", -1, &shortText, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(canvas.dc, u"朗讀文稿編輯區", -1, &longText, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_GT(height, 10);
  EXPECT_EQ(shortText.bottom, height);
  EXPECT_GT(longText.right, shortText.right);
  for (int y = 0; y < 40; ++y) ASSERT_EQ(canvas.row(y, 100, kWhite), std::string(100, '#'));
  SIZE extent;
  GetTextExtentPoint32W(canvas.dc, u"朗讀", 2, &extent);
  // The width from GetTextExtentPoint32W for the same two characters must equal the right edge
  // that the measuring pass produced.
  EXPECT_EQ(extent.cx, shortText.right);
  SelectObject(canvas.dc, old);
  DeleteObject(font);
}

// familiesFor puts the family mapped from the face first and always puts the traditional Chinese
// family last. A face it does not know falls back to the same sans family as Arial.
TEST_F(GdiTest, FacesMapToInstalledFamiliesWithTheTraditionalChineseOneLast) {
  struct Case {
    std::u16string face;
    QString first;
  };
  const QString tc = kv::ui::traditionalChineseFamily();
  // ASSERT rather than EXPECT, because every case compares against tc and an empty tc would make
  // those comparisons meaningless.
  ASSERT_FALSE(tc.isEmpty());
  const Case cases[] = {{u"Arial", "Liberation Sans"},
                        {u"MS Sans Serif", "Liberation Sans"},
                        {u"Courier New", "Liberation Mono"},
                        {u"新細明體", tc},
                        {u"No Such Face", "Liberation Sans"}};
  for (const auto& c : cases) {
    const QStringList families = kv::ui::familiesFor(c.face);
    EXPECT_EQ(families.front(), c.first);
    EXPECT_EQ(families.back(), tc);
  }
}

TEST_F(GdiTest, SystemColoursAndNegativeColours) {
  // A colour with the high bit set is read as a system colour index. 0x8000000F gives the same
  // colour as GetSysColor(COLOR_BTNFACE), and 0xFF, with no high bit, passes through unchanged.
  // OleTranslateColor returns 0 on success and something else for an index it rejects.
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(kv::ui::translateColor(static_cast<LONG>(0x8000000F)), RGB(212, 208, 200));
  EXPECT_EQ(kv::ui::translateColor(0xFF), 0xFFu);
  COLORREF out = 0;
  EXPECT_EQ(OleTranslateColor(0x80000014, nullptr, &out), 0);
  EXPECT_EQ(out, RGB(255, 255, 255));
  EXPECT_NE(OleTranslateColor(0x80000040, nullptr, &out), 0);
}

// Monochrome DIB rows are padded to four bytes. A width of 33 needs 5 bytes and rounds up to 8; a
// width of 11 needs 2 bytes and rounds up to 4. Rows come bottom-up, so the white pixel at (0,0)
// of the top row shows up as the high bit of the second row in the buffer.
TEST_F(GdiTest, ReadsMonochromeRowsBottomUpPaddedToFourBytes) {
  struct Case {
    int width;
    size_t rowBytes;
  };
  for (const Case c : {Case{33, 8}, Case{11, 4}}) {
    HBITMAP bmp = CreateBitmap(c.width, 2, 1, 1, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bmp);
    SetPixel(dc, 0, 0, kWhite);  // top row, first pixel
    // The bitmap is deselected, so GetDIBits reads it as a bitmap on its own and not one held by
    // the DC.
    SelectObject(dc, old);
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = c.width;
    info.header.biHeight = 2;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    // The buffer is prefilled with 0xEE, so any byte GetDIBits fails to write would show. rows[0]
    // being 0 proves the bottom row was written.
    std::vector<BYTE> rows(c.rowBytes * 2, 0xEE);
    EXPECT_EQ(GetDIBits(dc, bmp, 0, 2, rows.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
    EXPECT_EQ(info.header.biSizeImage, c.rowBytes * 2);
    EXPECT_EQ(rows[0], 0x00);           // the bottom row comes first
    EXPECT_EQ(rows[c.rowBytes], 0x80);  // then the top row
    // GetDIBits also fills the two-entry colour table, and entry 1 is white.
    EXPECT_EQ(info.colours[1].rgbRed, 255);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
}

// DeleteObject fails while the pen is selected and succeeds once the pen is deselected. Deleting a
// stock object reports success, but the stock object stays valid afterwards.
TEST_F(GdiTest, SelectedObjectsAreNotDeletedAndStockObjectsStay) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HGDIOBJ old = SelectObject(dc, pen);
  EXPECT_FALSE(DeleteObject(pen));
  SelectObject(dc, old);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_PEN)));
  EXPECT_NE(GetObjectType(GetStockObject(BLACK_PEN)), 0u);
  HBITMAP bmp = CreateBitmap(2, 2, 1, 32, nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  SelectObject(dc, bmp);
  // A bitmap can be selected into only one DC at a time, so selecting it into a second DC returns
  // null.
  EXPECT_EQ(SelectObject(other, bmp), nullptr);  // one DC at a time
  DeleteDC(other);
  DeleteDC(dc);
  EXPECT_TRUE(DeleteObject(bmp));  // deleting the DC let it go
}

// Each paste creates and frees a DC and a mask bitmap. After 1000 pastes, at x offsets 0 to 19,
// both kv::ui::gdiObjectCount and GetGuiResources must show the count from before, and the two
// must agree.
TEST_F(GdiTest, ThousandPastesLeaveTheObjectCountUnchanged) {
  Canvas image(11, 21, RGB(255, 0, 255));
  SetPixel(image.dc, 5, 5, kBlack);
  Canvas target(40, 40);
  const long before = kv::ui::gdiObjectCount();
  for (int i = 0; i < 1000; ++i) pasteTransparent(target.dc, i % 20, 3, image.dc, RGB(255, 0, 255), 11, 21);
  EXPECT_EQ(kv::ui::gdiObjectCount(), before);
  EXPECT_EQ(GetGuiResources(nullptr, GR_GDIOBJECTS), static_cast<DWORD>(before));
}

}  // namespace
