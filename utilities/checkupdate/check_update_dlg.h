// The update checker's windows: the main dialog (135) with its tray icon,
// the new-version question (103) and the dialog's CUpdateCheck, whose
// callbacks tell the user unless the run is silent.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/services/tray.h"
#include "shared/ui/bkgnd_dialog.h"
#include "utilities/checkupdate/update_check.h"

constexpr UINT IDD_CHECKUPDATE_DIALOG = 135;
constexpr UINT IDD_NEWVERSION = 103;
constexpr int IDC_NEWVERSION_TEXT = 1004;
constexpr UINT IDR_TRAY_MENU = 134;
constexpr UINT IDI_TRAY = 132;
constexpr UINT ID_MAIN_ABOUT = 32771;
constexpr UINT ID_MAIN_DISPLAY = 32772;
constexpr UINT ID_MAIN_CHECK = 32773;
constexpr UINT ID_MAIN_EXIT = 32774;
constexpr UINT WM_TRAY_NOTIFY = 1424;
constexpr UINT kTrayIconId = 99;
constexpr UINT_PTR kCheckTimer = 2;

// The program's name: its title, its single-instance name and its boxes'
// caption.
inline constexpr char16_t kCheckUpdateName[] = u"Sonalyra V3.1 LRC 檢查更新";

// Texts shown to the user.
inline constexpr char16_t kNoConnectionText[] = u"請檢查『網路』是否在『連線狀態』中...";
inline constexpr char16_t kDownloadFailedText[] = u"下載『版本檢測』檔案失敗";
inline constexpr char16_t kUpToDateText[] = u"目前的版本 %s 已經是最新版！";
inline constexpr char16_t kNewVersionText[] = u"已經有新版的 %s 可供下載，您現在要下載新的版本嗎？";

struct LocalDate {
  int year = 0;
  int month = 0;
  int day = 0;
};
LocalDate LocalToday();
// The leading decimal number of a text (blanks skipped), 0 without digits.
int DecimalValue(std::u16string_view text);

// Registers the dialogs, menu, strings and icons of the program.
void RegisterCheckUpdateResources();

class CCheckUpdateDlg : public CBkgndDialog {
 public:
  // `commandLine`: the program's switches (UpdateSettings() is read then).
  explicit CCheckUpdateDlg(std::u16string commandLine = {}, CWnd* parent = nullptr);
  ~CCheckUpdateDlg() override;

  // Today's date; tests put another day here.
  std::function<LocalDate()> today = LocalToday;
  // The result of the last check (-100 before any).
  int lastResult = -100;

  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void StartUp();
  void InitTrayIcon();
  void WriteCheckDate(bool check);
  void RunCheck();
  void HideToTray();
  void ShowFromTray();
  void ShowTrayMenu();
  bool InTray() const { return inTray_; }

  LRESULT OnTrayNotify(WPARAM id, LPARAM mouse);
  void OnTrayDisplay();
  void OnTrayExit();
  void OnTrayNothing() {}
  void OnTimer(UINT_PTR id);
  void OnSysCommand(UINT id, LPARAM lParam);

  KV_DECLARE_MESSAGE_MAP()

 private:
  std::u16string commandLine_;
  HICON icon_ = nullptr;
  NOTIFYICONDATAW tray_{};
  bool inTray_ = false;
  bool noTray_ = false;  // hiding found no notification area
};

class CDlgUpdateCheck : public CUpdateCheck {
 public:
  explicit CDlgUpdateCheck(CCheckUpdateDlg& dialog) : dialog_(dialog) {}
  void OnConnectFailed() override;
  void OnDownloadFailed() override;
  void OnUpToDate(const std::u16string& version) override;
  void OnNewVersion(const std::u16string& version) override;

 private:
  CCheckUpdateDlg& dialog_;
};

class CNewVersionDlg : public CBkgndDialog {
 public:
  explicit CNewVersionDlg(CWnd* parent = nullptr) : CBkgndDialog(IDD_NEWVERSION, parent) {}
  std::u16string m_question;

  BOOL OnInitDialog() override;
  void OnOK() override { EndDialog(IDYES); }
};

// The message boxes of the program: its name as title, the information
// icon.
int CheckUpdateMessage(HWND owner, const std::u16string& text);
// "%s" of a text replaced by `value`.
std::u16string FormatText(std::u16string_view pattern, std::u16string_view value);
