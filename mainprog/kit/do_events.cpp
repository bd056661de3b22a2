#include "mainprog/kit/do_events.h"

#include <QCoreApplication>
#include <QThread>

#include "platform/win32/message.h"

void DoEvents() {
  // On the UI thread Qt's loop serves the windows (and, through the queue's
  // notifier, the platform's messages); elsewhere the queue alone.
  if (QCoreApplication* app = QCoreApplication::instance(); app && app->thread() == QThread::currentThread())
    QCoreApplication::processEvents();
  MSG msg;
  for (int i = 0; i < 1000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // the message loop still ends
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}
