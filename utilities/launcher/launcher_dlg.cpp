/*
 * Registers the launcher's dialog, About box, menu string and drawn icon, then runs a dialog that
 * does its work without waiting for input. On init it adds the About entry and the icons, strips
 * the caption, and calls OnRun at once. OnRun starts the main program and arms a one-second timer.
 * When the timer fires, it posts a quit message, which ends the launcher.
 */
#include "utilities/launcher/launcher_dlg.h"

#include "platform/ui/core/resources.h"
#include "platform/ui/services/shell.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"
#include "utilities/common/program_icon.h"

void RegisterLauncherResources() {
  using namespace kv::ui;
  DialogTemplate t;
  // The style has no WS_VISIBLE.
  t.style = WS_POPUP | DS_MODALFRAME;  // not visible until the dialog shows it
  t.fontFace = u"Arial";
  t.fontPoints = 11;
  t.cx = 320;
  t.cy = 200;
  t.items = {DefPushButton(u"&Run", IDC_RUN, 99, 179, 50, 14), PushButton(u"&Close", IDCANCEL, 153, 179, 50, 14)};
  registerDialog(IDD_LAUNCHER_DIALOG, std::move(t));
  registerDialog(IDD_ABOUTBOX, AboutTemplate(u"關於 KV_MP3_V3", u"KV_MP3_V3 Version 1.0"));
  registerString(IDS_ABOUTBOX, u"關於 KV_MP3_V3(&A)...");
  // The icon is registered under IDR_MAINFRAME, which both OnInitDialog and CAboutDlg load.
  registerIcon(IDR_MAINFRAME, DrawProgramIcon(QColor(190, 90, 40), u"V3"));
}

KV_BEGIN_MESSAGE_MAP(CLauncherDlg, CDialog)
KV_ON_BN_CLICKED(IDC_RUN, &CLauncherDlg::OnRun)
KV_ON_WM_TIMER()
KV_ON_WM_SYSCOMMAND()
KV_END_MESSAGE_MAP()

BOOL CLauncherDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AddAboutToSystemMenu(m_hWnd);
  icon_ = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The same icon is used for the large and the small slot.
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  PrepareWindow();
  return TRUE;
}

void CLauncherDlg::PrepareWindow() {
  ModifyStyleEx(WS_EX_APPWINDOW, 0);
  // The window loses the app-window flag and its caption; SetWindowPos then moves it to 0,0 with
  // zero width and height.
  ModifyStyle(WS_CAPTION, 0);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOZORDER);
  // The program is started right away, with no click on Run.
  OnRun();
}

void CLauncherDlg::OnRun() {
  // The shell's search for a bare name: the current folder, then the
  // folder the launcher itself was started from.
  const auto started = reinterpret_cast<std::intptr_t>(ShellExecuteW(m_hWnd, u"open", kMainProgram, u"", nullptr, 0));
  // ShellExecuteW returns a value above 32 on success; otherwise the launcher tries the path
  // beside its own folder.
  if (started <= 32) {
    const std::u16string beside = kv::win32::windowsPath(kv::win32::programFolder()) + u"\\" + kMainProgram;
    ShellExecuteW(m_hWnd, u"open", beside.c_str(), u"", nullptr, 0);
  }
  // The timer is armed whether or not either start worked.
  SetTimer(kQuitTimer, 1000);
}

void CLauncherDlg::OnTimer(UINT_PTR id) {
  if (id == kQuitTimer) {
    KillTimer(kQuitTimer);
    // Quitting the message loop ends the launcher; Default still passes every timer message on.
    PostQuitMessage(0);
  }
  Default();
}

void CLauncherDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of a system-command id, so they are masked off before the
  // comparison.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  DefWindowProc(WM_SYSCOMMAND, id, lParam);
}
