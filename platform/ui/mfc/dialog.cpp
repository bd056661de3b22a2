/*
 * Builds dialogs from templates and runs them modal or modeless. makeWindow looks up the template,
 * makes the window, records the default push button, sends WM_INITDIALOG and focuses the first tab
 * stop. DoModal disables the top-level owner, shows the window application-modal and runs a nested
 * loop until EndDialog sets ended_ or the window is gone. It then re-enables the owner, destroys
 * the window and returns result_. OnWndMsg and OnCommand route WM_INITDIALOG, DM_GETDEFID,
 * DM_SETDEFID and the OK and Cancel clicks. UpdateData runs DoDataExchange with a CDataExchange
 * whose failure flag the DDX_ helpers set.
 */
#include "platform/ui/mfc/dialog.h"

#include <QWidget>
#include <algorithm>

#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/win32/text.h"

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}
CDialog::CDialog(const kv::ui::DialogTemplate* dialog, CWnd* parent) : template_(dialog), parent_(parent) {}

CDialog::~CDialog() = default;

// The dialog's own table is empty and chains to CWnd's, so maps declared with CDialog as their
// base reach CWnd's entries through it.
const kv::ui::MessageMap* CDialog::messageMap() {
  static const kv::ui::MessageMap map{CWnd::messageMap(), {}};
  return &map;
}

const kv::ui::DialogTemplate* CDialog::dialogTemplate() const {
  // An explicit template pointer wins; otherwise the template is looked up by id on every call,
  // and a null result means the id is unknown.
  return template_ ? template_ : kv::ui::findDialog(templateId_);
}

bool CDialog::makeWindow(HWND parent, bool child) {
  const kv::ui::DialogTemplate* dialog = dialogTemplate();
  // Refuses to build a second window while m_hWnd is still set, and fails when the UI layer cannot
  // be initialised.
  if (!dialog || m_hWnd || !kv::ui::initialize()) return false;
  observeCreation();
  HWND hwnd = kv::ui::createDialogWindow(*dialog, parent, child);
  stopObserving();
  if (!hwnd) return false;
  ended_ = false;
  // The last button in child order with the BS_DEFPUSHBUTTON style becomes defId_; with none,
  // defId_ keeps its earlier value.
  for (HWND control : kv::ui::childWindows(hwnd))
    if ((GetWindowLongPtrW(control, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON && kv::ui::isButtonClass(control))
      defId_ = static_cast<UINT>(::GetDlgCtrlID(control));
  // An EndDialog call made during WM_INITDIALOG leaves ended_ set, and DoModal then skips its
  // loop. A nonzero answer asks for default focus, and IsWindow guards against a handler that
  // destroyed the window.
  const LRESULT focus = SendMessageW(hwnd, WM_INITDIALOG, 0, 0);
  if (focus && IsWindow(hwnd)) {
    // The first control that takes the tab key gets the focus.
    for (HWND control : kv::ui::childWindows(hwnd)) {
      const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(control, GWL_STYLE));
      if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED)) {
        ::SetFocus(control);
        break;
      }
    }
  }
  return true;
}

INT_PTR CDialog::DoModal() {
  HWND owner = parent_ ? parent_->m_hWnd : nullptr;
  // A dialog is owned by the top-level window that holds its parent.
  while (owner && (GetWindowLongPtrW(owner, GWL_STYLE) & WS_CHILD)) owner = ::GetParent(owner);
  // Set before makeWindow so that an EndDialog from OnInitDialog wakes the modal loop instead of
  // hiding the window.
  modal_ = true;
  if (!makeWindow(owner, false)) {
    modal_ = false;
    return -1;
  }
  HWND hwnd = m_hWnd;
  // Read before disabling, so an owner that was already disabled is not enabled afterwards.
  const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (!ended_ && IsWindow(hwnd)) {
    if (owner) ::EnableWindow(owner, FALSE);
    const kv::ui::DialogTemplate* dialog = dialogTemplate();
    // A template placed at 0,0 or marked DS_CENTER is centred with CenterWindow(parent_).
    if ((dialog->x == 0 && dialog->y == 0) || (dialog->style & DS_CENTER)) CenterWindow(parent_);
    if (QWidget* w = kv::ui::widgetOf(hwnd)) w->setWindowModality(Qt::ApplicationModal);
    ::ShowWindow(hwnd, SW_SHOW);
    ::SetForegroundWindow(hwnd);
    // Returns once EndDialog sets ended_ and wakes the loop, or when the window has been destroyed
    // some other way.
    kv::ui::runModalLoop([this, hwnd] { return ended_ || !IsWindow(hwnd); });
  }
  if (owner && ownerWasEnabled) {
    ::EnableWindow(owner, TRUE);
    ::SetForegroundWindow(owner);
  }
  if (IsWindow(hwnd)) ::DestroyWindow(hwnd);
  // The object is unsubclassed only if m_hWnd still names the window this run made.
  if (m_hWnd == hwnd) UnsubclassWindow();
  modal_ = false;
  return result_;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
  templateId_ = templateId;
  template_ = nullptr;
  if (parent) parent_ = parent;
  return Create(parent_);
}

BOOL CDialog::Create(CWnd* parent) {
  if (parent) parent_ = parent;
  modal_ = false;
  const kv::ui::DialogTemplate* dialog = dialogTemplate();
  // A template with WS_CHILD becomes a child of parent_; any other template becomes a popup owned
  // by it.
  if (!dialog || !makeWindow(parent_ ? parent_->m_hWnd : nullptr, (dialog->style & WS_CHILD) != 0)) return FALSE;
  if ((dialog->style & WS_VISIBLE) && m_hWnd) ::ShowWindow(m_hWnd, SW_SHOW);
  return TRUE;
}

