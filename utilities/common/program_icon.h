// The companion programs' pictures, drawn here rather than kept as files:
// a program icon (a rounded square in the program's colour with a mark)
// and the About dialog that each program shows from its system menu.
#pragma once

#include <QColor>
#include <QImage>
#include <string>

#include "platform/ui/core/dialog_template.h"
#include "shared/ui/bkgnd_dialog.h"

// The system-menu command of the About entry.
constexpr UINT IDM_ABOUTBOX = 0x0010;
constexpr UINT IDR_MAINFRAME = 128;
constexpr UINT IDD_ABOUTBOX = 100;
constexpr UINT IDS_ABOUTBOX = 101;

// A square icon of `size` pixels: a rounded square in `colour` with `mark`
// (one or two characters) in white.
QImage DrawProgramIcon(QColor colour, const std::u16string& mark, int size = 32);

// Dialog 100: title, the program icon, one line of text and "確定".
kv::ui::DialogTemplate AboutTemplate(std::u16string title, std::u16string text);

class CAboutDlg : public CDialog {
 public:
  static constexpr int kIconId = 1100;
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override;
};

// Appends a separator and the About entry (string 101) to the system menu.
void AddAboutToSystemMenu(HWND dialog);
