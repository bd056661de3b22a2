// CPhoneditApp: the program object of KV_UserDefine. One instance runs at
// a time: a second start brings the running editor forward and ends; the
// first runs the main dialog modally and ends when it closes.
#pragma once

#include "platform/ui/mfc/win_app.h"

class CPhoneditApp : public CWinApp {
 public:
  CPhoneditApp();
  BOOL InitInstance() override;
};
