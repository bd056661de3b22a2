/*
 * Wraps combo box, list box, list-view, status-bar and tooltip controls as thin calls that pack
 * their arguments into the control's messages and send them to the wrapped window. Strings are
 * first copied into local buffers because the message structures take non-const pointers. Text
 * reads size their buffer from a length query before fetching. CBitmapButton and CMenu also track
 * whether they own their handles and free only those, and CMenu caches non-owning wrappers for its
 * submenus.
 */
#include "platform/ui/mfc/controls.h"

#include "platform/ui/core/resources.h"

std::u16string CComboBox::GetLBText(int index) const {
  // A negative length, the control's error value, gives an empty string. The buffer has one extra
  // slot for the terminator, which resize then drops.
  const LRESULT length = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Same length-then-fetch pattern as GetLBText.
std::u16string CListBox::GetText(int index) const {
  const LRESULT length = SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessage(LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int CListCtrl::InsertColumn(int column, const std::u16string& heading, int format, int width) {
  std::u16string text = heading;
  LVCOLUMNW col{};
  // A negative width leaves LVCF_WIDTH out, so the control picks the width.
  col.mask = LVCF_TEXT | LVCF_FMT | (width >= 0 ? LVCF_WIDTH : 0);
  col.fmt = format;
  col.cx = width;
  col.pszText = text.data();
  return static_cast<int>(SendMessage(LVM_INSERTCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&col)));
}

// iSubItem stays 0 from the zeroed struct, so only the main column's text is set.
int CListCtrl::InsertItem(int item, const std::u16string& text) {
  std::u16string copy = text;
  LVITEMW lv{};
  lv.mask = LVIF_TEXT;
  lv.iItem = item;
  lv.pszText = copy.data();
  return static_cast<int>(SendMessage(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
}

// The item index goes in wParam, and the message reads only iSubItem and pszText, so no mask is
// set.
BOOL CListCtrl::SetItemText(int item, int subItem, const std::u16string& text) {
  std::u16string copy = text;
  LVITEMW lv{};
  lv.iSubItem = subItem;
  lv.pszText = copy.data();
  return static_cast<BOOL>(SendMessage(LVM_SETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv)));
}

std::u16string CListCtrl::GetItemText(int item, int subItem) const {
  // The buffer is a fixed 1024 characters. The message's result, the count of characters copied,
  // sets the final length, and a negative result gives an empty string.
  std::u16string text(1024, u'\0');
  LVITEMW lv{};
  lv.iSubItem = subItem;
  lv.pszText = text.data();
  lv.cchTextMax = static_cast<int>(text.size());
  const LRESULT n = SendMessage(LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv));
  text.resize(static_cast<size_t>(std::max<LRESULT>(n, 0)));
  return text;
}

BOOL CListCtrl::SetItemState(int item, UINT state, UINT mask) {
  LVITEMW lv{};
  lv.state = state;
  lv.stateMask = mask;
  return static_cast<BOOL>(SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&lv)));
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
  LVITEMW lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = item;
  lv.lParam = static_cast<LPARAM>(data);
  return static_cast<BOOL>(SendMessage(LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&lv)));
}

// A failed lookup leaves lParam at zero, so a result of 0 can also mean failure.
DWORD_PTR CListCtrl::GetItemData(int item) const {
  LVITEMW lv{};
  lv.mask = LVIF_PARAM;
  lv.iItem = item;
  SendMessage(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&lv));
  return static_cast<DWORD_PTR>(lv.lParam);
}

int CListCtrl::HitTest(POINT point, UINT* flags) const {
  LVHITTESTINFO info{};
  info.pt = point;
  const int item = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
  if (flags) *flags = info.flags;
  return item;
}

BOOL CListCtrl::SetBkImage(const std::u16string& file, BOOL tile) {
  std::u16string path = file;
  LVBKIMAGEW image{};
  // The file is passed as a URL source, and tile picks tiled rather than single placement.
  image.ulFlags = LVBKIF_SOURCE_URL | (tile ? LVBKIF_STYLE_TILE : 0);
  image.pszImage = path.data();
  return static_cast<BOOL>(SendMessage(LVM_SETBKIMAGEW, 0, reinterpret_cast<LPARAM>(&image)));
}

std::u16string CStatusBarCtrl::GetText(int part) const {
  // The length sits in the low word of the result. The buffer gets one extra slot for the
  // terminator, dropped afterwards.
  const LRESULT length = SendMessage(SB_GETTEXTLENGTHW, static_cast<WPARAM>(part));
  std::u16string text(static_cast<size_t>(LOWORD(static_cast<DWORD>(length))) + 1, u'\0');
  SendMessage(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text.data()));
  text.resize(text.size() - 1);
  return text;
}

