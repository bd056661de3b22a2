// A form with every control of the kit and of KVCtrl_Lite, as the main
// window places them, drawn offscreen and saved as a picture
// (screenshots/controls.png in the build folder) to be looked at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>

#include "controls/control_ids.h"
#include "controls/host/ole_control.h"
#include "mainprog/kit/bmp_btn_x.h"
#include "mainprog/kit/cmd_x.h"
#include "mainprog/kit/frame_x.h"
#include "mainprog/kit/slider_ex.h"
#include "platform/com/apartment.h"
#include "platform/testing/child_process.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/forms/form.h"

namespace {

using kv::ui::forms::PropertyBag;

// A round picture button strip: normal, hover, pressed and the outline.
kv::ui::forms::Picture speakStrip() {
  // Four 40x40 frames stacked vertically; the magenta fill matches the button's TransColor, so the
  // corners outside each disc become transparent.
  QImage strip(40, 160, QImage::Format_RGB32);
  strip.fill(QColor(255, 0, 255));
  QPainter p(&strip);
  p.setRenderHint(QPainter::Antialiasing, false);
  // Fill colours for the first three frames, in strip order.
  const QColor faces[3] = {QColor(30, 110, 190), QColor(60, 150, 230), QColor(20, 70, 130)};
  for (int i = 0; i < 3; ++i) {
    p.setPen(Qt::NoPen);
    p.setBrush(faces[i]);
    p.drawEllipse(QRect(1, i * 40 + 1, 38, 38));
    p.setBrush(Qt::white);
    // The pressed frame (i == 2) shifts the play triangle one pixel right and down.
    const int o = i == 2 ? 1 : 0;
    const QPoint play[3] = {QPoint(15 + o, i * 40 + 11 + o), QPoint(15 + o, i * 40 + 29 + o),
                            QPoint(29 + o, i * 40 + 20 + o)};
    p.drawPolygon(play, 3);
  }
  p.setBrush(Qt::black);
  // The fourth frame, starting at y 120, is a solid black disc.
  p.drawEllipse(QRect(1, 121, 38, 38));
  p.end();
  return kv::ui::forms::Picture::fromImage(strip);
}

class ShowcaseForm : public kv::ui::forms::Form {
 public:
  ShowcaseForm() : Form(u"Form_Main") {
    setCaption(u"KVCtrl_Lite and kit");
    // In Pixels mode the children's Move values are pixels, but the form's own Move below is given
    // in twips, at 15 per pixel, which yields the 520-pixel width the test checks.
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    setBackColor(0xB0C4D8);
    Move(0, 0, 520 * 15, 330 * 15);
    // Children take coordinates relative to the container they were built in, so speak's (10, 12)
    // lies inside panel.
    panel.Move(8, 8, 504, 120);
    speak.Move(10, 12, 90, 30);
    pause.Move(106, 12, 90, 30);
    save.Move(202, 12, 90, 30);
    picSpeak.Move(300, 8, 40, 40);
    picPause.Move(350, 8, 40, 40);
    volume.Move(10, 60, 127, 22);
    rate.Move(160, 60, 127, 22);
    fontSize.Move(310, 60, 80, 22);
    textPanel.Move(8, 136, 504, 186);
    text.Move(8, 8, 488, 130);
    kvSlider.Move(8, 146, 300, 30);
  }

