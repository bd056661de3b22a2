// The background-painted dialog: where tiles and a centred bitmap land, the
// gradient's rows, and which static controls are drawn transparent.
#include "shared/ui/bkgnd_dialog.h"

#include <gtest/gtest.h>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace {

using kv::ui::DialogTemplate;

// Only the top-left pixel of each drawn copy of the bitmap is this colour, so finding it shows
// where each copy starts.
constexpr COLORREF kMark = RGB(255, 0, 0);
constexpr COLORREF kFill = RGB(0, 0, 255);

// A bitmap of w x h in kFill with its top-left pixel in kMark.
HBITMAP markedBitmap(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(kv::ui::toQRgb(kFill));
  image.setPixel(0, 0, kv::ui::toQRgb(kMark));
  return kv::ui::bitmapFromImage(image);
}

class Background : public CBkgndDialog {
 public:
  // A plain subclass, so that a concrete dialog can be built from the test's template.
  explicit Background(const DialogTemplate* t) : CBkgndDialog(t) {}
};

class BkgndDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kv::ui::initialize();
    dialogTemplate.style = WS_POPUP;
    dialogTemplate.cx = 10;
    dialogTemplate.cy = 10;
    // Two static labels, with IDs 1011 and 1012, let the control-colour test ask about one
    // excluded control and one not excluded.
    dialogTemplate.items = {kv::ui::LText(u"標題", 1011, 0, 0, 10, 5), kv::ui::LText(u"其他", 1012, 0, 5, 10, 5)};
  }

  // Makes the dialog with a client area of w x h, builds its background
  // and paints it; returns the pixels through a window DC.
  void open(Background& dialog, int w, int h) {
    ASSERT_TRUE(dialog.Create());
    ::MoveWindow(dialog.m_hWnd, 0, 0, w, h, FALSE);
    dialog.BuildBackground();
    ::InvalidateRect(dialog.m_hWnd, nullptr, TRUE);
    ::UpdateWindow(dialog.m_hWnd);
    // This DC stays in use until close() releases it.
    dc = ::GetDC(dialog.m_hWnd);
  }
  void close(Background& dialog) {
    ::ReleaseDC(dialog.m_hWnd, dc);
    dialog.DestroyWindow();
  }

  DialogTemplate dialogTemplate;
  HDC dc = nullptr;
};

TEST_F(BkgndDialogTest, TilesStartEverySixteenPixels) {
  Background dialog(&dialogTemplate);
  dialog.m_bkMode = CBkgndDialog::kTile;
  dialog.m_bkBitmap = markedBitmap(16, 16);
  open(dialog, 100, 50);
  std::vector<int> xs, ys;
  for (int x = 0; x < 100; ++x)
    if (GetPixel(dc, x, 0) == kMark) xs.push_back(x);
  for (int y = 0; y < 50; ++y)
    if (GetPixel(dc, 0, y) == kMark) ys.push_back(y);
  // The marked pixels show tiles starting every 16 pixels: 100 wide gives 7 starts across and 50
  // high gives 4 down.
  EXPECT_EQ(xs, (std::vector<int>{0, 16, 32, 48, 64, 80, 96}));
  EXPECT_EQ(ys, (std::vector<int>{0, 16, 32, 48}));
  // The tile at (96, 48) covers the corner, and bitmap pixel (3, 1) there is kFill.
  EXPECT_EQ(GetPixel(dc, 99, 49), kFill);  // the last tile reaches the corner
  close(dialog);
}

TEST_F(BkgndDialogTest, CentresASmallBitmapAndStartsALargeOneAtTheCorner) {
  struct Case {
    int w, h;
    int x, y;
  };
  // In a 100×50 client, 20×10 centres at ((100−20)/2, (50−10)/2) = (40, 20). 150×30 is too wide,
  // so x = 0 and y = (50−30)/2 = 10. 150×80 starts at (0, 0).
  for (const Case c : {Case{20, 10, 40, 20}, Case{150, 30, 0, 10}, Case{150, 80, 0, 0}}) {
    Background dialog(&dialogTemplate);
    dialog.m_bkMode = CBkgndDialog::kCentre;
    dialog.m_bkBitmap = markedBitmap(c.w, c.h);
    open(dialog, 100, 50);
    EXPECT_EQ(GetPixel(dc, c.x, c.y), kMark) << c.w << "x" << c.h;
    if (c.x > 0) {
      // This pixel was painted by the default erase, not taken from the bitmap.
      EXPECT_NE(GetPixel(dc, c.x - 1, c.y), kFill) << "left of the bitmap is the dialog's own";
    }
    close(dialog);
  }
}

