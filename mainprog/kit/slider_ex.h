// SliderEx: the main window's owner-drawn horizontal slider (volume, rate,
// text size): a sunken track with nine ticks, a picture thumb dragged by the
// mouse, and a small label showing the value beside the thumb while it is
// dragged. SliderModel holds its arithmetic and its drag states, so they
// test without a window; SliderEx draws the model and raises its events.
//
// The arithmetic is exact: the value of a thumb position is
// Min + floor((Max - Min) * p / T) in integers, so the right end (p = T)
// gives exactly Max for every track length, and a slider no wider than its
// thumb (T <= 0) gives Min instead of dividing by zero.
#pragma once

#include <string>

#include "mainprog/kit/bmp.h"
#include "platform/ui/forms/user_control.h"

namespace kvkit {

// Rounding to the nearest integer with halves to even, as the runtime's.
int roundHalfEven(double value);
// floor(a / b) for b != 0.
long long floorDiv(long long a, long long b);

class SliderModel {
 public:
  static constexpr int kThumbWidth = 11;
  static constexpr int kThumbHeight = 21;
  static constexpr int kLabelWidth = 26;

  short Value() const { return value_; }
  short Min() const { return min_; }
  short Max() const { return max_; }
  // Each returns true when the thumb was placed anew (the view repaints).
  bool setValue(short value);
  bool setMin(short value);
  bool setMax(short value);
  // The control's width in pixels (Resize).
  void setWidth(int width);

  int width() const { return width_; }
  int track() const { return width_ - kThumbWidth; }  // T, the largest thumb position
  int thumb() const { return p_; }
  bool dragging() const { return dragging_; }
  bool labelVisible() const { return labelVisible_; }
  int labelLeft() const { return labelLeft_; }
  static int labelHeight() { return roundHalfEven(kThumbHeight / 2.0 + 4); }
  const std::u16string& caption() const { return caption_; }

  // Mouse input in pixels. Down and each move while dragging run a drag
  // step and return true with the value for ScrollEx; a move without a drag
  // returns false (the control raises its own MouseMove).
  bool mouseDown(float x, short& scrolled);
  bool mouseMove(float x, short& scrolled);
  bool mouseUp(float x, short& scrolled);

  // The value a thumb position gives.
  short valueAt(int position) const;

 private:
  void placeThumb();
  short dragStep(float x);

  short value_ = 0, min_ = 0, max_ = 0;
  int width_ = 0;
  int p_ = 0;
  bool dragging_ = false;
  bool setByDrag_ = false;
  bool labelVisible_ = false;
  int labelLeft_ = 0;
  std::u16string caption_ = u"0";
};

// The track's rows and the nine tick columns for a control of `width` x
// `height` pixels with the thumb at `p`.
struct SliderTicks {
  int columns[9];
};
SliderTicks sliderTicks(int innerWidth);

// The thumb picture: 11 x 21 pixels, a raised button pointing down, magenta
// (RGB 255, 0, 255) outside its shape. A new bitmap; the caller deletes it.
HBITMAP makeSliderThumb();

}  // namespace kvkit

class SliderEx : public kv::ui::forms::UserControl {
 public:
  SliderEx(kv::ui::forms::Container& container, std::u16string name,
           std::optional<kv::ui::forms::PropertyBag> saved = std::nullopt);
  ~SliderEx() override;

  LONG BackColor() const { return UserControl::BackColor(); }
  void setBackColor(LONG color);
  short Value() const { return model_.Value(); }
  void setValue(short value);
  short Min() const { return model_.Min(); }
  void setMin(short value);
  short Max() const { return model_.Max(); }
  void setMax(short value);
  const kvkit::SliderModel& model() const { return model_; }

  kv::ui::forms::Event<short> ScrollEx{*this};
  kv::ui::forms::Event<short, short, float, float> MouseMove{*this};

  // Draws the slider on its surface (every repaint).
  void paint();

 protected:
  void OnInitProperties() override;
  void OnReadProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnWriteProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnResize() override;
  void OnMouseDown(short button, short shift, float x, float y) override;
  void OnMouseMove(short button, short shift, float x, float y) override;
  void OnMouseUp(short button, short shift, float x, float y) override;

 private:
  kvkit::SliderModel model_;
  HBITMAP thumb_ = nullptr;
  CBmp bmp_;
  bool resizing_ = false;
};
