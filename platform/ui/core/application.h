// The UI thread. One QApplication serves the process; it is made by the
// first initialize() on the thread that will own the windows, and that
// thread's message queue (platform/win32/message.h) is tied into Qt's event
// loop: a notifier on the queue's eventfd dispatches posted and sent
// messages and timers, so the platform's messages and Qt's events run on one
// thread, and a thread that sends to a window of the UI thread is answered
// while that thread waits in any Qt loop (modal dialogs and menus included).
// Without a reachable display the offscreen platform is chosen: the layer
// never ends its host for want of a screen.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "platform/win32/types.h"

namespace kv::ui {

// Makes (or adopts) the application on the calling thread. False when Qt
// cannot start. Later calls only answer whether it is running.
bool initialize(int argc = 0, char** argv = nullptr);
bool initialized();
// The thread that runs the windows.
bool isUiThread();
// No user can answer: the offscreen or minimal platform, or KV_UI_HEADLESS=1.
// Services never block then (message boxes and file dialogs answer at once).
bool headless();
// True when the display is an X server (hotkeys, synthetic keys, clipboard
// of other programs need one).
bool hasX11Display();

// The program's message loop: runs until WM_QUIT and returns its exit code.
int runMessageLoop();
// A nested loop for modal windows: runs until done() holds. A WM_QUIT taken
// meanwhile ends it and is posted again for the outer loop; then false.
bool runModalLoop(const std::function<bool()>& done);
// Makes the innermost modal loop look at its condition now (rather than at
// its next 10 ms check).
void wakeModalLoop();

// The title of the program's message boxes that name no caption (the
// application's title); empty until the program sets it.
void setApplicationTitle(std::u16string title);
std::u16string applicationTitle();

// Handles what has arrived (Qt events, messages, deferred deletions)
// without waiting.
void processPending();
// Runs the loop until done() holds or the time is up; false on timeout.
bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(10));
void processFor(std::chrono::milliseconds duration);

}  // namespace kv::ui
