// CTooltip: the tool text's line breaks, the refused styles and icons, the
// colours, a second creation and a label's rectangle.
#include "mainprog/kit/tooltip.h"

#include <gtest/gtest.h>

#include "platform/ui/core/application.h"
#include "platform/ui/forms/standard_controls.h"

namespace {

TEST(CTooltip, ToolTextBreaksLinesOnlyUnderATitle) {
  // '|' becomes a line break only when a title is given; without a title the break becomes a
  // single space.
  EXPECT_EQ(CTooltip::toolText(u"開啟|檔案", true), u"開啟\r\n檔案");
  EXPECT_EQ(CTooltip::toolText(u"開啟|檔案", false), u"開啟 檔案");
}

class TipForm : public kv::ui::forms::Form {
 public:
  TipForm() : Form(u"Form_Tips") {
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    box.Move(0, 0, 50, 50);
  }
  kv::ui::forms::PictureBox box{*this, u"PicRole"};
};

TEST(CTooltip, CreatesOneWindowWithTheGivenLookOrRefuses) {
  kv::ui::initialize();
  TipForm form;
  form.Load();
  CTooltip tip;
  // The refusal comes before any window is made.
  EXPECT_EQ(tip.Create(form.box, u"a", 0, false, 0, u"", 0, 0xFFFFFF, -1, -1), nullptr);  // no owner form
  tip.setFormX(&form);
  struct Case {
    LONG style, icon;
    bool made;
  };
  // Style 2 and icon 4 are refused; 1, 64 and 65 with icons 1 to 3 are accepted, one Create after
  // another on the same object.
  for (const Case& c : {Case{2, 0, false}, Case{0, 4, false}, Case{64, 1, true}, Case{65, 3, true}, Case{1, 0, true}}) {
    HWND w = tip.Create(form.box, u"tip", c.style, false, c.icon, u"T", 0, 0xFFFFFF, 500, 3000);
    EXPECT_EQ(w != nullptr, c.made) << c.style << "/" << c.icon;
  }
  // Equal colours: button text on the tooltip background.
  ASSERT_NE(tip.Create(form.box, u"second", 64, true, 0, u"", 0x123456, 0x123456, -1, -1), nullptr);
  EXPECT_EQ(tip.ForeCol(), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(tip.BackCol(), GetSysColor(COLOR_INFOBK));
  // Centered is kept from the last Create, which was called with true.
  EXPECT_TRUE(tip.Centered());
  EXPECT_EQ(tip.InitialText(), u"tip");  // the first text this object was given
  const kv::ui::TipState state = kv::ui::tooltipState(tip.window());
  // Style 64 is the balloon style.
  EXPECT_TRUE(state.balloon);
  tip.Remove();
  EXPECT_EQ(tip.window(), nullptr);
  // Remove gives the box the text of the last Create.
  EXPECT_EQ(form.box.ToolTipText(), u"second");

  CTooltip label;
  label.setFormX(&form);
  ASSERT_NE(
      label.AddLabel(form.box, form.hWnd(), 10, 20, 40, 15, nullptr, u"label", 0, false, 0, u"", 0, 0xFFFFFF, -1, -1),
      nullptr);
  // With the form as the label container, the tool rectangle is the given x and y plus width and
  // height: 10 + 40 and 20 + 15.
  const RECT expected{10, 20, 50, 35};
  EXPECT_EQ(label.toolRect().left, expected.left);
  EXPECT_EQ(label.toolRect().bottom, expected.bottom);
  EXPECT_EQ(label.toolRect().right, expected.right);
  form.Unload();
}

}  // namespace
