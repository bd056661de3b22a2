/*
 * Runs an update checker as a dialog that can hide itself in the notification area. Startup
 * prepares the window and the tray record and applies the command line. In silent mode it ends at
 * once when the stored check date is today; otherwise it starts a timer whose single tick saves
 * today's date, hides to the tray and runs the check. RunCheck tests the connection and then lets
 * CDlgUpdateCheck report back through its callbacks, which show messages only when not silent. On
 * a new version, the callbacks ask through CNewVersionDlg whether to open the download page.
 */
#include "utilities/checkupdate/check_update_dlg.h"

#include <ctime>

#include "platform/ui/core/menu.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/services/shell.h"
#include "platform/win32/codepage.h"
#include "shared/cmd_line_args.h"
#include "shared/single_instance.h"
#include "utilities/checkupdate/update_settings.h"
#include "utilities/common/program_icon.h"
#include "utilities/settings/internet_state.h"

namespace {

constexpr COLORREF kTopColor = RGB(182, 198, 215);
constexpr COLORREF kBottomColor = RGB(80, 128, 125);

HICON mainIcon() { return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME)); }

// What the main dialog and the question do first: icon, the window
// property that a second start looks for, the title, the gradient.
void prepareWindow(CBkgndDialog& dialog) {
  dialog.SetIcon(mainIcon(), TRUE);
  SetInstanceProp(dialog.m_hWnd, kCheckUpdateName);
  dialog.SetWindowText(kCheckUpdateName);
  dialog.m_gradient = 1;
  dialog.m_topColor = kTopColor;
  dialog.m_bottomColor = kBottomColor;
  dialog.BuildBackground();
}

}  // namespace

// Skips leading spaces, then reads decimal digits up to the first other unit, so "  42x" gives 42
// and text with no digits gives 0. Digits stop being taken once the value reaches 100000000, so
// the result fits an int.
int DecimalValue(std::u16string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && value < 100000000; ++i)
    value = value * 10 + (text[i] - u'0');
  return static_cast<int>(value);
}

LocalDate LocalToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, hence the additions.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::u16string FormatText(std::u16string_view pattern, std::u16string_view value) {
  std::u16string text(pattern);
  // Only the first %s is replaced; a pattern without one comes back unchanged.
  if (const size_t at = text.find(u"%s"); at != std::u16string::npos) text.replace(at, 2, value);
  return text;
}

int CheckUpdateMessage(HWND owner, const std::u16string& text) {
  return MessageBoxW(owner, text.c_str(), kCheckUpdateName, MB_OK | MB_ICONINFORMATION);
}

// Builds in memory the dialogs, tray menu, string and icons that the windows below load by id.
// ShowTrayMenu uses the menu's first popup, and the tray gets a 16-size icon.
void RegisterCheckUpdateResources() {
  using namespace kv::ui;
  DialogTemplate main;
  main.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE | DS_CENTER;
  main.fontFace = u"Arial";
  main.fontPoints = 10;
  main.cx = 199;
  main.cy = 29;
  main.items = {PushButton(u"檢查最新版本", IDOK, 27, 8, 64, 14), PushButton(u"取消", IDCANCEL, 107, 8, 64, 14)};
  registerDialog(IDD_CHECKUPDATE_DIALOG, std::move(main));

  DialogTemplate question;
  question.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;
  question.fontFace = u"Arial";
  question.fontPoints = 10;
  question.cx = 202;
  question.cy = 57;
  question.items = {
      LText(u"目前有一個新的版本 ( %s ) ，是否前往下載『最新版本』？", IDC_NEWVERSION_TEXT, 19, 8, 169, 25),
      PushButton(u"是(&Y)", IDOK, 29, 36, 64, 14), PushButton(u"否(&N)", IDCANCEL, 109, 36, 64, 14)};
  registerDialog(IDD_NEWVERSION, std::move(question));

  registerDialog(IDD_ABOUTBOX, AboutTemplate(u"關於 KV_CheckUpdate", u"KV_CheckUpdate Version 1.0"));
  registerMenu(IDR_TRAY_MENU,
               {MenuItem{u"Main",
                         0,
                         MF_POPUP,
                         {MenuItem{u"About", ID_MAIN_ABOUT}, Separator(), MenuItem{u"Display", ID_MAIN_DISPLAY},
                          MenuItem{u"Check", ID_MAIN_CHECK}, Separator(), MenuItem{u"Exit", ID_MAIN_EXIT}}}});
  registerString(IDS_ABOUTBOX, u"關於 KV_CheckUpdate(&A)...");
  registerIcon(IDR_MAINFRAME, DrawProgramIcon(QColor(50, 110, 170), u"↑"));
  registerIcon(IDI_TRAY, DrawProgramIcon(QColor(50, 110, 170), u"↑", 16));
}

