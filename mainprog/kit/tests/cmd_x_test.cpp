// CmdX: the layout arithmetic, the gradient rows, the border colours and the
// order of events and drawings of the hover/press state machine.
#include "mainprog/kit/cmd_x.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/core/application.h"
#include "platform/ui/forms/form.h"

namespace {

using kvkit::CmdXEvent;

TEST(CmdXLayout, PlacesCaptionAndPictureByCodeAndOffset) {
  struct Case {
    int code, offsetX;
    float x, y;
  };
  // A button 100 x 30 with a caption 40 x 12.
  const Case cases[] = {
      {4, 3, 33, 9},                                                // centre, middle: floor(30 + 3)
      {6, 3, 61, 1},                                                // right, top: 100 - 40 - 2 + 3
      {0, 0, 1, 1},  {2, 0, 1, 17}, {8, -5, 53, 17}, {9, 2, 3, 1},  // outside 0..8: top left, offset added once
  };
  // The cases imply a caption left column of 1, a right-aligned column of 100 - 40 - 2 = 58 and a
  // centre column of 30, and a top row of 1, a middle row of 9 and a bottom row of 30 - 12 - 1 =
  // 17. offsetX is added on top, so code 8 with -5 gives 53. A code past 8 falls back to top left:
  // 1 + 2 = 3 for code 9.
  for (const Case& c : cases) {
    const kvkit::CmdXLayout l = kvkit::layoutCmdX(100, 30, 40, 12, c.code, c.offsetX, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(l.caption.x, c.x) << c.code;
    EXPECT_EQ(l.caption.y, c.y) << c.code;
  }
  const kvkit::CmdXLayout p = kvkit::layoutCmdX(100, 30, 0, 0, 4, 0, 0, 16, 16, 1, 2, 0);
  EXPECT_EQ(p.picture.x, 3);  // left + 2
  EXPECT_EQ(p.picture.y, 7);  // (30 - 16) / 2
}

TEST(CmdXGradient, RowsRunFromTheFirstColourToTheSecond) {
  struct Case {
    COLORREF from, to;
    float length;
    size_t rows;
  };
  const Case cases[] = {{0xFFFFFF, 0x808080, 26, 27},
                        {0x0000FF, 0xFF0000, 100, 101},
                        {0x123456, 0x123456, 7, 8},
                        {0, 0xFFFFFF, 1, 2},
                        {0, 0xFFFFFF, 2.5f, 3}};
  // A length L gives floor(L) + 1 rows, so 2.5 gives 3. The last row equals the second colour only
  // for a whole length, so it is checked only then.
  for (const Case& c : cases) {
    const std::vector<COLORREF> rows = kvkit::gradientRows(c.from, c.to, c.length);
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(rows.front(), c.from);
    if (c.length == static_cast<float>(static_cast<int>(c.length))) EXPECT_EQ(rows.back(), c.to);
  }
  // Each channel moves evenly: white to black over 4 rows.
  EXPECT_EQ(kvkit::gradientRows(0xFFFFFF, 0, 4), (std::vector<COLORREF>{0xFFFFFF, 0xBFBFBF, 0x808080, 0x404040, 0}));
  // Over 4 rows, each 255 channel falls by 63.75 a row and rounds to 191, 128 and 64; a length of
  // 0 yields no rows at all.
  EXPECT_TRUE(kvkit::gradientRows(0, 0xFFFFFF, 0).empty());
}

TEST(CmdXBorder, ColoursOfEachState) {
  // The flag changes the bottom-right colour of state 0 to the button shadow; states 1, 2 and 7
  // give white, the shadow and black at the top left.
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), back = 0x123456;
  EXPECT_EQ(kvkit::borderColors(0, false, back).topLeft, back);
  EXPECT_EQ(kvkit::borderColors(0, true, back).bottomRight, shadow);
  EXPECT_EQ(kvkit::borderColors(1, false, back).topLeft, 0xFFFFFFu);
  EXPECT_EQ(kvkit::borderColors(2, false, back).topLeft, shadow);
  EXPECT_EQ(kvkit::borderColors(7, false, back).topLeft, 0u);
}

// Records what the model asks, in order.
class Recorder : public kvkit::CmdXView {
 public:
  // Events are logged by capitalised name and drawings by lower-case tags, so events() can pick
  // the events out of the one ordered log.
  void raise(CmdXEvent e) override { log.push_back(name(e)); }
  void drawLook(int offset, bool inverted, bool hover) override {
    log.push_back("look" + std::to_string(offset) + (inverted ? "i" : "") + (hover ? "h" : ""));
  }
  void drawBorder(int state) override { log.push_back("border" + std::to_string(state)); }
  void createToolTip() override { log.push_back("tip+"); }
  void destroyToolTip() override { log.push_back("tip-"); }
  void capture() override {}
  void releaseCapture() override {}
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& s : log)
      if (std::isupper(static_cast<unsigned char>(s[0])) && s != "MouseMove") out.push_back(s);
    return out;
  }
  static std::string name(CmdXEvent e) {
    switch (e) {
      case CmdXEvent::Click:
        return "Click";
      case CmdXEvent::DblClick:
        return "DblClick";
      case CmdXEvent::MouseEnter:
        return "MouseEnter";
      case CmdXEvent::MouseExit:
        return "MouseExit";
      case CmdXEvent::MouseDown:
        return "MouseDown";
      case CmdXEvent::MouseMove:
        return "MouseMove";
      case CmdXEvent::MouseUp:
        return "MouseUp";
    }
    return {};
  }
  std::vector<std::string> log;
};

