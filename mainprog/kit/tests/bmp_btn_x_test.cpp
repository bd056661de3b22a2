// BmpBtnX: frames of the strip, the see-through outline, the hover poll,
// caption placement and access key, and the click sound.
#include "mainprog/kit/bmp_btn_x.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QPainter>
#include <cstdio>
#include <fstream>

#include "platform/testing/child_process.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/services/sound.h"

namespace {

using kvkit::BmpBtnModel;
using kvkit::Look;

// A 40 x 160 strip: three coloured looks and an outline frame whose corners
// are magenta.
kv::ui::forms::Picture testStrip() {
  // Four 40-pixel frames are stacked from the top; the fourth is magenta under a filled black
  // circle, so only its corners stay magenta.
  QImage strip(40, 160, QImage::Format_RGB32);
  QPainter p(&strip);
  p.fillRect(0, 0, 40, 40, QColor(0, 90, 160));
  p.fillRect(0, 40, 40, 40, QColor(40, 140, 220));
  p.fillRect(0, 80, 40, 40, QColor(0, 50, 110));
  p.fillRect(0, 120, 40, 40, QColor(255, 0, 255));
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRect(0, 120, 40, 40));
  p.end();
  return kv::ui::forms::Picture::fromImage(strip);
}

TEST(BmpBtnModel, StripFramesAndPollStates) {
  // A 40 x 160 strip gives square 40 x 40 frames, and frame 3 starts at row 80, two frames down.
  EXPECT_EQ(BmpBtnModel::frameSize(QSize(40, 160)), QSize(40, 40));
  EXPECT_EQ(BmpBtnModel::frameTop(3, 160), 80);
  struct Case {
    int x, y;
    short held;
    bool polling;
    Look look;
  };
  // For a 40 x 40 button, both 0 and 40 count as inside. held 1 (the left button) keeps polling
  // even outside, with the hover look; with no button or only held 2 outside, the poll ends.
  const Case cases[] = {
      {0, 0, 0, true, Look::Hover},     {40, 40, 0, true, Look::Hover},   // both bounds inside
      {20, 20, 1, true, Look::Pressed}, {41, 20, 1, true, Look::Hover},   // dragged out, held
      {41, 20, 0, false, Look::Normal}, {-1, 5, 2, false, Look::Normal},  // only the left button counts
  };
  for (const Case& c : cases) {
    const auto t = BmpBtnModel::poll(c.x, c.y, 40, 40, c.held);
    EXPECT_EQ(t.keepPolling, c.polling) << c.x << "," << c.y;
    if (c.polling) EXPECT_EQ(t.look, c.look) << c.x << "," << c.y;
  }
  EXPECT_EQ(BmpBtnModel::alignFlags(9), DT_LEFT | DT_TOP);
  EXPECT_EQ(BmpBtnModel::alignFlags(0), DT_CENTER | DT_VCENTER);
  EXPECT_EQ(BmpBtnModel::alignFlags(8), DT_RIGHT | DT_BOTTOM);
  // A doubled ampersand is a literal one and gives no key; the key is the character after a single
  // ampersand.
  EXPECT_EQ(BmpBtnModel::accessKeyOf(u"&Open"), u'O');
  EXPECT_EQ(BmpBtnModel::accessKeyOf(u"A && B"), 0);
  EXPECT_EQ(BmpBtnModel::accessKeyOf(u"Save &As"), u'A');
}

TEST(BmpBtnModel, ClickIsAWaveImageThatSoxReads) {
  const std::vector<BYTE> wave = BmpBtnModel::clickSound();
  // 10 frames of 2 channels at 8 bits make 20 data bytes, so the data starts at byte 78 - 20 = 58,
  // and bytes 58 and 59 are the first frame's two samples.
  ASSERT_EQ(wave.size(), 78u);
  EXPECT_EQ(std::string(wave.begin(), wave.begin() + 4), "RIFF");
  EXPECT_EQ(wave[58], 0x83);
  EXPECT_EQ(wave[59], 0x83);
  const std::string path = kvtest::machineRoot() + "/click.wav";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), 78);
  auto soxi = [&](const char* option) {
    // stderr is merged into the output so that a soxi error shows up in the failed comparison.
    FILE* pipe = popen(("soxi " + std::string(option) + " '" + path + "' 2>&1").c_str(), "r");
    std::string out;
    char buf[256] = {};
    while (pipe && fgets(buf, sizeof buf, pipe)) out += buf;
    if (pipe) pclose(pipe);
    return out;
  };
  EXPECT_EQ(soxi("-s"), "10\n");  // sample frames
  EXPECT_EQ(soxi("-r"), "8000\n");
  EXPECT_EQ(soxi("-c"), "2\n");
  EXPECT_EQ(soxi("-b"), "8\n");
  // The standard player takes it whole (the null output stands in for a
  // sound card here).
  setenv("KV_AUDIO_OUTPUT", "null", 1);
  kv::ui::initialize();
  // With SND_MEMORY, the name argument points at the whole wave image in memory.
  EXPECT_TRUE(PlaySoundW(reinterpret_cast<LPCWSTR>(wave.data()), nullptr, SND_MEMORY | SND_SYNC));
  std::vector<BYTE> damaged = wave;
  damaged[20] = 7;  // no such format
  EXPECT_FALSE(PlaySoundW(reinterpret_cast<LPCWSTR>(damaged.data()), nullptr, SND_MEMORY | SND_SYNC));
}

