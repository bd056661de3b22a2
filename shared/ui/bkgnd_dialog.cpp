/*
 * Paints a dialog's client area with a bitmap or a vertical gradient and lets its static controls
 * show that background through. BuildBackground draws the chosen background once into a memory DC
 * and bitmap held in cacheDc_, cacheBitmap_ and cacheOld_. OnEraseBkgnd copies that cache after
 * the default erase, or paints directly when no cache exists. ReleaseBackground undoes a build; it
 * runs before each new build and in the destructor, so no build's GDI objects outlive it.
 * OnCtlColor gives statics outside m_excluded a hollow brush and a transparent text background.
 */
#include "shared/ui/bkgnd_dialog.h"

#include <algorithm>

// This map routes WM_CTLCOLOR and WM_ERASEBKGND to OnCtlColor and OnEraseBkgnd.
KV_BEGIN_MESSAGE_MAP(CBkgndDialog, CDialog)
KV_ON_WM_CTLCOLOR()
KV_ON_WM_ERASEBKGND()
KV_END_MESSAGE_MAP()

CBkgndDialog::~CBkgndDialog() {
  ReleaseBackground();
  m_excluded.clear();
  // m_bkBitmap belongs to the dialog, so it is deleted here after the cache is gone.
  if (m_bkBitmap) DeleteObject(m_bkBitmap);
}

SIZE CBkgndDialog::clientSize() const {
  RECT rc{};
  ::GetClientRect(m_hWnd, &rc);
  // GetClientRect always gives left and top as 0, so right and bottom are the width and height.
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void CBkgndDialog::BuildBackground() {
  // A second build replaces the first instead of leaking it.
  ReleaseBackground();
  const SIZE size = clientSize();
  // The window DC serves only as the model for the compatible DC and bitmap, and is released at
  // the end.
  HDC window = ::GetDC(m_hWnd);
  cacheDc_ = CreateCompatibleDC(window);
  if (cacheDc_) {
    cacheBitmap_ = CreateCompatibleBitmap(window, size.cx, size.cy);
    // The DC's previous object is saved so that ReleaseBackground can select it back before
    // deleting the bitmap.
    if (cacheBitmap_) cacheOld_ = SelectObject(cacheDc_, cacheBitmap_);
    // When a bitmap mode is set it wins over the gradient flag.
    if (m_bkMode != kNone)
      DrawBitmap(cacheDc_);
    else if (m_gradient)
      DrawGradient(cacheDc_);
  }
  ::ReleaseDC(m_hWnd, window);
}

void CBkgndDialog::ReleaseBackground() {
  // GDI will not delete a bitmap while it is still selected into a DC, so the old object goes back
  // first.
  if (cacheDc_ && cacheOld_) SelectObject(cacheDc_, cacheOld_);
  if (cacheBitmap_) DeleteObject(cacheBitmap_);
  if (cacheDc_) DeleteDC(cacheDc_);
  // Clearing the handles makes a second call, such as the one in the destructor, do nothing.
  cacheDc_ = nullptr;
  cacheBitmap_ = nullptr;
  cacheOld_ = nullptr;
}

BOOL CBkgndDialog::OnEraseBkgnd(HDC dc) {
  // The default erase paints the dialog's normal colour, which stays visible wherever the bitmap
  // does not reach.
  Default();
  // The cache is used only when its bitmap was made. Its size is the client size at the time
  // BuildBackground ran.
  if (cacheDc_ && cacheBitmap_) {
    const SIZE size = clientSize();
    BitBlt(dc, 0, 0, size.cx, size.cy, cacheDc_, 0, 0, SRCCOPY);
  } else if (m_bkMode != kNone) {
    DrawBitmap(dc);
  } else if (m_gradient) {
    DrawGradient(dc);
  }
  // TRUE tells the system that the background has been erased.
  return TRUE;
}

HBRUSH CBkgndDialog::OnCtlColor(HDC dc, HWND window, UINT kind) {
  // Default's brush is returned for every control that is not made transparent.
  const auto brush = reinterpret_cast<HBRUSH>(Default());
  if (kind != kv::ui::CTLCOLOR_STATIC) return brush;
  if (std::find(m_excluded.begin(), m_excluded.end(), window) != m_excluded.end()) return brush;
  // With a transparent text background and a hollow brush, the painted background shows through
  // the static control.
  SetBkMode(dc, TRANSPARENT);
  return static_cast<HBRUSH>(GetStockObject(HOLLOW_BRUSH));
}

void CBkgndDialog::DrawBitmap(HDC dc) {
  BITMAP bm{};
  // GetObjectW fails on a handle that is not a valid bitmap, and then nothing is drawn.
  if (!m_bkBitmap || !GetObjectW(m_bkBitmap, sizeof bm, &bm)) return;
  const int w = bm.bmWidth, h = bm.bmHeight;
  // A bitmap without extent would tile for ever.
  if (w <= 0 || h <= 0) return;
  const SIZE client = clientSize();
  const int W = client.cx, H = client.cy;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, m_bkBitmap);
  switch (m_bkMode) {
    case kTile:
      // Each block is the client's size; later tiles cover what an earlier
      // one drew beyond the bitmap.
      for (int y = 0; y < H; y += h)
        for (int x = 0; x < W; x += w) BitBlt(dc, x, y, W, H, source, 0, 0, SRCCOPY);
      break;
    case kCentre: {
      // As a worked example, w = 20 and W = 100 give x = 40, while a bitmap as wide as the client
      // or wider starts at 0.
      const int x = w < W ? (W - w) / 2 : 0;
      const int y = h < H ? (H - h) / 2 : 0;
      BitBlt(dc, x, y, W, H, source, 0, 0, SRCCOPY);
      break;
    }
    case kStretch:
      // The whole bitmap, w by h, is scaled to fill the client area.
      StretchBlt(dc, 0, 0, W, H, source, 0, 0, w, h, SRCCOPY);
      break;
    default:
      break;
  }
  // The source DC gets back its own object, so m_bkBitmap is no longer selected and can be deleted
  // later.
  SelectObject(source, old);
  DeleteDC(source);
}

void CBkgndDialog::DrawGradient(HDC dc) {
  const SIZE client = clientSize();
  const int H = client.cy;
  // A zero height would divide by zero in the row colour calculation.
  if (H <= 0) return;
  const int r0 = GetRValue(m_topColor), g0 = GetGValue(m_topColor), b0 = GetBValue(m_topColor);
  const int r1 = GetRValue(m_bottomColor), g1 = GetGValue(m_bottomColor), b1 = GetBValue(m_bottomColor);
  // Row i gets c0 + (c1 − c0)·i/H. For example, going from 182 to 80 over 100 rows, row 1 gives
  // 182 + (−102)/100 = 181.
  for (int i = 0; i < H; ++i) {
    // Integer division truncates toward zero: the last row falls short of
    // the bottom colour.
    const COLORREF colour = RGB(static_cast<BYTE>(r0 + (r1 - r0) * i / H), static_cast<BYTE>(g0 + (g1 - g0) * i / H),
                                static_cast<BYTE>(b0 + (b1 - b0) * i / H));
    // A brush is made and deleted for each row, so painting leaves no GDI objects behind.
    HBRUSH brush = CreateSolidBrush(colour);
    RECT row{0, i, client.cx, i + 1};
    FillRect(dc, &row, brush);
    DeleteObject(brush);
  }
}
