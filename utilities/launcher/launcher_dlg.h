// KV_MP3_V3's dialog: a window of no size and no caption that starts the
// main program Sonaline_Ex and ends the launcher one second later.
#pragma once

#include "platform/ui/mfc/dialog.h"

constexpr UINT IDD_LAUNCHER_DIALOG = 102;
constexpr int IDC_RUN = 1000;
constexpr UINT_PTR kQuitTimer = 10;
inline constexpr char16_t kMainProgram[] = u"Sonaline_Ex.exe";

void RegisterLauncherResources();

class CLauncherDlg : public CDialog {
 public:
  explicit CLauncherDlg(CWnd* parent = nullptr) : CDialog(IDD_LAUNCHER_DIALOG, parent) {}

  BOOL OnInitDialog() override;
  void PrepareWindow();
  void OnRun();
  void OnTimer(UINT_PTR id);
  void OnSysCommand(UINT id, LPARAM lParam);

  KV_DECLARE_MESSAGE_MAP()

 private:
  HICON icon_ = nullptr;
};
