// Helpers of the UI layer's tests: the application on the test's thread, and
// the Xvfb display of the X11 tests.
#pragma once

#include <string>

#include "platform/ui/core/application.h"

namespace kvtest::ui {

// The offscreen application (the test's environment names the platform).
void startApp();
// For tests that need an X server: points DISPLAY at the Xvfb that the test
// fixture started and starts the application on it. False when there is no
// such display (the caller skips).
bool startAppOnXvfb();
// The display name the X11 tests use (":N"), empty without one.
std::string testDisplay();

}  // namespace kvtest::ui
