// SliderEx: the drag arithmetic in exact integers (the right end gives Max
// for every track length), the thumb placement, the label's side, the
// ticks, and the control's events on a form.
#include "mainprog/kit/slider_ex.h"

#include <gtest/gtest.h>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/forms/form.h"

namespace {

using kvkit::SliderModel;

struct Range {
  short min, max;
};
// The main window's ranges (volume and rate 0..100, text size 12..74) and a
// few that stress the signs.
constexpr Range kRanges[] = {{0, 100}, {12, 74}, {-10, 10}, {0, 1}, {-32768, 32767}, {50, 50}, {10, -10}};

TEST(SliderModel, EndsGiveMinAndExactlyMaxForEveryTrackLength) {
  for (const Range& r : kRanges) {
    for (int track = 1; track <= 400; ++track) {
      SliderModel m;
      m.setMax(r.max);
      m.setMin(r.min);
      m.setWidth(track + SliderModel::kThumbWidth);
      short v = 0;
      m.mouseDown(-100, v);  // far left
      EXPECT_EQ(v, std::min(r.min, r.max)) << r.min << ".." << r.max << " T=" << track;
      m.mouseMove(10000, v);  // far right
      ASSERT_EQ(v, r.max) << r.min << ".." << r.max << " T=" << track;
      EXPECT_EQ(m.Value(), r.max);
      // Between the ends the value never leaves the range and never falls.
      short last = std::numeric_limits<short>::min();
      for (int p = 0; p <= track && r.max >= r.min; ++p) {
        const short at = m.valueAt(p);
        ASSERT_GE(at, r.min);
        ASSERT_LE(at, r.max);
        ASSERT_GE(at, last);
        last = at;
      }
    }
  }
}

TEST(SliderModel, NoTrackGivesMinWithoutDividingByZero) {
  for (int width : {0, 5, SliderModel::kThumbWidth}) {
    SliderModel m;
    m.setMax(74);
    m.setMin(12);
    m.setWidth(width);
    short v = -1;
    m.mouseDown(3, v);
    EXPECT_EQ(v, 12) << width;
    EXPECT_EQ(m.thumb(), 0);
  }
}

TEST(SliderModel, ValueIsClampedToMaxAndPlacesTheThumb) {
  SliderModel m;
  m.setMax(74);
  m.setMin(12);
  m.setWidth(127);  // T = 116
  struct Case {
    short value;
    short stored;
    int thumb;
  };
  const Case cases[] = {{12, 12, 0}, {74, 74, 116}, {500, 74, 116}, {43, 43, 58}, {13, 13, 1}};
  for (const Case& c : cases) {
    m.setValue(c.value);
    EXPECT_EQ(m.Value(), c.stored) << c.value;
    EXPECT_EQ(m.thumb(), c.thumb) << c.value;
  }
  m.setValue(74);
  m.setMin(0);  // the thumb stays until Value, Max or the size changes
  EXPECT_EQ(m.thumb(), 116);
  m.setMax(148);
  EXPECT_EQ(m.thumb(), 58);
}

TEST(SliderModel, PressCentresTheThumbAndTheLabelJumpsLeftNearTheEnd) {
  SliderModel m;
  m.setMax(100);
  m.setWidth(80);  // T = 69
  struct Case {
    float x;
    int thumb;
    int label;
  };
  const Case cases[] = {
      {20, 14, 25},  // 20 - 5.5 = 14.5 rounds to 14 (halves to even); label right of the thumb
      {21, 16, 27},  // 15.5 rounds to 16
      {48, 42, 53},  // 53 + 26 = 79 still fits
      {49, 44, 18},  // 44 + 11 + 26 = 81 > 80: left of the thumb
      {200, 69, 43},
  };
  for (const Case& c : cases) {
    short v = 0;
    m.mouseDown(c.x, v);
    EXPECT_EQ(m.thumb(), c.thumb) << c.x;
    EXPECT_EQ(m.labelLeft(), c.label) << c.x;
    EXPECT_TRUE(m.labelVisible());
    m.mouseUp(c.x, v);
    EXPECT_FALSE(m.labelVisible());
  }
}

TEST(SliderModel, MovesWithoutADragAreTheHostsAndTicksStandWhereTheyShould) {
  SliderModel m;
  m.setWidth(127);
  short v = 0;
  EXPECT_FALSE(m.mouseMove(30, v));
  const kvkit::SliderTicks t = kvkit::sliderTicks(127);
  const std::vector<int> got(std::begin(t.columns), std::end(t.columns));
  EXPECT_EQ(got, (std::vector<int>{0, 16, 32, 48, 63, 79, 94, 110, 126}));
}

class SliderForm : public kv::ui::forms::Form {
 public:
  SliderForm() : Form(u"Form_Slider") {
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    Move(0, 0, 3000, 1500);
    slider.Move(10, 10, 127, 30);
  }
  SliderEx slider{*this, u"Slider_FontSz",
                  kv::ui::forms::PropertyBag{{u"Min", int32_t{12}}, {u"Max", int32_t{74}}, {u"Value", int32_t{12}}}};
};

TEST(SliderEx, DragsRaiseScrollExAndTheHeightFollowsTheThumb) {
  kv::ui::initialize();
  SliderForm form;
  std::vector<short> scrolled;
  int moves = 0;
  form.slider.ScrollEx.bind([&](short& v) { scrolled.push_back(v); });
  form.slider.MouseMove.bind([&](short&, short&, float&, float&) { ++moves; });
  form.Load();
  RECT rc{};
  GetClientRect(form.slider.hWnd(), &rc);
  EXPECT_EQ(rc.right, 127);
  EXPECT_EQ(rc.bottom, 22);  // 21 pixels in twips plus 10 twips
  EXPECT_EQ(form.slider.model().thumb(), 0);
  SendMessageW(form.slider.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(50, 5));
  EXPECT_EQ(moves, 1);
  SendMessageW(form.slider.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(0, 5));
  SendMessageW(form.slider.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(126, 5));
  SendMessageW(form.slider.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(126, 5));
  EXPECT_EQ(moves, 1);  // none during the drag
  EXPECT_EQ(scrolled, (std::vector<short>{12, 74, 74}));
  EXPECT_EQ(form.slider.Value(), 74);
  form.slider.setBackColor(static_cast<LONG>(0x8000000F));
  EXPECT_EQ(form.slider.BackColor(), static_cast<LONG>(GetSysColor(COLOR_BTNFACE)));
  form.Unload();
}

}  // namespace
