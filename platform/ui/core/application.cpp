#include "platform/ui/core/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QPalette>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/core/fonts.h"
#include "platform/ui/core/ui_messages.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/services/input.h"
#include "platform/ui/services/message_boxes.h"
#include "platform/win32/message.h"

// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/Xlib.h>

namespace kv::ui {
namespace {

// The loop machinery of the UI thread; lives until the process ends.
struct UiLoop {
  QApplication* app = nullptr;
  bool ownsApp = false;
  QSocketNotifier* notifier = nullptr;
  // While a handler runs a loop of its own, this timer looks at the queue
  // too, whatever the event dispatcher's rules on re-entering a notifier.
  QTimer* nestedPoll = nullptr;
  int dispatchDepth = 0;
  std::vector<QEventLoop*> loops;  // our own loops, innermost last
  bool quitSeen = false;
  int quitCode = 0;
  bool headless = false;
};

UiLoop& loop() {
  static UiLoop* l = new UiLoop;  // outlives static destructors
  return *l;
}

std::vector<std::string>& argStorage() {
  static std::vector<std::string> args;
  return args;
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool displayReachable() {
  Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  XCloseDisplay(d);
  return true;
}

// Chooses the Qt platform before the application exists.
void choosePlatform() {
  if (envSet("QT_QPA_PLATFORM")) return;
  if (envSet("WAYLAND_DISPLAY")) return;
  if (!envSet("DISPLAY") || !displayReachable()) setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void handleQuit(int code) {
  auto& l = loop();
  if (l.loops.empty()) {
    // Nobody runs a loop now: the next runMessageLoop ends at once.
    l.quitSeen = true;
    l.quitCode = code;
    return;
  }
  l.quitSeen = true;
  l.quitCode = code;
  l.loops.back()->exit(code);
}

void pump() {
  auto& l = loop();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      handleQuit(static_cast<int>(msg.wParam));
      return;
    }
    ++l.dispatchDepth;
    if (l.dispatchDepth == 1) l.nestedPoll->start();
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    if (--l.dispatchDepth == 0) l.nestedPoll->stop();
  }
}

void applyLook(QApplication& app) {
  app.setStyle(QStyleFactory::create("Fusion"));
  QPalette palette = app.palette();
  auto qc = [](int index) {
    COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
  };
  palette.setColor(QPalette::Window, qc(COLOR_BTNFACE));
  palette.setColor(QPalette::Button, qc(COLOR_BTNFACE));
  palette.setColor(QPalette::WindowText, qc(COLOR_WINDOWTEXT));
  palette.setColor(QPalette::ButtonText, qc(COLOR_BTNTEXT));
  palette.setColor(QPalette::Base, qc(COLOR_WINDOW));
  palette.setColor(QPalette::Text, qc(COLOR_WINDOWTEXT));
  palette.setColor(QPalette::Highlight, qc(COLOR_HIGHLIGHT));
  palette.setColor(QPalette::HighlightedText, qc(COLOR_HIGHLIGHTTEXT));
  palette.setColor(QPalette::ToolTipBase, qc(COLOR_INFOBK));
  palette.setColor(QPalette::ToolTipText, qc(COLOR_INFOTEXT));
  app.setPalette(palette);
  app.setFont(dialogFont());
}

}  // namespace

namespace {
std::mutex& titleLock() {
  static std::mutex m;
  return m;
}
std::u16string& titleStorage() {
  static std::u16string t;
  return t;
}
}  // namespace

void setApplicationTitle(std::u16string title) {
  std::lock_guard g(titleLock());
  titleStorage() = std::move(title);
}

std::u16string applicationTitle() {
  std::lock_guard g(titleLock());
  return titleStorage();
}

bool initialize(int argc, char** argv) {
  auto& l = loop();
  if (l.app) return true;
  if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
    l.app = existing;
  } else if (QCoreApplication::instance()) {
    return false;  // a non-widget application already owns the process
  } else {
    choosePlatform();
    // Qt keeps argc and argv for the application's life.
    static int storedArgc = 0;
    static std::vector<char*> storedArgv;
    auto& args = argStorage();
    args.clear();
    for (int i = 0; i < argc && argv; ++i) args.emplace_back(argv[i]);
    if (args.empty()) args.emplace_back("kvui");
    storedArgv.clear();
    for (auto& a : args) storedArgv.push_back(a.data());
    storedArgv.push_back(nullptr);
    storedArgc = static_cast<int>(args.size());
    l.app = new QApplication(storedArgc, storedArgv.data());
    l.ownsApp = true;
  }
  l.app->setQuitOnLastWindowClosed(false);
  const QString platform = QApplication::platformName();
  l.headless = platform == "offscreen" || platform == "minimal" || envSet("KV_UI_HEADLESS");
  applyLook(*l.app);
  registerWindowClasses();
  installMessageBoxes();
  installForeignWindows();

  l.notifier = new QSocketNotifier(kv::win32::queueWakeFd(), QSocketNotifier::Read, l.app);
  QObject::connect(l.notifier, &QSocketNotifier::activated, l.app, [] { pump(); });
  l.nestedPoll = new QTimer(l.app);
  l.nestedPoll->setInterval(5);
  QObject::connect(l.nestedPoll, &QTimer::timeout, l.app, [] { pump(); });
  return true;
}

bool initialized() { return loop().app != nullptr; }

bool isUiThread() {
  auto& l = loop();
  return l.app && QThread::currentThread() == l.app->thread();
}

bool headless() { return loop().headless; }

bool hasX11Display() { return QApplication::platformName() == "xcb" || (envSet("DISPLAY") && displayReachable()); }

int runMessageLoop() {
  auto& l = loop();
  if (!l.app && !initialize()) return -1;
  if (l.quitSeen) {
    l.quitSeen = false;
    return l.quitCode;
  }
  QEventLoop eventLoop;
  l.loops.push_back(&eventLoop);
  pump();  // what arrived before the loop started
  if (!l.quitSeen) eventLoop.exec();
  l.loops.pop_back();
  l.quitSeen = false;
  return l.quitCode;
}

bool runModalLoop(const std::function<bool()>& done) {
  auto& l = loop();
  if (!l.app && !initialize()) return false;
  if (done()) return true;
  QEventLoop eventLoop;
  QTimer check;
  check.setInterval(10);
  QObject::connect(&check, &QTimer::timeout, &eventLoop, [&] {
    if (done()) eventLoop.exit(0);
  });
  check.start();
  l.loops.push_back(&eventLoop);
  while (!done() && !l.quitSeen) {
    eventLoop.exec();
  }
  l.loops.pop_back();
  if (l.quitSeen) {
    // Hand the quit to the loop outside this one.
    l.quitSeen = false;
    PostQuitMessage(l.quitCode);
    return false;
  }
  return true;
}

// Wakes the innermost loop of ours so that it looks at done() again.
void wakeModalLoop() {
  auto& l = loop();
  if (!l.loops.empty()) l.loops.back()->exit(0);
}

void processPending() {
  auto& l = loop();
  if (!l.app) return;
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  pump();
  // Widgets of destroyed windows go at the next turn of a loop: run one
  // (deleteLater outside any loop waits for a loop to start).
  QEventLoop turn;
  QTimer::singleShot(0, &turn, [&turn] { turn.exit(0); });
  turn.exec();
}

bool processUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    processPending();
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QThread::msleep(2);
  }
}

void processFor(std::chrono::milliseconds duration) {
  auto deadline = std::chrono::steady_clock::now() + duration;
  processUntil([&] { return std::chrono::steady_clock::now() >= deadline; }, duration + std::chrono::seconds(1));
}

}  // namespace kv::ui
