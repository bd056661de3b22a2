// CPropertySheet and CPropertyPage: a modal sheet of tabbed pages, each page
// a child dialog made from its template the first time it is shown. OK asks
// the active page to let go (OnKillActive), then applies every page that
// was made (OnApply, whose base calls OnOK) and ends with IDOK; Cancel calls
// OnCancel of every page made and ends with IDCANCEL; Apply applies the
// pages marked modified. Enter and Esc in a page press the sheet's OK and
// Cancel.
#pragma once

#include <vector>

#include "platform/ui/mfc/dialog.h"

class QTabBar;
class CPropertySheet;

constexpr int ID_APPLY_NOW = 0x3021;

class CPropertyPage : public CDialog {
 public:
  explicit CPropertyPage(UINT templateId, UINT captionId = 0);
  // The text on the page's tab: SetTitle's, else the caption string, else
  // the template's caption.
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  std::u16string title() const;

  virtual BOOL OnSetActive();
  virtual BOOL OnKillActive();
  virtual BOOL OnApply();
  void OnOK() override;
  void OnCancel() override;
  void SetModified(BOOL changed = TRUE);
  bool isModified() const { return modified_; }
  CPropertySheet* GetSheet() const { return sheet_; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  friend class CPropertySheet;
  UINT captionId_;
  std::u16string title_;
  CPropertySheet* sheet_ = nullptr;
  bool modified_ = false;
};

class CPropertySheet : public CWnd {
 public:
  explicit CPropertySheet(std::u16string caption, CWnd* parent = nullptr, UINT selectPage = 0);
  ~CPropertySheet() override;

  void AddPage(CPropertyPage* page);
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  CPropertyPage* GetPage(int index) const;
  CPropertyPage* GetActivePage() const { return GetPage(active_); }
  int GetActiveIndex() const { return active_; }
  BOOL SetActivePage(int index);
  void SetTitle(std::u16string caption);

  INT_PTR DoModal();
  void EndDialog(int result);
  // Presses OK, Cancel or Apply as the user would.
  void PressButton(int id);
  virtual BOOL OnInitDialog() { return TRUE; }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Called by a page that was changed or applied.
  void pageModified();

 private:
  bool makeWindow();
  bool activate(int index);
  bool makePage(CPropertyPage& page);

  std::u16string caption_;
  CWnd* parent_;
  std::vector<CPropertyPage*> pages_;
  int active_ = -1;
  int start_;
  QTabBar* tabs_ = nullptr;
  HFONT font_ = nullptr;
  RECT pageArea_{};
  bool ended_ = false;
  int result_ = IDCANCEL;
};
