// Forms with controls: the extender properties in twips or pixels, the
// lifecycle events, standard controls' events, timers, and user controls
// with their property bags, transparent masks, persistent drawing and
// access keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/forms/standard_controls.h"
#include "platform/ui/forms/user_control.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/ui/services/tooltip.h"
#include "platform/ui/tests/ui_test_support.h"

namespace {

using namespace kv::ui::forms;

// A button-like user control: properties in its bag, its own events, a
// picture drawn on its surface.
class Knob : public UserControl {
 public:
  using UserControl::UserControl;
  // Events the knob raises itself; OnClick forwards the built-in click to Click.
  Event<> Click{*this};
  Event<short> KeyPress{*this};

  std::u16string caption;
  int align = 5;
  LONG transColor = 0xFFFFFF;
  bool initialised = false;
  std::vector<std::string> calls;
  int accessKeys = 0;

 protected:
  void OnInitialize() override { calls.push_back("Initialize"); }
  void OnInitProperties() override {
    calls.push_back("InitProperties");
    initialised = true;
  }
  // Each property falls back to its default when the bag lacks it, so a saved bag without
  // TransColor still reads 0xFFFFFF.
  void OnReadProperties(PropertyBag& bag) override {
    calls.push_back("ReadProperties");
    align = bag.readInt(u"Align", 5);
    caption = bag.readString(u"Caption", u"");
    transColor = bag.readInt(u"TransColor", 0xFFFFFF);
  }
  // Each WriteProperty is given the default, so only values that differ from it reach the bag, in
  // this order.
  void OnWriteProperties(PropertyBag& bag) override {
    bag.WriteProperty(u"Caption", caption, std::u16string());
    bag.WriteProperty(u"Align", int32_t{align}, int32_t{5});
    bag.WriteProperty(u"TransColor", int32_t{transColor}, int32_t{0xFFFFFF});
  }
  void OnResize() override { calls.push_back("Resize"); }
  void OnClick() override { Click(); }
  void OnAccessKeyPress(short) override { ++accessKeys; }
};

class TestForm : public Form {
 public:
  TestForm() : Form(u"Form_Test") {
    setScaleMode(ScaleMode::Pixels);
    // The form's own rectangle is given in twips, here 400 by 300 pixels; its children measure in
    // pixels.
    Move(0, 0, 400 * kTwipsPerPixel, 300 * kTwipsPerPixel);
  }
  // A saved bag makes this knob read its properties; the knob below has none, so it is initialised
  // instead.
  Knob saved{*this, u"Cmd_Saved", PropertyBag{{u"Caption", std::u16string(u"開啟")}, {u"Align", int32_t{0}}}};
  Knob fresh{*this, u"Cmd_Fresh"};
  Label label{*this, u"L_I0"};
  CheckBox check{*this, u"Check_AllEngine"};
  ComboBox combo{*this, u"Combo_Voice"};
  Timer timer{*this, u"Timer_Update", 20, false};
  std::vector<std::string> events;

 protected:
  void OnLoad() override { events.push_back("Load"); }
  void OnActivate() override { events.push_back("Activate"); }
  // Stores refuse into cancel, so a non-zero refuse keeps the form loaded.
  void OnQueryUnload(int& cancel, int mode) override {
    events.push_back("QueryUnload " + std::to_string(mode));
    cancel = refuse;
  }
  void OnUnload(int&) override { events.push_back("Unload"); }

 public:
  int refuse = 0;
};

class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::ui::startApp(); }
};

TEST_F(FormsTest, UserControlsReadTheirSavedBagOrInitialise) {
  TestForm form;
  form.Load();
  // ReadProperties replaces InitProperties when a saved bag exists, and Resize follows either one.
  EXPECT_EQ(form.saved.calls, (std::vector<std::string>{"Initialize", "ReadProperties", "Resize"}));
  EXPECT_EQ(form.saved.caption, u"開啟");
  EXPECT_EQ(form.saved.align, 0);
  EXPECT_EQ(form.fresh.calls, (std::vector<std::string>{"Initialize", "InitProperties", "Resize"}));
  // Written back: only what differs from the defaults, in the writer's order.
  form.saved.transColor = 0xFF00FF;
  PropertyBag bag = form.saved.WriteProperties();
  // Caption, Align 0 against 5, and TransColor against 0xFFFFFF all differ, so all three are
  // written; the fresh knob writes nothing.
  EXPECT_EQ(bag.names(), (std::vector<std::u16string>{u"Caption", u"Align", u"TransColor"}));
  EXPECT_TRUE(form.fresh.WriteProperties().entries().empty());
  form.Unload();
}

