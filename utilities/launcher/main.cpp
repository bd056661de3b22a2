// KV_MP3_V3: the suite's entry program. Starts the main program and ends a
// second later; a second start within that second starts nothing.
#include "platform/ui/mfc/win_app.h"
#include "shared/single_instance.h"
#include "utilities/launcher/launcher_dlg.h"

class CLauncherApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    RegisterLauncherResources();
    if (IsAlreadyRunning(m_pszExeName)) return FALSE;
    // A frame that is never shown owns the dialog.
    HWND frame = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    CWnd* owner = frame ? CWnd::FromHandle(frame) : nullptr;
    CLauncherDlg dialog(owner);
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    if (frame) DestroyWindow(frame);
    return FALSE;
  }
};

int main(int argc, char** argv) {
  CLauncherApp app;
  return app.Main(argc, argv);
}