// The tooltip is a popup with an empty initial rectangle, and the given style is added to
// WS_POPUP.
BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  RECT none{0, 0, 0, 0};
  return CreateEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | style, none, parent, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* tool, const std::u16string& text, const RECT* rc, UINT_PTR id) {
  if (!tool) return FALSE;
  std::u16string copy = text;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  // Without a rectangle the tool is the window's whole client area.
  info.uFlags = rc ? 0 : (TTF_IDISHWND | TTF_SUBCLASS);
  info.hwnd = tool->m_hWnd;
  // With a rectangle, the tool is identified by id, and the rectangle lies in tool's client area.
  // Without one, the tool is identified by the window handle, and TTF_SUBCLASS lets the tooltip
  // watch that window's mouse messages.
  info.uId = rc ? id : reinterpret_cast<UINT_PTR>(tool->m_hWnd);
  if (rc) info.rect = *rc;
  info.lpszText = copy.data();
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

void CToolTipCtrl::DelTool(CWnd* tool, UINT_PTR id) {
  if (!tool) return;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = tool->m_hWnd;
  // An id of 0 looks the tool up by window handle, the identity AddTool uses when given no
  // rectangle.
  info.uId = id ? id : reinterpret_cast<UINT_PTR>(tool->m_hWnd);
  SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void CToolTipCtrl::UpdateTipText(const std::u16string& text, CWnd* tool, UINT_PTR id) {
  if (!tool) return;
  std::u16string copy = text;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = tool->m_hWnd;
  // As in DelTool, an id of 0 selects the tool registered by window handle.
  info.uId = id ? id : reinterpret_cast<UINT_PTR>(tool->m_hWnd);
  info.lpszText = copy.data();
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

// Frees only bitmaps loaded by LoadBitmaps; handles passed to SetBitmaps remain the caller's.
CBitmapButton::~CBitmapButton() {
  for (int i = 0; i < 4; ++i)
    if (owned_[i] && bitmaps_[i]) DeleteObject(bitmaps_[i]);
}

BOOL CBitmapButton::LoadBitmaps(UINT normal, UINT selected, UINT focus, UINT disabled) {
  const UINT ids[4] = {normal, selected, focus, disabled};
  for (int i = 0; i < 4; ++i) {
    if (owned_[i] && bitmaps_[i]) DeleteObject(bitmaps_[i]);
    // The slots are normal, selected, focus and disabled. An id of 0 leaves its slot empty, and
    // resources come from the executable's module.
    bitmaps_[i] =
        ids[i] ? LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(ids[i]))) : nullptr;
    owned_[i] = bitmaps_[i] != nullptr;
  }
  // Repaints without erasing when the button window exists. Success means the normal bitmap
  // loaded; the other three are optional.
  if (m_hWnd) Invalidate(FALSE);
  return bitmaps_[0] ? TRUE : FALSE;
}

void CBitmapButton::SetBitmaps(HBITMAP normal, HBITMAP selected, HBITMAP focus, HBITMAP disabled) {
  const HBITMAP given[4] = {normal, selected, focus, disabled};
  for (int i = 0; i < 4; ++i) {
    if (owned_[i] && bitmaps_[i]) DeleteObject(bitmaps_[i]);
    // The caller keeps ownership of these handles.
    bitmaps_[i] = given[i];
    owned_[i] = false;
  }
  if (m_hWnd) Invalidate(FALSE);
}

void CBitmapButton::SizeToContent() {
  BITMAP bm{};
  // Sizes the window to the normal bitmap, keeping its position and z-order; nothing happens when
  // there is no normal bitmap.
  if (!bitmaps_[0] || !GetObjectW(bitmaps_[0], sizeof bm, &bm)) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // Selected beats focus, which beats disabled, and an empty slot falls back to the normal bitmap.
  HBITMAP bitmap = bitmaps_[0];
  if ((dis->itemState & ODS_SELECTED) && bitmaps_[1])
    bitmap = bitmaps_[1];
  else if ((dis->itemState & ODS_FOCUS) && bitmaps_[2])
    bitmap = bitmaps_[2];
  else if ((dis->itemState & ODS_DISABLED) && bitmaps_[3])
    bitmap = bitmaps_[3];
  if (!bitmap) return;
  HDC memory = CreateCompatibleDC(dis->hDC);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BITMAP bm{};
  GetObjectW(bitmap, sizeof bm, &bm);
  // The bitmap is drawn at the item's top-left at its own size, not scaled to the item rectangle.
  BitBlt(dis->hDC, dis->rcItem.left, dis->rcItem.top, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
  // The old object is restored before the DC is deleted, so the bitmap is not left selected in it.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// Only an owned menu is destroyed.
CMenu::~CMenu() {
  if (owned_) DestroyMenu();
}

BOOL CMenu::LoadMenu(UINT id) {
  if (owned_) DestroyMenu();
  m_hMenu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(id)));
  owned_ = m_hMenu != nullptr;
  return owned_ ? TRUE : FALSE;
}

BOOL CMenu::CreatePopupMenu() {
  if (owned_) DestroyMenu();
  m_hMenu = ::CreatePopupMenu();
  owned_ = true;
  return TRUE;
}

BOOL CMenu::Attach(HMENU menu) {
  // Refuses while a menu is held. An attached menu becomes owned and is destroyed with this
  // object.
  if (m_hMenu) return FALSE;
  m_hMenu = menu;
  owned_ = true;
  return TRUE;
}

// The submenu wrappers are dropped, so pointers returned by GetSubMenu become invalid.
HMENU CMenu::Detach() {
  owned_ = false;
  subMenus_.clear();
  return std::exchange(m_hMenu, nullptr);
}

BOOL CMenu::DestroyMenu() {
  subMenus_.clear();
  owned_ = false;
  // Returns FALSE when no menu is held.
  return m_hMenu ? ::DestroyMenu(std::exchange(m_hMenu, nullptr)) : FALSE;
}

CMenu* CMenu::GetSubMenu(int position) {
  HMENU sub = ::GetSubMenu(m_hMenu, position);
  if (!sub) return nullptr;
  // Wrappers are cached, so repeated calls for the same submenu return the same pointer. That
  // pointer stays valid until Detach or DestroyMenu clears the cache.
  for (auto& m : subMenus_)
    if (m->m_hMenu == sub) return m.get();
  auto menu = std::make_unique<CMenu>();
  menu->m_hMenu = sub;  // the parent menu owns it
  subMenus_.push_back(std::move(menu));
  return subMenus_.back().get();
}