TEST_F(BkgndDialogTest, GradientRowIHasTheGreyValueI) {
  Background dialog(&dialogTemplate);
  dialog.m_gradient = 1;
  dialog.m_topColor = RGB(0, 0, 0);
  dialog.m_bottomColor = RGB(255, 255, 255);
  open(dialog, 4, 255);
  // With H = 255 and a step of 255, row i gives 0 + 255·i/255 = i exactly.
  for (int i = 0; i < 255; ++i) ASSERT_EQ(GetPixel(dc, 2, i), RGB(i, i, i)) << "row " << i;
  close(dialog);
}

TEST_F(BkgndDialogTest, GradientFromTheEditorsColoursTruncatesTowardZero) {
  Background dialog(&dialogTemplate);
  dialog.m_gradient = 1;
  dialog.m_topColor = RGB(182, 199, 215);
  dialog.m_bottomColor = RGB(80, 128, 125);
  open(dialog, 4, 100);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(182, 199, 215));
  EXPECT_EQ(GetPixel(dc, 0, 1),
            RGB(182 + (80 - 182) * 1 / 100, 199 + (128 - 199) * 1 / 100, 215 + (125 - 215) * 1 / 100));
  // Row 99 gives −10098/100, which is −100, so red is 82 rather than the bottom colour 80.
  EXPECT_EQ(GetPixel(dc, 0, 99), RGB(182 - 102 * 99 / 100, 199 - 71 * 99 / 100, 215 - 90 * 99 / 100));
  close(dialog);
}

TEST_F(BkgndDialogTest, StaticsAreTransparentUnlessExcluded) {
  Background dialog(&dialogTemplate);
  dialog.m_gradient = 1;
  ASSERT_TRUE(dialog.Create());
  HWND excluded = ::GetDlgItem(dialog.m_hWnd, 1011);
  HWND other = ::GetDlgItem(dialog.m_hWnd, 1012);
  // The list is read on every WM_CTLCOLORSTATIC message, so adding to it after Create still takes
  // effect.
  dialog.m_excluded.push_back(excluded);
  HDC probe = CreateCompatibleDC(nullptr);
  auto ask = [&](HWND control) {
    // The mode is reset before each message so the check after it shows whether OnCtlColor changed
    // it.
    SetBkMode(probe, OPAQUE);
    return reinterpret_cast<HBRUSH>(SendMessageW(dialog.m_hWnd, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(probe),
                                                 reinterpret_cast<LPARAM>(control)));
  };
  EXPECT_EQ(ask(other), GetStockObject(HOLLOW_BRUSH));
  EXPECT_EQ(GetBkMode(probe), TRANSPARENT);
  // An excluded control gets whatever Default returned, which is the button-face system brush
  // here.
  EXPECT_EQ(ask(excluded), GetSysColorBrush(COLOR_BTNFACE));
  EXPECT_EQ(GetBkMode(probe), OPAQUE);
  DeleteDC(probe);
  dialog.DestroyWindow();
}

TEST_F(BkgndDialogTest, ReleasingTheBackgroundFreesItsObjects) {
  const long before = kv::ui::gdiObjectCount();
  {
    Background dialog(&dialogTemplate);
    dialog.m_gradient = 1;
    open(dialog, 30, 30);
    // If the second build did not release the first one's DC and bitmap, the object count below
    // would be higher.
    dialog.BuildBackground();  // a second build replaces the first
    close(dialog);
  }
  kv::ui::processPending();
  EXPECT_EQ(kv::ui::gdiObjectCount(), before);
}

}  // namespace
