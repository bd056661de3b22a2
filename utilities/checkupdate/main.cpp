// KV_CheckUpdate: compares the installed build with the published one and
// offers the download page when a newer build exists; "/s" checks silently
// from the tray at most once a day.
#include "platform/com/apartment.h"
#include "platform/ui/core/application.h"
#include "platform/ui/mfc/win_app.h"
#include "shared/cmd_line_args.h"
#include "shared/single_instance.h"
#include "utilities/checkupdate/check_update_dlg.h"
#include "utilities/checkupdate/update_settings.h"

class CCheckUpdateApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    LoadInstalledUpdateSettings();
    m_pszAppName = kCheckUpdateName;
    m_pszExeName = kCheckUpdateName;
    kv::ui::setApplicationTitle(m_pszAppName);
    RegisterCheckUpdateResources();
    if (IsAlreadyRunning(kCheckUpdateName)) return FALSE;
    CCheckUpdateDlg dialog(CCmdLineArgs::AppCommandLine());
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    CoUninitialize();
    return FALSE;
  }
};

int main(int argc, char** argv) {
  CCheckUpdateApp app;
  return app.Main(argc, argv);
}
