/*
 * Runs tabbed property sheets. A CPropertySheet owns a popup with a Qt tab bar, a page area sized
 * to the largest page template, and OK, Cancel and Apply buttons. Each CPropertyPage is a CDialog
 * made as a child window only when its tab is first chosen. activate asks the current page's
 * OnKillActive before switching, and a refusal puts the tab back. OK, Cancel and Apply reach
 * PressButton from the buttons or from a page; it validates, applies or cancels the pages that
 * have windows and ends the nested loop in DoModal.
 */
#include "platform/ui/mfc/property_sheet.h"

#include <QTabBar>
#include <QWidget>

#include "platform/ui/core/application.h"
#include "platform/ui/core/fonts.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace {

constexpr int kMargin = 7;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;

}  // namespace

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), captionId_(captionId) {}

std::u16string CPropertyPage::title() const {
  // The title comes from an explicit title_ first, then the caption string resource, then the
  // template's caption, and is otherwise empty.
  if (!title_.empty()) return title_;
  if (captionId_) {
    std::u16string text = kv::ui::loadString(captionId_);
    if (!text.empty()) return text;
  }
  const kv::ui::DialogTemplate* dialog = dialogTemplate();
  return dialog ? dialog->caption : std::u16string();
}

BOOL CPropertyPage::OnSetActive() { return TRUE; }
// Leaving a page reads its controls back, and a failed exchange keeps the page active.
BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

BOOL CPropertyPage::OnApply() {
  OnOK();
  // The modified flag clears once the page's OnOK has stored its data.
  modified_ = false;
  return TRUE;
}

void CPropertyPage::OnOK() {}
void CPropertyPage::OnCancel() {}

void CPropertyPage::SetModified(BOOL changed) {
  modified_ = changed != FALSE;
  if (sheet_) sheet_->pageModified();
}

BOOL CPropertyPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const WORD id = LOWORD(static_cast<DWORD>(wParam));
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  // An OK or Cancel command inside a page, whatever its notification code, goes to the sheet
  // unless a map entry took it.
  if ((id == IDOK || id == IDCANCEL) && sheet_) {
    sheet_->PressButton(id);
    return TRUE;
  }
  return FALSE;
}

CPropertySheet::CPropertySheet(std::u16string caption, CWnd* parent, UINT selectPage)
    : caption_(std::move(caption)), parent_(parent), start_(static_cast<int>(selectPage)) {}

