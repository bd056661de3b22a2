// FrameX: the etched groove, pixel by pixel, and its colour rules.
#include "mainprog/kit/frame_x.h"

#include <gtest/gtest.h>

#include "platform/ui/core/application.h"
#include "platform/ui/forms/form.h"

namespace {

class FrameForm : public kv::ui::forms::Form {
 public:
  // Pixel scale makes Move take pixels, so the frame is 40 by 30, and the test's points are in the
  // frame's own DC.
  explicit FrameForm(kv::ui::forms::PropertyBag bag) : Form(u"Form_Frame") {
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    frame.emplace(*this, u"Frame_D", bag);
    frame->Move(5, 5, 40, 30);
  }
  std::optional<FrameX> frame;
};

TEST(FrameX, DrawsTheGrooveWithAWhiteBottomRightCorner) {
  kv::ui::initialize();
  FrameForm form({});
  form.Load();
  HDC dc = form.frame->hDC();
  constexpr COLORREF grey = 0x818181, white = 0xFFFFFF, panel = 0xE0E0E0;
  struct Case {
    int x, y;
    COLORREF color;
  };
  // The outer line is grey along the top and left and white along the right and bottom, corners
  // included. One pixel in, the inner line has the colours swapped. The interior shows the back
  // colour.
  const Case cases[] = {
      {0, 0, grey},  {20, 0, grey},  {0, 15, grey},  {39, 0, white}, {39, 29, white}, {20, 29, white},
      {1, 1, white}, {20, 1, white}, {1, 15, white}, {20, 28, grey}, {38, 15, grey},  {20, 15, panel},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.color) << c.x << "," << c.y;
  // Setting a system colour through the setter stores its current RGB value and repaints the
  // interior, while the groove keeps its colours.
  form.frame->setBackColor(static_cast<LONG>(0x8000000F));  // a system colour: its value now
  EXPECT_EQ(form.frame->BackColor(), static_cast<LONG>(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(GetPixel(dc, 20, 15), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(GetPixel(dc, 39, 29), white);
  form.Unload();
}

TEST(FrameX, ASavedSystemColourIsAppliedAsStored) {
  kv::ui::initialize();
  // A value loaded from saved properties keeps its system-colour form, unlike the setter, and is
  // written back out with the other properties.
  FrameForm form(kv::ui::forms::PropertyBag{{u"BackColor", int32_t(0x8000000F)}});
  form.Load();
  EXPECT_EQ(form.frame->BackColor(), static_cast<LONG>(0x8000000F));
  EXPECT_TRUE(form.frame->WriteProperties().contains(u"BackColor"));
  form.Unload();
}

}  // namespace
