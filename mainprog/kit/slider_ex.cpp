/*
 * Implements an owner-drawn horizontal slider in two layers. SliderModel keeps the value, range,
 * width and drag state, and turns pointer positions into values with integer floor division.
 * SliderEx persists the properties, sizes itself to the thumb, paints the track, ticks, thumb and
 * value label, and raises ScrollEx. Mouse input goes from SliderEx's handlers into the model's
 * mouseDown, mouseMove and mouseUp, each of which runs dragStep; the control then raises the event
 * and repaints. Property setters go the other way: the model places the thumb from the value, and
 * the control repaints when the thumb moved.
 */
#include "mainprog/kit/slider_ex.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "platform/ui/core/window_api.h"

namespace kvkit {

// std::nearbyint follows the current floating-point rounding mode, so halves go to even only while
// that mode is round-to-nearest: 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }  // FE_TONEAREST

long long floorDiv(long long a, long long b) {
  long long q = a / b;
  // Division truncates toward zero, so a nonzero remainder with operands of opposite signs means
  // the quotient was rounded up and one is taken off: -7 / 2 gives -3, corrected to -4.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

short SliderModel::valueAt(int position) const {
  const int t = track();
  if (t <= 0) return min_;  // no travel: the one position is the left end
  // The product is widened to long long before dividing. With Min 0, Max 100 and width 61 (T =
  // 50), position 25 gives floor(100 * 25 / 50) = 50 and position 50 gives exactly 100.
  return static_cast<short>(min_ + floorDiv(static_cast<long long>(max_ - min_) * position, t));
}

bool SliderModel::setValue(short value) {
  // Only the upper bound is applied: a value above Max is stored as Max.
  value_ = std::min(value, max_);
  // During a drag, dragStep has already put the thumb under the pointer; placing it from the value
  // would move it to the floor position instead, so it stays put and false is returned.
  if (setByDrag_) return false;
  placeThumb();
  return true;
}

bool SliderModel::setMin(short value) {
  min_ = value;
  return false;  // the thumb stays until the next Value, Max or size change
}

bool SliderModel::setMax(short value) {
  max_ = value;
  placeThumb();
  return true;
}

void SliderModel::setWidth(int width) {
  // Re-placing after a width change keeps the thumb at the same value on the new track length.
  width_ = width;
  placeThumb();
}

// p = floor((Value - Min) * T / (Max - Min)), kept on the track.
void SliderModel::placeThumb() {
  // Max equal to Min would divide by zero, so the thumb keeps its last position.
  if (max_ == min_) return;
  const int t = std::max(0, track());
  // Value 25, Min 0, Max 100 and width 61 give T = 50 and p = floor(25 * 50 / 100) = 12; a value
  // below Min gives a negative position, which the clamp turns into 0.
  const long long position = floorDiv(static_cast<long long>(value_ - min_) * t, max_ - min_);
  p_ = static_cast<int>(std::clamp<long long>(position, 0, t));
}

short SliderModel::dragStep(float x) {
  const int t = std::max(0, track());
  // The thumb is centred on the pointer: x = 20.5 gives 20.5 - 5.5 = 15; x = 3 gives -2.5, rounded
  // to -2 and clamped to 0.
  p_ = std::clamp(roundHalfEven(x - kThumbWidth / 2.0), 0, t);
  // The label sits right of the thumb unless it would run past the control, and then left of it:
  // width 111 and p = 80 give 11 + 80 + 26 = 117 > 111, so the label starts at 54.
  labelLeft_ = kThumbWidth + p_ + kLabelWidth > width_ ? p_ - kLabelWidth : p_ + kThumbWidth;
  labelVisible_ = true;
  // setByDrag_ brackets the call so that setValue stores and caps the value without re-placing the
  // thumb.
  setByDrag_ = true;
  setValue(valueAt(p_));
  setByDrag_ = false;
  // std::to_string yields only ASCII digits and a minus sign, so copying each char into the UTF-16
  // caption is exact.
  const std::string digits = std::to_string(value_);
  caption_.assign(digits.begin(), digits.end());
  return value_;
}

bool SliderModel::mouseDown(float x, short& scrolled) {
  // A press always starts a drag, wherever the pointer is, and always yields a value.
  dragging_ = true;
  scrolled = dragStep(x);
  return true;
}

bool SliderModel::mouseMove(float x, short& scrolled) {
  if (!dragging_) return false;
  scrolled = dragStep(x);
  return true;
}

bool SliderModel::mouseUp(float x, short& scrolled) {
  // The final step runs only when a drag was under way; the label is hidden either way, and the
  // return value says whether scrolled was written.
  bool stepped = false;
  if (dragging_) {
    dragging_ = false;
    scrolled = dragStep(x);
    stepped = true;
  }
  labelVisible_ = false;
  return stepped;
}

SliderTicks sliderTicks(int innerWidth) {
  // r is the last pixel column, and the nine columns split 0..r into eighths, each rounded half to
  // even. For innerWidth 101: r = 100, h = 50, q = 25, t = 75, and the columns are 0, 12, 25, 38,
  // 50, 62, 75, 88 and 100.
  const int r = innerWidth - 1;
  const int h = roundHalfEven(r / 2.0), q = roundHalfEven(r / 4.0), t = roundHalfEven(r / 2.0 + r / 4.0);
  auto m = [](int s, int o) { return roundHalfEven(s / 2.0 + o); };
  return {{0, m(q, 0), m(h, 0), m(q, q), m(r, 0), m(q, h), m(h, h), m(q, t), r}};
}

HBITMAP makeSliderThumb() {
  constexpr int w = SliderModel::kThumbWidth, hgt = SliderModel::kThumbHeight;
  constexpr uint32_t magenta = 0xFF00FF, white = 0xFFFFFF, dark = 0x404040, mid = 0x808080, face = 0xD4D0C8;
  uint32_t pixels[hgt][w];
  // paint() passes magenta to PasteHandleTransparent as the transparent colour, so every pixel
  // left magenta is not drawn.
  for (auto& row : pixels) std::fill(std::begin(row), std::end(row), magenta);
  // Rows 0 to 15 form the body: face colour, a white left column, a dark column 10, and a mid-grey
  // column 9 below the top row.
  for (int y = 0; y <= 15; ++y) {
    for (int x = 0; x < w; ++x) pixels[y][x] = face;
    pixels[y][0] = white;
    pixels[y][10] = dark;
    if (y >= 1) pixels[y][9] = mid;
  }
  for (int x = 0; x <= 9; ++x) pixels[0][x] = white;
  // Rows 16 to 20 form the point, inset 1 to 5 pixels. Row 19 spans columns 4 to 6, and at row 20
  // left and right meet at column 5, which becomes a single dark pixel.
  for (int y = 16; y <= 20; ++y) {
    const int inset = y - 15;  // one pixel narrower on each side per row
    const int left = inset, right = w - 1 - inset;
    if (left == right) {
      pixels[y][left] = dark;
      continue;
    }
    for (int x = left; x <= right; ++x) pixels[y][x] = face;
    pixels[y][left] = white;
    pixels[y][right] = dark;
    pixels[y][right - 1] = mid;
  }
  // Rows of 32-bit pixels, top row first, as CreateBitmap takes them.
  return CreateBitmap(w, hgt, 1, 32, pixels);
}

}  // namespace kvkit

using kv::ui::forms::PropertyBag;

namespace {
constexpr LONG kSilver = 0xC0C0C0;
}

// Pixel scale mode makes mouse x and ScaleWidth arrive in pixels, the unit SliderModel works in.
// The thumb bitmap is made once here and is owned until the destructor deletes it.
SliderEx::SliderEx(kv::ui::forms::Container& container, std::u16string name, std::optional<PropertyBag> saved)
    : UserControl(container, std::move(name), std::move(saved)) {
  setScaleMode(kv::ui::forms::ScaleMode::Pixels);
  setAutoRedraw(true);
  thumb_ = kvkit::makeSliderThumb();
}

SliderEx::~SliderEx() {
  if (thumb_) DeleteObject(thumb_);
}

void SliderEx::OnInitProperties() { UserControl::setBackColor(kSilver); }

// Max is read before Value because setValue caps the value at max_, so reading Value while Max was
// still 0 would cap it at 0. Min re-places nothing, and Value then places the thumb with all three
// known.
void SliderEx::OnReadProperties(PropertyBag& bag) {
  UserControl::setBackColor(bag.readInt(u"BackColor", kSilver));  // as stored, untranslated
  model_.setMax(static_cast<short>(bag.readInt(u"Max", 0)));
  model_.setMin(static_cast<short>(bag.readInt(u"Min", 0)));
  model_.setValue(static_cast<short>(bag.readInt(u"Value", 0)));
}

void SliderEx::OnWriteProperties(PropertyBag& bag) {
  bag.WriteProperty(u"BackColor", int32_t{BackColor()}, int32_t{kSilver});
  bag.WriteProperty(u"Value", int32_t{model_.Value()}, int32_t{0});
  bag.WriteProperty(u"Min", int32_t{model_.Min()}, int32_t{0});
  bag.WriteProperty(u"Max", int32_t{model_.Max()}, int32_t{0});
}

// The colour goes through kv::ui::translateColor before it is stored, unlike the raw value read in
// OnReadProperties.
void SliderEx::setBackColor(LONG color) {
  UserControl::setBackColor(static_cast<LONG>(kv::ui::translateColor(color)));
  paint();
}

void SliderEx::setValue(short value) {
  // setByDrag_ is set only inside dragStep, so a call from here always re-places the thumb, and
  // the event and repaint follow.
  if (model_.setValue(value)) {
    PropertyChanged(u"Value");
    paint();
  }
}

void SliderEx::setMin(short value) {
  // The model does not move the thumb for a new Min, so there is nothing to repaint.
  model_.setMin(value);
  PropertyChanged(u"Min");
}

void SliderEx::setMax(short value) {
  model_.setMax(value);
  paint();
  PropertyChanged(u"Max");
}

void SliderEx::OnResize() {
  // Size() triggers Resize again; the flag makes that nested call return at once, so only this
  // outer call sets the model width and paints.
  if (resizing_) return;
  resizing_ = true;
  // The height follows the thumb: its pixels in twips plus 10 twips.
  Size(Width() * (container_.containerScaleMode() == kv::ui::forms::ScaleMode::Pixels ? 15 : 1),
       kvkit::SliderModel::kThumbHeight * kv::ui::forms::kTwipsPerPixel + 10);
  resizing_ = false;
  model_.setWidth(kvkit::roundHalfEven(ScaleWidth()));
  paint();
}

void SliderEx::paint() {
  if (!hWnd()) return;
  Cls();
  HDC dc = hDC();
  const int p = model_.thumb(), w = kvkit::SliderModel::kThumbWidth;
  // a = round(21 / 2 + 4) = round(14.5) = 14 is the track's top row; labelHeight gives the same
  // number.
  const int a = kvkit::roundHalfEven(kvkit::SliderModel::kThumbHeight / 2.0 + 4);
  const int r = kvkit::roundHalfEven(ScaleWidth()) - 1;
  const int h = kvkit::roundHalfEven(ScaleHeight());
  struct Line {
    COLORREF color;
    int x1, y1, x2, y2;
  };
  constexpr COLORREF grey = 0x818181, white = 0xFFFFFF, black = 0, silver = 0xC0C0C0;
  // Each track line is split at the thumb: the left part stops before p and the right part starts
  // at p + w. With r = 110 and p = 40, the thumb alone fills columns 40 to 50.
  const Line lines[] = {
      {grey, 0, a, p, a},
      {grey, p + w, a, r, a},
      {grey, 0, a, 0, a + 2},
      {white, r, a, r, a + 3},
      {white, 0, a + 2, p, a + 2},
      {white, p + w, a + 2, r, a + 2},
      {black, 1, a + 1, p - 1, a + 1},
      {black, p + w, a + 1, r - 1, a + 1},
      {silver, 1, a + 2, p - 1, a + 2},
      {silver, p + w, a + 2, r - 1, a + 2},
      {silver, r - 1, a + 1, r - 1, a},
  };
  for (const Line& l : lines) {
    // Each line gets its own pen, and the previous object is selected back before the pen is
    // deleted, because GDI will not delete a pen still selected into a DC.
    HPEN pen = CreatePen(PS_SOLID, 1, l.color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, l.x1, l.y1, nullptr);
    LineTo(dc, l.x2, l.y2);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  HPEN tickPen = CreatePen(PS_SOLID, 1, black);
  HGDIOBJ old = SelectObject(dc, tickPen);
  // LineTo leaves out its end point, so each tick covers the three rows h - 3 to h - 1.
  for (int x : kvkit::sliderTicks(r + 1).columns) {
    MoveToEx(dc, x, h - 3, nullptr);
    LineTo(dc, x, h);
  }
  SelectObject(dc, old);
  DeleteObject(tickPen);
  // The thumb is pasted last so it covers the track, with magenta as its transparent colour.
  bmp_.PasteHandleTransparent(dc, p, 0, thumb_, 0xFF00FF, w, kvkit::SliderModel::kThumbHeight);
  if (model_.labelVisible()) {
    // L_Msg: a bordered label in the window colours, the value centred.
    RECT rc{model_.labelLeft(), 0, model_.labelLeft() + kvkit::SliderModel::kLabelWidth,
            kvkit::SliderModel::labelHeight()};
    FillRect(dc, &rc, GetSysColorBrush(COLOR_WINDOW));
    HBRUSH frame = CreateSolidBrush(0);
    FrameRect(dc, &rc, frame);
    DeleteObject(frame);
    kv::ui::forms::StdFont font;
    font.Name = u"Arial";
    font.Size = 8.25;
    HFONT f = font.create();
    HGDIOBJ oldFont = SelectObject(dc, f);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, model_.caption().c_str(), -1, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    SelectObject(dc, oldFont);
    DeleteObject(f);
  }
  InvalidateRect(hWnd(), nullptr, FALSE);
}

void SliderEx::OnMouseDown(short, short, float x, float) {
  short value = 0;
  model_.mouseDown(x, value);
  // Any button starts a drag; capturing the mouse keeps move and release messages coming if the
  // pointer leaves the control during the drag.
  SetCapture(hWnd());
  ScrollEx.raise(value);  // the thumb is drawn on the next move or at release
}

void SliderEx::OnMouseMove(short button, short shift, float x, float y) {
  short value = 0;
  // Only a drag raises ScrollEx and repaints; any other move is passed on as the control's own
  // MouseMove event.
  if (model_.mouseMove(x, value)) {
    ScrollEx.raise(value);
    paint();
    return;
  }
  MouseMove(button, shift, x, y);
}

void SliderEx::OnMouseUp(short, short, float x, float) {
  ReleaseCapture();
  short value = 0;
  // ScrollEx fires only when a drag ended here; the paint runs either way so that the now-hidden
  // label disappears.
  if (model_.mouseUp(x, value)) ScrollEx.raise(value);
  paint();
}