CPropertySheet::~CPropertySheet() {
  if (m_hWnd && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  if (font_) DeleteObject(font_);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  if (!page) return;
  page->sheet_ = this;
  pages_.push_back(page);
  // A page added after the window exists gets its tab here; before that, makeWindow adds all the
  // tabs.
  if (tabs_) tabs_->addTab(QString::fromUtf16(page->title().c_str()));
}

CPropertyPage* CPropertySheet::GetPage(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[static_cast<size_t>(index)] : nullptr;
}

void CPropertySheet::SetTitle(std::u16string caption) {
  caption_ = std::move(caption);
  if (m_hWnd) SetWindowText(caption_);
}

bool CPropertySheet::makePage(CPropertyPage& page) {
  if (page.m_hWnd) return true;
  // Pages are built only on first activation and are placed in pageArea_, so a page never shown
  // has no window and PressButton skips it.
  if (!page.makeWindow(m_hWnd, true)) return false;
  ::SetWindowPos(page.m_hWnd, nullptr, pageArea_.left, pageArea_.top, pageArea_.right - pageArea_.left,
                 pageArea_.bottom - pageArea_.top, SWP_NOZORDER | SWP_NOACTIVATE);
  return true;
}

bool CPropertySheet::activate(int index) {
  CPropertyPage* next = GetPage(index);
  if (!next) return false;
  if (CPropertyPage* current = GetActivePage(); current && current != next) {
    // A page that refuses OnKillActive stays shown, and the new page is not made.
    if (current->m_hWnd && !current->OnKillActive()) return false;
    if (current->m_hWnd) ::ShowWindow(current->m_hWnd, SW_HIDE);
  }
  if (!makePage(*next)) return false;
  active_ = index;
  if (tabs_ && tabs_->currentIndex() != index) {
    // Signals are blocked so that this change does not re-enter activate through currentChanged.
    QSignalBlocker quiet(tabs_);
    tabs_->setCurrentIndex(index);
  }
  next->OnSetActive();
  ::ShowWindow(next->m_hWnd, SW_SHOW);
  return true;
}

BOOL CPropertySheet::SetActivePage(int index) {
  if (!m_hWnd) {
    // Before the window exists the index is only stored; makeWindow later clamps it into range.
    start_ = index;
    return TRUE;
  }
  return activate(index) ? TRUE : FALSE;
}

bool CPropertySheet::makeWindow() {
  if (!kv::ui::initialize() || pages_.empty()) return false;
  // The sheet is as large as its largest page.
  int width = 0, height = 0;
  for (CPropertyPage* page : pages_) {
    const kv::ui::DialogTemplate* dialog = page->dialogTemplate();
    if (!dialog) continue;
    const SIZE base = kv::ui::dialogBaseUnits(dialog->fontFace, dialog->fontPoints);
    // Dialog units become pixels as x times the base width over 4 and y times the base height over
    // 8; for example, cx 200 with a base width of 6 gives 300.
    width = std::max(width, MulDiv(dialog->cx, base.cx, 4));
    height = std::max(height, MulDiv(dialog->cy, base.cy, 8));
  }
  font_ =
      CreateFontW(kv::ui::pointsToHeight(8), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"MS Shell Dlg");
  const int tabHeight = QFontMetrics(kv::ui::fontOf(font_)).height() + 10;
  // The client width is the page plus margins or the three buttons with margins, whichever is
  // more; a 300-pixel page gives max(314, 253) = 314.
  const int clientWidth = std::max(width + 2 * kMargin, 3 * kButtonWidth + 4 * kMargin);
  // From top to bottom: a margin, the tabs, the page, two margins, the button row and a final
  // margin.
  const int clientHeight = kMargin + tabHeight + height + 2 * kMargin + kButtonHeight + kMargin;
  RECT rc{0, 0, clientWidth, clientHeight};
  HWND owner = parent_ ? parent_->m_hWnd : nullptr;
  // #32770 is the system dialog window class.
  if (!CreateEx(WS_EX_DLGMODALFRAME, u"#32770", caption_.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, rc,
                owner ? CWnd::FromHandle(owner) : nullptr, 0))
    return false;
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);

  QWidget* sheet = kv::ui::widgetOf(m_hWnd);
  tabs_ = new QTabBar(sheet);
  tabs_->setFont(kv::ui::fontOf(font_));
  tabs_->setExpanding(false);
  tabs_->setDrawBase(true);
  for (CPropertyPage* page : pages_) tabs_->addTab(QString::fromUtf16(page->title().c_str()));
  tabs_->setGeometry(kMargin, kMargin, clientWidth - 2 * kMargin, tabHeight);
  tabs_->show();
  // A refused switch restores the previous tab with signals blocked.
  QObject::connect(tabs_, &QTabBar::currentChanged, tabs_, [this](int index) {
    if (!activate(index)) {
      QSignalBlocker quiet(tabs_);
      tabs_->setCurrentIndex(active_);
    }
  });
  pageArea_ = RECT{kMargin, kMargin + tabHeight, kMargin + width, kMargin + tabHeight + height};

  struct Button {
    int id;
    const char16_t* text;
    DWORD style;
  };
  const Button buttons[] = {{IDOK, u"確定", BS_DEFPUSHBUTTON},
                            {IDCANCEL, u"取消", BS_PUSHBUTTON},
                            {ID_APPLY_NOW, u"套用(&A)", BS_PUSHBUTTON}};
  // The buttons are right-aligned with 6-pixel gaps; a client width of 314 puts the first at 314 -
  // 7 - 225 - 12 = 70.
  int x = clientWidth - kMargin - 3 * kButtonWidth - 2 * 6;
  const int y = clientHeight - kMargin - kButtonHeight;
  for (const Button& b : buttons) {
    HWND button = CreateWindowExW(
        0, WC_BUTTON, b.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | b.style, x, y, kButtonWidth, kButtonHeight, m_hWnd,
        reinterpret_cast<HMENU>(static_cast<std::intptr_t>(b.id)), GetModuleHandleW(nullptr), nullptr);
    ::SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    x += kButtonWidth + 6;
  }
  ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), FALSE);
  OnInitDialog();
  // start_ is clamped, so 5 with three pages opens the last page. A failure here makes DoModal
  // destroy the window and return -1.
  return activate(std::clamp(start_, 0, static_cast<int>(pages_.size()) - 1));
}