class ButtonForm : public kv::ui::forms::Form {
 public:
  // The bag carries the button's saved properties; the form works in pixels, so Move asks for 80 x
  // 80.
  explicit ButtonForm(kv::ui::forms::PropertyBag bag) : Form(u"Form_Buttons") {
    setScaleMode(kv::ui::forms::ScaleMode::Pixels);
    button.emplace(*this, u"Pic_Speak", std::move(bag));
    button->Move(10, 10, 80, 80);
  }
  std::optional<BmpBtnX> button;
};

TEST(BmpBtnX, StripSizesTheButtonAndMagentaNeitherShowsNorTakesClicks) {
  kv::ui::initialize();
  auto sound = std::make_shared<kv::ui::ScriptedSound>();
  // The scripted player records each sound instead of playing it; the previous player is put back
  // at the end.
  auto previous = kv::ui::setSoundPlayer(sound);
  ButtonForm form(kv::ui::forms::PropertyBag{{u"Picture", testStrip()},
                                             {u"TransColor", int32_t{0xFF00FF}},
                                             {u"Caption", std::u16string(u"&Open")},
                                             {u"UseSound", int32_t{1}}});
  int clicks = 0;
  form.button->Click.bind([&] { ++clicks; });
  form.Load();
  RECT rc{};
  GetClientRect(form.button->hWnd(), &rc);
  // The client area follows the strip's frame size, not the 80 x 80 the form asked for.
  EXPECT_EQ(rc.right, 40);
  EXPECT_EQ(rc.bottom, 40);
  form.button->Move(10, 10, 60, 70);  // snaps back
  GetClientRect(form.button->hWnd(), &rc);
  EXPECT_EQ(rc.right, 40);
  EXPECT_EQ(rc.bottom, 40);
  // The window mask is the outline frame with its magenta pixels taken out.
  const QRegion shape = kv::ui::widgetOf(form.button->hWnd())->mask();
  EXPECT_TRUE(shape.contains(QPoint(20, 20)));  // inside the outline
  EXPECT_FALSE(shape.contains(QPoint(1, 1)));   // a magenta corner
  EXPECT_EQ(form.button->AccessKeys(), u"O");

  // Poll: in, pressed, dragged out, back in, released inside.
  std::vector<Look> looks;
  auto at = [&](int x, int y) {
    // Each step polls at a client point and records the look that is then drawn.
    form.button->pollAt(POINT{x, y});
    looks.push_back(form.button->drawnLook());
  };
  at(20, 20);
  SendMessageW(form.button->hWnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
  at(20, 20);
  // x = 60 lies outside the 40-pixel button while the left button is held, which gives the hover
  // look.
  at(60, 20);
  at(20, 20);
  SendMessageW(form.button->hWnd(), WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
  looks.push_back(form.button->drawnLook());
  EXPECT_EQ(looks, (std::vector<Look>{Look::Hover, Look::Pressed, Look::Hover, Look::Pressed, Look::Hover}));
  // Releasing inside after coming back gives exactly one Click and one sound, whose bytes are
  // those of clickSound.
  EXPECT_EQ(clicks, 1);
  ASSERT_EQ(sound->played.size(), 1u);
  EXPECT_EQ(sound->played[0], BmpBtnModel::clickSound());
  form.Unload();
  kv::ui::setSoundPlayer(previous);
}

TEST(BmpBtnX, MissingSoundFileTurnsTheSoundOff) {
  kv::ui::initialize();
  ButtonForm form(kv::ui::forms::PropertyBag{{u"UseSound", int32_t{1}}});
  form.Load();
  // Naming a sound file that does not exist turns UseSound off and clears the name.
  form.button->setSoundFileName(u"C:\\no such\\click.wav");
  EXPECT_EQ(form.button->UseSound(), 0);
  EXPECT_EQ(form.button->SoundFileName(), u"");
  form.Unload();
}

}  // namespace