// ---- CCheckUpdateDlg

KV_BEGIN_MESSAGE_MAP(CCheckUpdateDlg, CBkgndDialog)
KV_ON_MESSAGE(WM_TRAY_NOTIFY, &CCheckUpdateDlg::OnTrayNotify)
KV_ON_WM_TIMER()
KV_ON_WM_SYSCOMMAND()
KV_ON_COMMAND(ID_MAIN_DISPLAY, &CCheckUpdateDlg::OnTrayDisplay)
KV_ON_COMMAND(ID_MAIN_EXIT, &CCheckUpdateDlg::OnTrayExit)
KV_ON_COMMAND(ID_MAIN_ABOUT, &CCheckUpdateDlg::OnTrayNothing)
KV_ON_COMMAND(ID_MAIN_CHECK, &CCheckUpdateDlg::OnTrayNothing)
KV_END_MESSAGE_MAP()

CCheckUpdateDlg::CCheckUpdateDlg(std::u16string commandLine, CWnd* parent)
    : CBkgndDialog(IDD_CHECKUPDATE_DIALOG, parent), commandLine_(std::move(commandLine)) {}

CCheckUpdateDlg::~CCheckUpdateDlg() {
  // Removes the tray icon if the dialog is destroyed while still in the tray.
  if (inTray_) Shell_NotifyIconW(NIM_DELETE, &tray_);
}

BOOL CCheckUpdateDlg::OnInitDialog() {
  CBkgndDialog::OnInitDialog();
  AddAboutToSystemMenu(m_hWnd);
  icon_ = mainIcon();
  SetIcon(icon_, TRUE);
  SetIcon(icon_, FALSE);
  StartUp();
  return TRUE;
}

void CCheckUpdateDlg::StartUp() {
  prepareWindow(*this);
  InitTrayIcon();
  ApplyCommandLine(commandLine_);
  CUpdateSettings& settings = UpdateSettings();
  // A non-silent run only records the date; the check waits for the OK button, which calls
  // RunCheck.
  if (!settings.silent) {
    WriteCheckDate(false);
    return;
  }
  ShowWindow(SW_HIDE);
  std::u16string date;
  settings.checkerFile.ReadString(u"Check", u"Date", date);
  CCmdLineArgs parts(0);
  // The stored date must split on '-' into exactly three parts; any other form lets the check run.
  if (parts.Parse(date, u'-') == 3) {
    const LocalDate now = today();
    auto number = [&](int i) { return DecimalValue(parts.GetAt(i)); };
    if (number(0) == now.year && number(1) == now.month && number(2) == now.day) {
      EndDialog(IDCANCEL);  // checked today already
      return;
    }
  }
  // The check runs from OnTimer, after OnInitDialog has returned, rather than here.
  SetTimer(kCheckTimer, 2);
}

void CCheckUpdateDlg::InitTrayIcon() {
  tray_ = NOTIFYICONDATAW{};
  tray_.cbSize = 152;
  tray_.hWnd = m_hWnd;
  tray_.uID = kTrayIconId;
  tray_.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
  tray_.uCallbackMessage = WM_TRAY_NOTIFY;
  tray_.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TRAY));
  // The record holds 63 characters and the terminator.
  const std::u16string& tip = UpdateSettings().trayTip;
  const size_t n = std::min(tip.size(), std::size(tray_.szTip) - 1);
  std::copy_n(tip.begin(), n, tray_.szTip);
  tray_.szTip[n] = 0;
}

// Zero-padded parts keep the form StartUp splits and compares. With check set, the method then
// hides to the tray and runs the check.
void CCheckUpdateDlg::WriteCheckDate(bool check) {
  const LocalDate now = today();
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.year, now.month, now.day);
  UpdateSettings().checkerFile.WriteString(u"Check", u"Date", kv::win32::fromUtf8(text));
  if (check) {
    HideToTray();
    RunCheck();
  }
}

void CCheckUpdateDlg::RunCheck() {
  CUpdateSettings& settings = UpdateSettings();
  // Setting noConnectionTest skips the test; any result other than 1 counts as no connection.
  if (!settings.noConnectionTest && CInternetState().IsInternetConnected() != 1) {
    if (!settings.silent) CheckUpdateMessage(m_hWnd, kNoConnectionText);
    // A silent run waits in the tray; without one it would wait unseen.
    if (settings.silent && noTray_) EndDialog(IDCANCEL);
    return;
  }
  CDlgUpdateCheck check(*this);
  // A negative result, or zero on a silent run, leads to the dialog closing below.
  lastResult = check.Check(settings.updateUrl);
  if (!m_hWnd) return;  // the new-version question ended the program
  // A run that went to the tray (or would have, had there been one) ends.
  if ((lastResult < 0 || (lastResult == 0 && settings.silent)) && (!IsWindowVisible() || noTray_)) {
    // The window is shown first because OnCancel does nothing while it is hidden.
    ShowFromTray();
    OnCancel();
  }
}