void CDialog::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  // When modal, the nested loop in DoModal sees ended_ and returns. When modeless, the window is
  // only hidden and stays alive.
  if (modal_)
    kv::ui::wakeModalLoop();
  else if (m_hWnd)
    ::ShowWindow(m_hWnd, SW_HIDE);
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed exchange keeps the dialog open.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  // With no window there are no controls to exchange with.
  if (!m_hWnd) return FALSE;
  CDataExchange dx(this, saveAndValidate);
  DoDataExchange(&dx);
  // Every DDX_ call still runs after a failure; the flag only decides the result.
  return dx.failed() ? FALSE : TRUE;
}

void CDialog::SetDefID(UINT id) {
  const UINT previous = defId_;
  defId_ = id;
  // The old default button loses its style before the new one gains it. Ids that name no button
  // are skipped, yet defId_ still stores them.
  if (HWND old = ::GetDlgItem(m_hWnd, static_cast<int>(previous)); old && kv::ui::isButtonClass(old))
    SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  if (HWND now = ::GetDlgItem(m_hWnd, static_cast<int>(id)); now && kv::ui::isButtonClass(now))
    SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// The low word holds the id and the high word holds DC_HASDEFID; for example, IDOK gives 1 in the
// low word.
DWORD CDialog::GetDefID() const { return MAKELONG(static_cast<WORD>(defId_), DC_HASDEFID); }

void CDialog::GotoDlgCtrl(CWnd* control) {
  if (control) ::SetFocus(control->m_hWnd);
}

BOOL CDialog::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_INITDIALOG:
      // The dialog's own map may take it; otherwise OnInitDialog.
      if (CWnd::OnWndMsg(msg, wParam, lParam, result)) return TRUE;
      *result = OnInitDialog();
      return TRUE;
    case DM_GETDEFID:
      *result = GetDefID();
      return TRUE;
    case DM_SETDEFID:
      SetDefID(static_cast<UINT>(wParam));
      *result = TRUE;
      return TRUE;
  }
  return CWnd::OnWndMsg(msg, wParam, lParam, result);
}

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Map entries run first, so a table entry for IDOK or IDCANCEL replaces OnOK or OnCancel.
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  const WORD id = LOWORD(static_cast<DWORD>(wParam)), code = HIWORD(static_cast<DWORD>(wParam));
  // Only clicks end the dialog; other notifications from the OK or Cancel controls pass on.
  if (code != BN_CLICKED) return FALSE;
  if (id == IDOK) {
    OnOK();
    return TRUE;
  }
  if (id == IDCANCEL) {
    OnCancel();
    return TRUE;
  }
  return FALSE;
}

// --- Dialog data exchange ---

namespace {

// A missing control id marks the exchange failed and returns null; callers then leave the member
// unchanged.
HWND item(CDataExchange* dx, int id) {
  HWND h = ::GetDlgItem(dx->m_pDlgWnd->m_hWnd, id);
  if (!h) dx->Fail();
  return h;
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, std::u16string& value) {
  HWND h = item(dx, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    value = kv::ui::windowText(h);
  else
    SetWindowTextW(h, value.c_str());
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
  HWND h = item(dx, id);
  if (!h) return;
  if (!dx->m_bSaveAndValidate) {
    SetWindowTextW(h, kv::text::formatInt(value).c_str());
    return;
  }
  const std::u16string text = kv::ui::windowText(h);
  size_t end = 0;
  bool overflow = false;
  const int parsed = kv::text::parseInt32(text, &end, 10, &overflow);
  // Empty text, trailing characters or a value outside int32 fail and leave the member as it was.
  // For example, "12a" stops after 2 of its 3 characters, so it fails.
  if (text.empty() || end != text.size() || overflow) {
    dx->Fail();
    return;
  }
  value = parsed;
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
  HWND h = item(dx, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(h, BM_GETCHECK, 0, 0));
  else
    SendMessageW(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
  HWND first = item(dx, id);
  if (!first) return;
  // The group runs from `id` in child order up to the next window with WS_GROUP. Only radio-style
  // buttons in it count, so a static between two radios does not shift the indices.
  auto siblings = kv::ui::childWindows(dx->m_pDlgWnd->m_hWnd);
  auto it = std::find(siblings.begin(), siblings.end(), first);
  std::vector<HWND> group;
  for (; it != siblings.end(); ++it) {
    if (*it != first && (GetWindowLongPtrW(*it, GWL_STYLE) & WS_GROUP)) break;
    const DWORD kind = static_cast<DWORD>(GetWindowLongPtrW(*it, GWL_STYLE)) & BS_TYPEMASK;
    if (kv::ui::isButtonClass(*it) && (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON)) group.push_back(*it);
  }
  if (dx->m_bSaveAndValidate) {
    // No checked button gives -1; if several are checked, the last one wins.
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (SendMessageW(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = static_cast<int>(i);
  } else {
    // Any value outside the group, such as -1, unchecks every button.
    for (size_t i = 0; i < group.size(); ++i)
      SendMessageW(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
  }
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = item(dx, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(h, CB_GETCURSEL, 0, 0));
  else
    SendMessageW(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
  HWND h = item(dx, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    index = static_cast<int>(SendMessageW(h, LB_GETCURSEL, 0, 0));
  else
    SendMessageW(h, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Slider(CDataExchange* dx, int id, int& value) {
  HWND h = item(dx, id);
  if (!h) return;
  if (dx->m_bSaveAndValidate)
    value = static_cast<int>(SendMessageW(h, TBM_GETPOS, 0, 0));
  else
    SendMessageW(h, TBM_SETPOS, TRUE, value);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
  // An object that is already bound is left alone, so repeated UpdateData calls bind it only once.
  if (control.m_hWnd) return;
  if (!control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd)) dx->Fail();
}