  // Members are built in declaration order, so each container must be declared before the controls
  // that take it as their parent: panel before its buttons and sliders, textPanel before text and
  // kvSlider.
  FrameX panel{*this, u"Frame_A"};
  CmdX speak{panel, u"Cmd_Speak",
             PropertyBag{{u"Caption", std::u16string(u"朗讀 Speak")}, {u"Border3DStyle", int32_t{2}}}};
  CmdX pause{panel, u"Cmd_Pause",
             PropertyBag{{u"Caption", std::u16string(u"暫停")},
                         {u"GradientFromColor", int32_t{0xFFFFFF}},
                         {u"GradientToColor", int32_t{0xC08040}}}};
  CmdX save{panel, u"Cmd_SaveMP3",
            PropertyBag{{u"Caption", std::u16string(u"存 MP3")}, {u"GradientOrientation", int32_t{1}}}};
  // TransColor equals the strip's fill, and the caption is empty, so only the picture shows.
  BmpBtnX picSpeak{panel, u"Pic_Speak",
                   PropertyBag{{u"Picture", speakStrip()},
                               {u"TransColor", int32_t{0xFF00FF}},
                               {u"Caption", std::u16string()},
                               {u"UseSound", int32_t{0}},
                               {u"Align", int32_t{0}}}};
  // With no Picture, this button shows only its caption; the ampersand marks P as the access key.
  BmpBtnX picPause{
      panel, u"Pic_Pause",
      PropertyBag{{u"Caption", std::u16string(u"&Pause")}, {u"UseSound", int32_t{0}}, {u"Align", int32_t{0}}}};
  SliderEx volume{panel, u"Slider_Volume",
                  PropertyBag{{u"Min", int32_t{0}}, {u"Max", int32_t{100}}, {u"Value", int32_t{100}}}};
  SliderEx rate{panel, u"Slider_Rate",
                PropertyBag{{u"Min", int32_t{0}}, {u"Max", int32_t{100}}, {u"Value", int32_t{50}}}};
  SliderEx fontSize{panel, u"Slider_FontSz",
                    PropertyBag{{u"Min", int32_t{12}}, {u"Max", int32_t{74}}, {u"Value", int32_t{12}}}};
  FrameX textPanel{*this, u"Frame_D"};
  // Created by ProgID, so KVCtrl_Lite must already be registered when the form is built.
  kvctrl::OleControl text{textPanel, u"Txt_Input", u"KVCtrl_Lite.KVTextBox.1"};
  kvctrl::OleControl kvSlider{textPanel, u"KVSlider1", u"KVCtrl_Lite.KVSlider.1"};
};

TEST(ControlsShowcase, DrawsEveryControlOnOneForm) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // The paths are quoted for the shell and the tool's output is discarded; registration must
  // succeed before ShowcaseForm is built, since its OLE controls create their objects there.
  const std::string reg = "'" + kvtest::binDir() + "/kvregsvr' '" + kvtest::binDir() + "/KVCtrl_Lite.so' >/dev/null";
  ASSERT_EQ(std::system(reg.c_str()), 0);
  kv::ui::initialize();
  ShowcaseForm form;
  // A null object means the registered class could not be created.
  ASSERT_NE(form.text.object(), nullptr);
  form.Show();
  form.text.put(DISPID_TEXT,
                kv::com::Variant(u"今天天氣很好，我們去公園散步。\r\nThe quick brown fox jumps over the lazy dog."));
  form.text.put(DISPID_FORECOLOR, kv::com::Variant(LONG{0x800000}));
  form.text.put(DISPID_BACKCOLOR, kv::com::Variant(LONG{0xF0FFFF}));
  // Selects the first two characters of the text.
  form.text.put(textbox_dispid::kSelStartLong, kv::com::Variant(LONG{0}));
  form.text.put(textbox_dispid::kSelLengthLong, kv::com::Variant(LONG{2}));

  // The pause button hovered, the save button pressed; the rate slider held
  // in a drag, so its value label shows.
  SendMessageW(form.pause.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  // The save button gets a hover before the press, just as a real mouse would send.
  SendMessageW(form.save.hWnd(), WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  SendMessageW(form.save.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  // Pressing at x 40 and moving to 41 with the button held keeps a drag going, and a drag is what
  // shows the value label.
  SendMessageW(form.rate.hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
  SendMessageW(form.rate.hWnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(41, 10));
  form.picSpeak.pollAt(POINT{20, 20});  // hover look
  // x 41 minus half the 11-pixel thumb is 35.5, which rounds to 36; 36 x 100 / 116 is 31.03, so
  // the value is 31.
  EXPECT_EQ(form.rate.Value(), 31);     // p = 36 of T = 116

  QWidget* window = kv::ui::widgetOf(form.hWnd());
  ASSERT_NE(window, nullptr);
  // Pending paints run before the grab, so the picture shows the states set above.
  QApplication::processEvents();
  const QImage shot = window->grab().toImage();
  const std::filesystem::path dir = KV_SCREENSHOT_DIR;
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(shot.save(QString::fromStdString((dir / "controls.png").string())));
  // The 520 x 15 twips given to Move come out as 520 pixels.
  EXPECT_EQ(shot.width(), 520);
  // The drag ends only after the shot, so the label appears in the picture.
  SendMessageW(form.rate.hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(41, 10));
  form.Unload();
}

}  // namespace
