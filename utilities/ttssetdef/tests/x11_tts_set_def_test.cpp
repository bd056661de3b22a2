// The voice setter's dialog on the X server of the UI tests: it is drawn
// (labels, lists, buttons, the Chinese explanation) and its picture is kept
// in the build folder for a look by eye.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <fstream>
#include <set>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"
#include "platform/win32/special_folders.h"
#include "utilities/ttssetdef/tts_set_def_dlg.h"

namespace {

TEST(X11TtsSetDef, DialogIsDrawnWithItsVoicesAndCurrentSettings) {
  if (!kvtest::ui::startAppOnXvfb()) GTEST_SKIP() << "no Xvfb display for the X11 tests";
  RegisterTtsSetDefResources();
  std::string error;
  // Sets up two English voices of different genders and a Chinese one, plus a saved "DefSAPI Male"
  // value for the current user, so the lists and the current settings have content to draw.
  ASSERT_TRUE(kv::win32::importRegistryText(
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\KV Arden\\Attributes]\n"
      "\"Name\"=\"KV Arden\"\n\"Language\"=\"404\"\n\"Gender\"=\"Male\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MS Mary\\Attributes]\n"
      "\"Name\"=\"Microsoft Mary\"\n\"Language\"=\"409\"\n\"Gender\"=\"Female\"\n\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\MS Mike\\Attributes]\n"
      "\"Name\"=\"Microsoft Mike\"\n\"Language\"=\"409\"\n\"Gender\"=\"Male\"\n\n"
      "[HKEY_CURRENT_USER\\Software\\Korvale\\KV-TTS V4.1]\n\"DefSAPI Male\"=\"Name=Microsoft Mike\"\n",
      &error))
      << error;
  const std::u16string empty = u"C:\\Empty";
  std::filesystem::create_directories(kv::win32::hostPath(empty));
  // Runs from a freshly made, empty folder.
  SetCurrentDirectoryW(empty.c_str());

  CTTSSetDefDlg dialog;
  QImage screenshot;
  QRect area;
  QTimer poll;
  poll.setInterval(50);
  // Polls every 50 ms until the dialog's window is visible and active, then lets it paint for 300
  // ms, records its geometry, grabs the whole screen and posts Cancel. Stopping the timer makes
  // this happen once.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* window = dialog.m_hWnd ? kv::ui::widgetOf(dialog.m_hWnd) : nullptr;
    if (!window || !window->isVisible() || !window->isActiveWindow()) return;
    kv::ui::processFor(std::chrono::milliseconds(300));  // painted
    area = window->geometry();
    screenshot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    dialog.PostMessage(WM_COMMAND, IDCANCEL);
    poll.stop();
  });
  poll.start();
  // A fallback: after 20 seconds the dialog ends with -2, which fails the check below instead of
  // hanging.
  QTimer::singleShot(20000, [&] { dialog.EndDialog(-2); });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);

  ASSERT_FALSE(screenshot.isNull());
  // Clips the window's rectangle to the grabbed image so the pixel reads stay inside it.
  const QRect shown = area.intersected(screenshot.rect());
  std::set<QRgb> colours;
  bool red = false, blue = false;
  for (int y = shown.top(); y < shown.bottom(); ++y)
    for (int x = shown.left(); x < shown.right(); ++x) {
      const QColor c = screenshot.pixelColor(x, y);
      colours.insert(c.rgb());
      // The dialog's pure red and pure blue text passes these limits, which leave room for blended
      // edges.
      red = red || (c.red() > 200 && c.green() < 80 && c.blue() < 80);
      blue = blue || (c.blue() > 200 && c.red() < 80 && c.green() < 80);
    }
  // More than 8 distinct colours shows the window drew more than a plain fill.
  EXPECT_GT(colours.size(), 8u);
  EXPECT_TRUE(red) << "the current settings in red";
  EXPECT_TRUE(blue) << "their labels in blue";
  QDir().mkpath(KV_SCREENSHOT_DIR);
  // The picture goes to the screenshot folder set for the build, to be looked at by eye.
  EXPECT_TRUE(screenshot.copy(shown).save(QString(KV_SCREENSHOT_DIR) + "/tts_set_def.png"));
}

}  // namespace