TEST_F(FormsTest, ExtenderPropertiesMeasureInTheContainersUnits) {
  TestForm form;
  form.saved.Move(10, 20, 40, 30);  // the form measures in pixels
  form.Load();
  RECT rc;
  GetWindowRect(form.saved.hWnd(), &rc);
  POINT at{rc.left, rc.top};
  ScreenToClient(form.hWnd(), &at);
  EXPECT_EQ(at.x, 10);
  EXPECT_EQ(at.y, 20);
  EXPECT_EQ(rc.right - rc.left, 40);
  // A user control measures in twips by default: 15 to the pixel.
  Knob inner(form.saved, u"Inner");
  inner.Move(60, 45, 150, 300);
  inner.create();
  GetWindowRect(inner.hWnd(), &rc);
  at = POINT{rc.left, rc.top};
  ScreenToClient(form.saved.hWnd(), &at);
  // Twips divide by 15: 60 gives 4, 45 gives 3 and a width of 150 gives 10 pixels, while Width()
  // keeps reporting 150 twips.
  EXPECT_EQ(at.x, 4);
  EXPECT_EQ(at.y, 3);
  EXPECT_EQ(rc.right - rc.left, 10);
  EXPECT_DOUBLE_EQ(inner.Width(), 150);
  form.saved.Tag = u"朗讀 (Ctrl-H)";
  form.saved.setVisible(false);
  EXPECT_FALSE(IsWindowVisible(form.saved.hWnd()));
  EXPECT_EQ(form.saved.Tag, u"朗讀 (Ctrl-H)");
  form.Unload();
}

TEST_F(FormsTest, ToolTipTextBecomesAToolOfTheFormsTooltip) {
  TestForm form;
  form.label.setToolTipText(u"發音人");
  form.Load();
  HWND tooltip = nullptr;
  // Searches the top-level windows for the tooltip by class name; the last match found wins.
  EnumWindows(
      [](HWND h, LPARAM out) {
        WCHAR name[32];
        if (GetClassNameW(h, name, 32) && std::u16string(name) == u"tooltips_class32")
          *reinterpret_cast<HWND*>(out) = h;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&tooltip));
  ASSERT_NE(tooltip, nullptr);
  EXPECT_EQ(kv::ui::tooltipState(tooltip).toolCount, 1);
  // Empty text removes the tool, taking the count from 1 to 0.
  form.label.setToolTipText(u"");
  EXPECT_EQ(kv::ui::tooltipState(tooltip).toolCount, 0);
  form.Unload();
}

