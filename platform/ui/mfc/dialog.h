// CDialog: a dialog from a template (core/dialog_template.h), modal or
// modeless, with WM_INITDIALOG answered by OnInitDialog, OK and Cancel by
// OnOK and OnCancel, and the dialog data exchange between controls and
// members (DoDataExchange, UpdateData, the DDX_ functions).
//
// DoModal makes the window, sends WM_INITDIALOG, shows it modal over its
// owner (centred on it, or on the screen) and runs a nested loop until
// EndDialog; the window is destroyed before DoModal returns.
#pragma once

#include "platform/ui/core/dialog_template.h"
#include "platform/ui/mfc/cwnd.h"

class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}
  CWnd* m_pDlgWnd;
  BOOL m_bSaveAndValidate;
  // A DDX_ function that could not read a control sets it; UpdateData fails.
  void Fail() { failed_ = true; }
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
};

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(const kv::ui::DialogTemplate* dialog, CWnd* parent = nullptr);
  ~CDialog() override;

  // IDOK, IDCANCEL or the value given to EndDialog; -1 when the dialog
  // cannot be made.
  virtual INT_PTR DoModal();
  // A modeless dialog; shown when its template has WS_VISIBLE.
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL Create(CWnd* parent = nullptr);
  void EndDialog(int result);

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  virtual void DoDataExchange(CDataExchange* dx);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  void SetDefID(UINT id);
  DWORD GetDefID() const;
  void GotoDlgCtrl(CWnd* control);

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  bool isModal() const { return modal_; }
  static const kv::ui::MessageMap* messageMap();
  const kv::ui::MessageMap* GetMessageMap() const override { return messageMap(); }

 protected:
  const kv::ui::DialogTemplate* dialogTemplate() const;
  // Makes the window (hidden) and runs WM_INITDIALOG; false on failure.
  bool makeWindow(HWND parent, bool child);

  UINT templateId_ = 0;
  const kv::ui::DialogTemplate* template_ = nullptr;
  CWnd* parent_ = nullptr;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = IDCANCEL;
  UINT defId_ = IDOK;
};

// Exchanges between controls and members: on save the control's value is
// read into the member, otherwise the member is shown in the control.
void DDX_Text(CDataExchange* dx, int id, std::u16string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The index of the checked radio button of the group that starts at `id`.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_Slider(CDataExchange* dx, int id, int& value);
// Binds a control object to the control with the id (once).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