TEST(CmdXModel, EventOrderOfPressesMovesAndReleases) {
  using Steps = std::vector<std::string>;
  struct Case {
    const char* what;
    Steps input;  // "down1", "up1", "down2", "up2", "in", "out", "dbl"
    Steps events;
  };
  const Case cases[] = {
      {"click", {"in", "down1", "up1"}, {"MouseEnter", "MouseDown", "Click", "MouseUp"}},
      {"press, leave, come back, release",
       {"in", "down1", "out", "in", "up1"},
       {"MouseEnter", "MouseDown", "MouseExit", "MouseEnter", "MouseUp"}},
      {"double click",
       {"in", "down1", "up1", "dbl", "up1"},
       {"MouseEnter", "MouseDown", "Click", "MouseUp", "DblClick", "MouseUp"}},
      {"right button", {"in", "down2", "up2"}, {"MouseEnter", "MouseDown", "MouseUp"}},
  };
  // A release after leaving and coming back gives no Click; after DblClick, the next release
  // raises only MouseUp; the right button never clicks.
  for (const Case& c : cases) {
    Recorder r;
    kvkit::CmdXModel m(r);
    for (const auto& step : c.input) {
      if (step == "in") m.mouseMove(true);
      if (step == "out") m.mouseMove(false);
      if (step == "down1") m.mouseDown(1);
      if (step == "down2") m.mouseDown(2);
      if (step == "up1") m.mouseUp(1);
      if (step == "up2") m.mouseUp(2);
      if (step == "dbl") m.dblClick();
    }
    EXPECT_EQ(r.events(), c.events) << c.what;
  }
}

TEST(CmdXModel, DrawingsOfEachTransition) {
  Recorder r;
  kvkit::CmdXModel m(r);
  m.hasToolTip = true;
  m.mouseMove(true);
  // Entering creates the tool tip before MouseEnter, then draws the hover look at offset 0 and
  // border 1; MouseMove comes last.
  EXPECT_EQ(r.log, (std::vector<std::string>{"tip+", "MouseEnter", "look0h", "border1", "MouseMove"}));
  r.log.clear();
  m.mouseDown(1);
  // A left press draws the look at offset 1, inverted, with border 2.
  EXPECT_EQ(r.log, (std::vector<std::string>{"MouseDown", "look1ih", "border2"}));
  r.log.clear();
  m.mouseUp(1);
  // Click comes before MouseUp, and the hover look returns because the pointer is still inside.
  EXPECT_EQ(r.log, (std::vector<std::string>{"Click", "MouseUp", "look0h", "border1"}));
  EXPECT_TRUE(m.hovered());
  r.log.clear();
  m.mouseDown(2);  // the right button changes no drawing
  m.mouseUp(2);
  EXPECT_EQ(r.log, (std::vector<std::string>{"MouseDown", "MouseUp"}));
  r.log.clear();
  m.mouseMove(false);
  // Leaving raises MouseExit before the tip is destroyed, then draws the plain look and border 0.
  EXPECT_EQ(r.log, (std::vector<std::string>{"MouseExit", "tip-", "look0", "border0", "MouseMove"}));

  // Without hover properties entering only raises the border; pressing
  // still uses the hover look. Keeping the capture never leaves.
  Recorder q;
  kvkit::CmdXModel n(q);
  n.UseHoverProperties = false;
  n.GradientInverseOnPress = false;
  n.DontReleaseCapture = true;
  n.mouseMove(true);
  n.mouseDown(1);
  n.mouseMove(false);
  // With the capture kept, moving out raises only MouseMove: no MouseExit and no redraw.
  EXPECT_EQ(q.log, (std::vector<std::string>{"MouseEnter", "border1", "MouseMove", "MouseDown", "look1h", "border2",
                                             "MouseMove"}));
}

class ButtonForm : public kv::ui::forms::Form {
 public:
  ButtonForm() : Form(u"Form_Button") {
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    button.Move(0, 0, 100, 30);
  }
  CmdX button{*this, u"Cmd_Speak"};
};

TEST(CmdX, ValueRaisesClickAndAnEqualColourDoesNotRedraw) {
  kv::ui::initialize();
  ButtonForm form;
  int clicks = 0;
  form.button.Click.bind([&] { ++clicks; });
  form.Load();
  EXPECT_EQ(form.button.Caption(), u"Cmd_Speak");
  form.button.setEnabled(false);
  // setValue raises Click even while the button is disabled.
  form.button.setValue(true);
  EXPECT_EQ(clicks, 1);
  HDC dc = form.button.hDC();
  // The button is 30 rows high, so its gradient from the 3-D highlight to the shadow has 31 rows;
  // rows 0 and 29 are checked at column 3.
  const auto rows = kvkit::gradientRows(GetSysColor(COLOR_3DHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW), 30);
  EXPECT_EQ(GetPixel(dc, 3, 0), rows[0]);  // the first gradient row is the 3-D highlight
  EXPECT_EQ(GetPixel(dc, 3, 29), rows[29]);
  // The pixel is marked so that any redraw would show by overwriting it.
  SetPixel(dc, 3, 15, 0x0000FF);
  form.button.setGradientFromColor(static_cast<LONG>(0x80000014));  // equal: no redraw
  EXPECT_EQ(GetPixel(dc, 3, 15), 0x0000FFu);
  // Orientation 2 paints the marked pixel in the button-face colour.
  form.button.setGradientOrientation(2);  // no gradient: plain BackColor
  EXPECT_EQ(GetPixel(dc, 3, 15), GetSysColor(COLOR_BTNFACE));
  form.Unload();
}

}  // namespace
