/*
 * The editor's About box: it shows the program icon in its icon control.
 */
#include "dicteditor/about_dlg.h"

#include "dicteditor/phonedit_resources.h"
#include "platform/ui/core/resources.h"

// The resources are registered when the box is constructed, before DoModal loads IDD_ABOUTBOX.
CAboutDlg::CAboutDlg(CWnd* parent) : CBkgndDialog(IDD_ABOUTBOX, parent) { registerPhoneditResources(); }

BOOL CAboutDlg::OnInitDialog() {
  CBkgndDialog::OnInitDialog();
  // The icon is loaded from the running executable's IDR_MAINFRAME and given to the static control
  // with STM_SETICON.
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendDlgItemMessage(IDC_ABOUT_ICON, STM_SETICON, reinterpret_cast<WPARAM>(icon));
  // TRUE lets the dialog manager set the default focus.
  return TRUE;
}
