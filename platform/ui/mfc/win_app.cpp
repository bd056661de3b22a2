/*
 * Tracks the one current program object and drives its start-up: Main initialises the UI, derives
 * the program's name and command line from argv, then calls InitInstance and, only if that
 * succeeds, the message loop, whose exit code ExitInstance returns.
 */
#include "platform/ui/mfc/win_app.h"

#include "platform/ui/core/application.h"
#include "platform/win32/codepage.h"

namespace {
CWinApp*& currentApp() {
  static CWinApp* app = nullptr;
  return app;
}
}  // namespace

CWinApp::CWinApp(const char16_t* appName) {
  if (appName) m_pszAppName = appName;
  currentApp() = this;
}

CWinApp::~CWinApp() {
  if (currentApp() == this) currentApp() = nullptr;
}

int CWinApp::Run() {
  exitCode_ = kv::ui::runMessageLoop();
  return ExitInstance();
}

int CWinApp::Main(int argc, char** argv) {
  if (!kv::ui::initialize(argc, argv)) return -1;
  if (m_pszExeName.empty() && argc > 0 && argv && argv[0]) {
    std::string name = argv[0];
    // npos + 1 is 0, so a name without '/' is kept whole; "/opt/kv/tool.bin" gives "tool", and the
    // dot > 0 test keeps a name such as ".rc" whole.
    name = name.substr(name.find_last_of('/') + 1);
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    m_pszExeName = kv::win32::fromUtf8(name);
  }
  if (m_pszAppName.empty()) m_pszAppName = m_pszExeName;
  kv::ui::setApplicationTitle(m_pszAppName);
  for (int i = 1; i < argc; ++i) {
    if (i > 1) m_lpCmdLine += u' ';
    m_lpCmdLine += kv::win32::fromUtf8(argv[i]);
  }
  if (!InitInstance()) return ExitInstance();
  return Run();
}

CWinApp* AfxGetApp() { return currentApp(); }

int AfxMessageBox(const std::u16string& text, UINT type) {
  CWinApp* app = AfxGetApp();
  HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->m_hWnd : nullptr;
  const std::u16string title = kv::ui::applicationTitle();
  return ::MessageBoxW(owner, text.c_str(), title.c_str(), type);
}
