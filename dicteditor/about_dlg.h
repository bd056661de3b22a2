// CAboutDlg: the editor's About box (the program icon, its name and
// version), opened from the system menu.
#pragma once

#include "shared/ui/bkgnd_dialog.h"

class CAboutDlg : public CBkgndDialog {
 public:
  explicit CAboutDlg(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
};