INT_PTR CPropertySheet::DoModal() {
  ended_ = false;
  result_ = IDCANCEL;
  if (!makeWindow()) {
    if (m_hWnd) ::DestroyWindow(m_hWnd);
    return -1;
  }
  HWND hwnd = m_hWnd;
  HWND owner = parent_ ? parent_->m_hWnd : nullptr;
  // Read before disabling, so an owner that was already disabled is not enabled afterwards.
  const bool ownerEnabled = owner && ::IsWindowEnabled(owner);
  if (owner) ::EnableWindow(owner, FALSE);
  CenterWindow(parent_);
  if (QWidget* w = kv::ui::widgetOf(hwnd)) w->setWindowModality(Qt::ApplicationModal);
  ::ShowWindow(hwnd, SW_SHOW);
  kv::ui::runModalLoop([this, hwnd] { return ended_ || !IsWindow(hwnd); });
  if (owner && ownerEnabled) ::EnableWindow(owner, TRUE);
  // The pages end with the sheet; their objects stay the program's.
  if (IsWindow(hwnd)) ::DestroyWindow(hwnd);
  // Reset so that a later AddPage does not reach the tab bar that belonged to the destroyed
  // window.
  tabs_ = nullptr;
  active_ = -1;
  if (font_) {
    DeleteObject(font_);
    font_ = nullptr;
  }
  return result_;
}

void CPropertySheet::EndDialog(int result) {
  result_ = result;
  ended_ = true;
  kv::ui::wakeModalLoop();
}

void CPropertySheet::PressButton(int id) {
  switch (id) {
    case IDOK: {
      CPropertyPage* current = GetActivePage();
      // OK stops if the current page fails validation or any built page's OnApply refuses. Pages
      // applied before the refusal stay applied.
      if (current && current->m_hWnd && !current->OnKillActive()) return;
      for (CPropertyPage* page : pages_)
        if (page->m_hWnd && !page->OnApply()) return;
      EndDialog(IDOK);
      return;
    }
    case IDCANCEL:
      // Every built page hears OnCancel before the sheet ends with IDCANCEL.
      for (CPropertyPage* page : pages_)
        if (page->m_hWnd) page->OnCancel();
      EndDialog(IDCANCEL);
      return;
    case ID_APPLY_NOW: {
      CPropertyPage* current = GetActivePage();
      if (current && current->m_hWnd && !current->OnKillActive()) return;
      for (CPropertyPage* page : pages_)
        if (page->m_hWnd && page->isModified()) page->OnApply();
      pageModified();
      return;
    }
  }
}

void CPropertySheet::pageModified() {
  bool any = false;
  // The Apply button is enabled while any page is modified.
  for (CPropertyPage* page : pages_) any = any || page->isModified();
  if (m_hWnd) ::EnableWindow(::GetDlgItem(m_hWnd, ID_APPLY_NOW), any ? TRUE : FALSE);
}

BOOL CPropertySheet::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (CWnd::OnCommand(wParam, lParam)) return TRUE;
  const WORD id = LOWORD(static_cast<DWORD>(wParam));
  // Clicks on the sheet's own three buttons go to PressButton, after any map entry has had its
  // chance.
  if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED && (id == IDOK || id == IDCANCEL || id == ID_APPLY_NOW)) {
    PressButton(id);
    return TRUE;
  }
  return FALSE;
}