void CCheckUpdateDlg::HideToTray() {
  // Where there is no notification area the window stays, rather than
  // hiding where nobody could bring it back.
  if (!inTray_ && !Shell_NotifyIconW(NIM_ADD, &tray_)) {
    noTray_ = true;
    return;
  }
  // inTray_ records that NIM_ADD succeeded, so later deletes remove only an icon that exists and a
  // second call does not add it again.
  inTray_ = true;
  ShowWindow(SW_HIDE);
}

void CCheckUpdateDlg::ShowFromTray() {
  ShowWindow(SW_SHOW);
  if (inTray_) Shell_NotifyIconW(NIM_DELETE, &tray_);
  inTray_ = false;
  ShowWindow(SW_RESTORE);
}

LRESULT CCheckUpdateDlg::OnTrayNotify(WPARAM id, LPARAM mouse) {
  // Only this dialog's icon id is handled; the mouse message arrives in LPARAM because
  // uCallbackMessage is WM_TRAY_NOTIFY.
  if (id != kTrayIconId) return 0;
  if (mouse == WM_LBUTTONDBLCLK) {
    ShowFromTray();
  } else if (mouse == WM_RBUTTONUP) {
    // Bringing the window to the foreground before TrackPopupMenu is the usual Win32 step that
    // lets a tray menu close when the user clicks elsewhere.
    SetForegroundWindow();
    ShowTrayMenu();
  }
  return 0;
}

void CCheckUpdateDlg::ShowTrayMenu() {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_TRAY_MENU));
  if (!menu) return;
  POINT at{};
  GetCursorPos(&at);
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
  DestroyMenu(menu);
}

void CCheckUpdateDlg::OnTrayDisplay() { ShowFromTray(); }

void CCheckUpdateDlg::OnTrayExit() {
  // The icon is removed before ending so it does not stay in the tray.
  if (inTray_) Shell_NotifyIconW(NIM_DELETE, &tray_);
  inTray_ = false;
  EndDialog(0);
}

void CCheckUpdateDlg::OnTimer(UINT_PTR id) {
  if (id != kCheckTimer) return;
  // Killed first so the check runs once per start.
  KillTimer(kCheckTimer);
  WriteCheckDate(true);
}

void CCheckUpdateDlg::OnSysCommand(UINT id, LPARAM lParam) {
  // The system uses the low four bits of system command ids, so they are masked off.
  if ((id & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
    return;
  }
  DefWindowProc(WM_SYSCOMMAND, id, lParam);
}

void CCheckUpdateDlg::OnOK() { RunCheck(); }

void CCheckUpdateDlg::OnCancel() {
  // Escape or Cancel is ignored while the dialog is hidden in the tray.
  if (!IsWindowVisible()) return;
  CBkgndDialog::OnCancel();
}

// ---- CDlgUpdateCheck

void CDlgUpdateCheck::OnConnectFailed() {
  // Each of these callbacks tells the user only on a non-silent run.
  if (!UpdateSettings().silent) CheckUpdateMessage(dialog_.m_hWnd, kNoConnectionText);
}

void CDlgUpdateCheck::OnDownloadFailed() {
  if (!UpdateSettings().silent) CheckUpdateMessage(dialog_.m_hWnd, kDownloadFailedText);
}

void CDlgUpdateCheck::OnUpToDate(const std::u16string& version) {
  if (!UpdateSettings().silent) CheckUpdateMessage(dialog_.m_hWnd, FormatText(kUpToDateText, version));
}

void CDlgUpdateCheck::OnNewVersion(const std::u16string& version) {
  // The dialog is shown first so the question has a visible owner. On a silent run it is then
  // closed, which OnCancel allows now that it is visible.
  dialog_.ShowFromTray();
  CNewVersionDlg question(&dialog_);
  question.m_question = FormatText(kNewVersionText, version);
  if (question.DoModal() == IDYES)
    ShellExecuteW(dialog_.m_hWnd, u"open", UpdateSettings().downloadUrl.c_str(), u"", nullptr, SW_SHOWMAXIMIZED);
  if (UpdateSettings().silent) dialog_.OnCancel();
}

// ---- CNewVersionDlg

BOOL CNewVersionDlg::OnInitDialog() {
  CBkgndDialog::OnInitDialog();
  prepareWindow(*this);
  // Replaces the template's placeholder text once the controls exist.
  SetDlgItemText(IDC_NEWVERSION_TEXT, m_question);
  return TRUE;
}
