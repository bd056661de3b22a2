// CWinApp: the program object of a dialog program. Main() starts the UI
// thread, runs InitInstance and, when it returns TRUE, the message loop
// until WM_QUIT; ExitInstance gives the exit code. A program whose
// InitInstance runs its dialog modally returns FALSE and ends there.
#pragma once

#include <string>

#include "platform/ui/mfc/cwnd.h"

class CWinApp {
 public:
  explicit CWinApp(const char16_t* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return exitCode_; }
  virtual int Run();
  int Main(int argc, char** argv);

  // The executable's name without folder and extension, and the title of
  // message boxes without a caption.
  std::u16string m_pszExeName;
  std::u16string m_pszAppName;
  CWnd* m_pMainWnd = nullptr;
  // The command line after the program's name, as one text.
  std::u16string m_lpCmdLine;

 protected:
  int exitCode_ = 0;
};

CWinApp* AfxGetApp();
// A message box owned by the main window, captioned with the program's title.
int AfxMessageBox(const std::u16string& text, UINT type = MB_OK);
