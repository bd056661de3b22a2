/*
 * Starts the UI application for tests, either as it is or on the Xvfb display whose number is read
 * from the file named by KV_XVFB_FILE.
 */
#include "platform/ui/tests/ui_test_support.h"

#include <cstdlib>
#include <fstream>

namespace kvtest::ui {

void startApp() { kv::ui::initialize(); }

std::string testDisplay() {
  const char* file = std::getenv("KV_XVFB_FILE");
  if (!file) return {};
  std::ifstream in(file);
  std::string number;
  // Only the first whitespace-separated word counts, so a file holding "7" gives ":7".
  if (!(in >> number) || number.empty()) return {};
  return ":" + number;
}

bool startAppOnXvfb() {
  const std::string display = testDisplay();
  if (display.empty()) return false;
  setenv("DISPLAY", display.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return kv::ui::initialize() && kv::ui::hasX11Display();
}

}  // namespace kvtest::ui
