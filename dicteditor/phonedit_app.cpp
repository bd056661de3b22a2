/*
 * The program object: it starts a COM apartment, runs the main dialog modally unless another
 * instance is running, and always returns FALSE so no message loop follows.
 */
#include "dicteditor/phonedit_app.h"

#include "dicteditor/phonedit_dlg.h"
#include "platform/com/apartment.h"
#include "shared/single_instance.h"

CPhoneditApp::CPhoneditApp() : CWinApp(u"KV_UserDefine") {}

BOOL CPhoneditApp::InitInstance() {
  // CoUninitialize must balance only a successful CoInitializeEx (S_FALSE included), so the result
  // is kept in `com`.
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  m_pszExeName = u"KV_UserDefine";
  if (!IsAlreadyRunning(m_pszExeName)) {
    CPhoneditDlg dialog;
    // m_pMainWnd points at a local dialog; it is cleared before the dialog leaves scope so it
    // never dangles.
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
  }
  if (com) CoUninitialize();
  return FALSE;  // no message loop after the dialog
}
