// KV_TTSSetDef: sets the suite's default English male and female voices;
// "/s" chooses the first English voices by itself, without a window.
#include "platform/ui/mfc/win_app.h"
#include "shared/cmd_line_args.h"
#include "utilities/ttssetdef/tts_set_def_dlg.h"

class CTTSSetDefApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    RegisterTtsSetDefResources();
    CTTSSetDefDlg dialog(ParseSetDefFlags(CCmdLineArgs::AppCommandLine()));
    if (ParseSetDefFlags(CCmdLineArgs::AppCommandLine()).silent) {
      dialog.SilentAutoSelect();
      return FALSE;
    }
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
  }
};

int main(int argc, char** argv) {
  CTTSSetDefApp app;
  return app.Main(argc, argv);
}
