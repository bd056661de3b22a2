/*
 * A panel control that paints a two-pixel etched groove over its back colour. It draws in pixels
 * with auto-redraw on. Initialising, loading and saving properties route the back colour through
 * the property bag, with the panel grey as the default. Setting the colour or the enabled state
 * repaints, and so does every resize.
 */
#include "mainprog/kit/frame_x.h"

#include "platform/ui/core/window_api.h"

namespace {
constexpr LONG kPanel = 0xE0E0E0;
}

FrameX::FrameX(kv::ui::forms::Container& container, std::u16string name,
               std::optional<kv::ui::forms::PropertyBag> saved)
    : UserControl(container, std::move(name), std::move(saved)) {
  // In pixel scale, the ScaleWidth and ScaleHeight that paint reads are in the same units as its
  // GDI line coordinates.
  setScaleMode(kv::ui::forms::ScaleMode::Pixels);
  setAutoRedraw(true);
}

void FrameX::OnInitProperties() { UserControl::setBackColor(kPanel); }

void FrameX::OnReadProperties(kv::ui::forms::PropertyBag& bag) {
  // This calls the base setter directly, so a loaded colour is neither passed through
  // translateColor nor painted here.
  UserControl::setBackColor(bag.readInt(u"BackColor", kPanel));  // as stored
}

void FrameX::OnWriteProperties(kv::ui::forms::PropertyBag& bag) {
  bag.WriteProperty(u"BackColor", int32_t{BackColor()}, int32_t{kPanel});
}

void FrameX::setBackColor(LONG color) {
  UserControl::setBackColor(static_cast<LONG>(kv::ui::translateColor(color)));
  paint();
}

void FrameX::setEnabled(bool enabled) {
  Control::setEnabled(enabled);
  paint();
}

// Eight lines, each without its end point: the outer ring grey at the top
// and left and white at the bottom and right, the inner ring the reverse.
void FrameX::paint() {
  // Without a window there is no device context to draw on, so nothing is cleared or drawn.
  if (!hWnd()) return;
  Cls();
  HDC dc = hDC();
  const int w = static_cast<int>(ScaleWidth()), h = static_cast<int>(ScaleHeight());
  // a and b are the last column and row: with a width of 100, a is 99. The white right edge runs
  // to b + 1 because LineTo leaves out its end point, so the corner pixel (a, b) still gets drawn.
  const int a = w - 1, b = h - 1;
  constexpr COLORREF grey = 0x818181, white = 0xFFFFFF;
  struct Line {
    COLORREF color;
    int x1, y1, x2, y2;
  };
  const Line lines[] = {
      {grey, 0, 0, a, 0},      {grey, 0, 0, 0, b},      {white, a, 0, a, b + 1},        {white, 0, b, a, b},
      {white, 1, 1, a - 1, 1}, {white, 1, 1, 1, b - 1}, {grey, 1, b - 1, a - 1, b - 1}, {grey, a - 1, 1, a - 1, b}};
  for (const Line& l : lines) {
    // Each line makes its own pen and restores the previous selection before deleting it, so a
    // selected pen is never deleted.
    HPEN pen = CreatePen(PS_SOLID, 1, l.color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, l.x1, l.y1, nullptr);
    LineTo(dc, l.x2, l.y2);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  // The FALSE argument means the background is not erased when the window is asked to show the new
  // drawing.
  InvalidateRect(hWnd(), nullptr, FALSE);
}