TEST_F(FormsTest, LifecycleEventsAndCancelledUnload) {
  TestForm form;
  form.Show();
  form.refuse = 1;
  // Closing asks QueryUnload with mode 0; refuse cancels it, so the form stays loaded.
  SendMessageW(form.hWnd(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(form.loaded());
  form.refuse = 0;
  // Unloading from code asks with mode 1 and then raises Unload.
  EXPECT_TRUE(form.Unload());
  EXPECT_FALSE(form.loaded());
  EXPECT_EQ(form.events, (std::vector<std::string>{"Load", "Activate", "QueryUnload 0", "QueryUnload 1", "Unload"}));
}

TEST_F(FormsTest, StandardControlsRaiseTheirEvents) {
  TestForm form;
  int checkClicks = 0, comboClicks = 0;
  form.check.Click.bind([&] { ++checkClicks; });
  form.combo.Click.bind([&] { ++comboClicks; });
  form.combo.AddItem(u"KV Arden");
  form.combo.AddItem(u"KV Gilda");
  form.Load();
  form.check.setValue(1);
  // Setting the same value again raises no Click.
  form.check.setValue(1);  // unchanged: no click
  EXPECT_EQ(checkClicks, 1);
  // A user click toggles the box from 1 to 0 and raises Click.
  SendMessageW(form.check.hWnd(), BM_CLICK, 0, 0);  // the user
  EXPECT_EQ(checkClicks, 2);
  EXPECT_EQ(form.check.Value(), 0);
  EXPECT_EQ(form.combo.ListCount(), 2);
  // Choosing index 1 from code raises Click and makes the second item the text.
  form.combo.setListIndex(1);
  EXPECT_EQ(comboClicks, 1);
  EXPECT_EQ(form.combo.Text(), u"KV Gilda");
  form.Unload();
}

TEST_F(FormsTest, TimersTickWhileEnabled) {
  TestForm form;
  int ticks = 0;
  form.timer.Tick.bind([&] {
    // Disabling inside the second tick must stop the timer; the extra 100 ms wait checks no third
    // tick follows.
    if (++ticks == 2) form.timer.setEnabled(false);
  });
  form.Load();
  form.timer.setEnabled(true);
  EXPECT_TRUE(kv::ui::processUntil([&] { return ticks >= 2; }, std::chrono::seconds(5)));
  kv::ui::processFor(std::chrono::milliseconds(100));
  EXPECT_EQ(ticks, 2);
  form.Unload();
}

TEST_F(FormsTest, TransparentBackgroundTakesShapeAndMouseFromTheMask) {
  TestForm form;
  form.saved.Move(10, 10, 20, 20);
  form.Load();
  QImage shape(20, 20, QImage::Format_RGB32);
  shape.fill(qRgb(255, 0, 255));
  for (int y = 5; y < 15; ++y)
    for (int x = 5; x < 15; ++x) shape.setPixel(x, y, qRgb(0, 0, 0));
  form.saved.setMaskColor(RGB(255, 0, 255));
  form.saved.setMaskPicture(Picture::fromImage(shape));
  // BackStyle 0 makes the knob transparent, so its shape comes from the mask; BackStyle 1 gives it
  // an empty mask again.
  form.saved.setBackStyle(0);
  QWidget* button = kv::ui::widgetOf(form.saved.hWnd());
  QWidget* window = kv::ui::widgetOf(form.hWnd());
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->mask().contains(QPoint(10, 10)));
  EXPECT_FALSE(button->mask().contains(QPoint(2, 2)));
  // The mouse goes through where the mask is the mask colour.
  EXPECT_EQ(window->childAt(10 + 10, 10 + 10), button);
  EXPECT_NE(window->childAt(10 + 2, 10 + 2), button);
  form.saved.setBackStyle(1);
  EXPECT_TRUE(button->mask().isEmpty());
  form.Unload();
}

TEST_F(FormsTest, AutoRedrawKeepsTheDrawingAcrossRepaints) {
  TestForm form;
  form.saved.Move(0, 0, 20, 20);
  form.Load();
  form.saved.setAutoRedraw(true);
  form.saved.setBackColor(RGB(255, 255, 255));
  form.saved.Cls();
  HDC dc = form.saved.hDC();
  SetPixel(dc, 3, 3, RGB(255, 0, 0));
  form.saved.Refresh();
  // With AutoRedraw on, a repaint keeps the red pixel drawn on the surface.
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 0, 0));
  form.saved.setAutoRedraw(false);
  form.saved.Refresh();  // a repaint without AutoRedraw clears to the back colour
  EXPECT_EQ(GetPixel(dc, 3, 3), RGB(255, 255, 255));
  form.Unload();
}

TEST_F(FormsTest, PictureBoxShowsItsPictureAndRaisesPaintOnRepaint) {
  TestForm form;
  PictureBox box(form, u"PicViseme");
  box.scaleMode = ScaleMode::Pixels;
  box.Move(0, 0, 30, 30);
  QImage face(30, 30, QImage::Format_RGB32);
  face.fill(qRgb(255, 255, 128));
  box.setPicture(Picture::fromImage(face));
  int paints = 0;
  box.Paint.bind([&] {
    ++paints;
    // Paint runs after the picture is shown, so this pixel covers the picture while 20,20 keeps
    // the picture's colour.
    SetPixel(box.hDC(), 5, 5, RGB(0, 0, 255));  // drawn on the surface the picture was shown on
  });
  form.Load();
  box.Refresh();
  EXPECT_GE(paints, 1);
  HDC dc = box.hDC();
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 128));
  EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 255));
  EXPECT_DOUBLE_EQ(box.ScaleWidth(), 30);
  // Drawing a picture through the drawing surface.
  QImage mouth(4, 4, QImage::Format_RGB32);
  mouth.fill(qRgb(200, 0, 0));
  // The 4 by 4 picture at 10,10 covers pixels 10 to 13, so 11,11 is red.
  box.PaintPicture(Picture::fromImage(mouth), 10, 10);
  EXPECT_EQ(GetPixel(dc, 11, 11), RGB(200, 0, 0));
  form.Unload();
}

TEST_F(FormsTest, AccessKeysRaiseAccessKeyPress) {
  TestForm form;
  form.Show();
  form.saved.setAccessKeys(u"o");
  QWidget* window = kv::ui::widgetOf(form.hWnd());
  // The form's window must be active for Alt+O to reach the access key.
  QApplication::setActiveWindow(window);
  window->activateWindow();
  kv::ui::processPending();
  QTest::keyClick(window, Qt::Key_O, Qt::AltModifier);
  EXPECT_EQ(form.saved.accessKeys, 1);
  form.Unload();
}

}  // namespace
