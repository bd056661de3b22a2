// Control objects over the standard controls: each member sends the
// control's message (controls/control_messages.h), so a control reached by
// id and one bound to an object behave the same. Bind with DDX_Control or
// SubclassDlgItem, or make one with Create.
#pragma once

#include <string>

#include "platform/ui/mfc/cwnd.h"
#include "platform/ui/services/tooltip.h"

// Wraps the standard and common Windows controls, plus menus, as thin C++ classes. Most members
// pack their arguments into the control's Win32 message and send it through CWnd::SendMessage to
// m_hWnd, then cast the LRESULT back, so reading a value always asks the control itself. Of the
// CWnd-derived classes, only CBitmapButton declares fields; its drawsItself override lets CWnd's
// reflection of WM_DRAWITEM reach its DrawItem. CMenu is not a CWnd: it wraps an HMENU and calls
// the menu functions directly instead of sending messages.
class CStatic : public CWnd {
 public:
  // STM_SETIMAGE returns the bitmap the control showed before, or null; that old handle is left
  // for the caller to keep or delete.
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
  // Unlike STM_SETIMAGE, STM_SETICON takes the icon in wParam; it returns the previous icon.
  HICON SetIcon(HICON icon) {
    return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(icon)));
  }
};

class CButton : public CWnd {
 public:
  // BM_GETCHECK yields BST_UNCHECKED, BST_CHECKED or, for three-state buttons, BST_INDETERMINATE;
  // SetCheck takes the same values.
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
  // BM_GETSTATE returns a mask of BST_ flags (checked, pushed, focus), not only the check state.
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
  // The redraw flag travels in lParam; with FALSE the new style shows only at the next paint.
  void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
  HBITMAP SetBitmap(HBITMAP bitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
  }
};

class CEdit : public CWnd {
 public:
  // Positions count characters: start 0 with end -1 selects all text, and start -1 removes the
  // selection. A second message scrolls the caret into view unless noScroll is set.
  void SetSel(int start, int end, BOOL noScroll = FALSE) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll) SendMessage(EM_SCROLLCARET);
  }
  // EM_GETSEL writes the start and the end, the first character after the selection, through the
  // two pointers; equal values mean a bare caret.
  void GetSel(int& start, int& end) const {
    DWORD s = 0, e = 0;
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    start = static_cast<int>(s);
    end = static_cast<int>(e);
  }
  // TRUE makes the replacement undoable. With no selection, the text goes in at the caret.
  // SendMessage returns only after the control has handled the message, so text only has to live
  // for the call.
  void ReplaceSel(const std::u16string& text) {
    SendMessage(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
  }
  // EM_LIMITTEXT with 0 sets the control's largest limit, not a limit of zero characters.
  void SetLimitText(UINT max) { SendMessage(EM_LIMITTEXT, max); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL readOnly = TRUE) {
    return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
  }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  // The control sets this flag when the user edits; SetModify(FALSE) clears it.
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, static_cast<WPARAM>(modified)); }
};

class CComboBox : public CWnd {
 public:
  // Returns the new item's index, which in a CBS_SORT combo box need not be the last one; CB_ERR
  // or CB_ERRSPACE on failure.
  int AddString(const std::u16string& text) {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  }
  // index -1 appends; unlike AddString, the item is not sorted in even with CBS_SORT.
  int InsertString(int index, const std::u16string& text) {
    return static_cast<int>(
        SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
  }
  // Returns the number of items left, or CB_ERR for an index out of range.
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(CB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // index -1 clears the selection, and then the result is CB_ERR although nothing failed.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index))); }
  std::u16string GetLBText(int index) const;
  // start is the item before the first one searched: -1 searches from the top, and the search
  // wraps round back to start. Case is ignored, and CB_ERR means no match.
  int FindStringExact(int start, const std::u16string& text) const {
    return static_cast<int>(
        SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text.c_str())));
  }
  int SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  // A bad index also yields CB_ERR, which cannot be told apart from stored data of that value.
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(index)));
  }
  BOOL LimitText(int max) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(max))); }
};

class CListBox : public CWnd {
 public:
  // Returns the new item's index, or LB_ERR or LB_ERRSPACE, as the combo box does.
  int AddString(const std::u16string& text) {
    return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
  }
  int InsertString(int index, const std::u16string& text) {
    return static_cast<int>(
        SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.c_str())));
  }
  int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  // In a multiple-selection list box, LB_GETCURSEL gives the item with the focus rectangle rather
  // than a selection.
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // Only for single-selection list boxes; -1 clears the selection and returns LB_ERR.
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index))); }
  std::u16string GetText(int index) const;
  int SetItemData(int index, DWORD_PTR data) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
  }
  DWORD_PTR GetItemData(int index) const {
    return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(index)));
  }
};

class CListCtrl : public CWnd {
 public:
  int InsertColumn(int column, const std::u16string& heading, int format = LVCFMT_LEFT, int width = -1);
  BOOL DeleteColumn(int column) {
    return static_cast<BOOL>(SendMessage(LVM_DELETECOLUMN, static_cast<WPARAM>(column)));
  }
  // width may also be LVSCW_AUTOSIZE or LVSCW_AUTOSIZE_USEHEADER, to fit the items or the heading.
  BOOL SetColumnWidth(int column, int width) {
    return static_cast<BOOL>(SendMessage(LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), width));
  }
  int GetColumnWidth(int column) const {
    return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column)));
  }
  int InsertItem(int item, const std::u16string& text);
  BOOL SetItemText(int item, int subItem, const std::u16string& text);
  std::u16string GetItemText(int item, int subItem) const;
  BOOL DeleteItem(int item) { return static_cast<BOOL>(SendMessage(LVM_DELETEITEM, static_cast<WPARAM>(item))); }
  BOOL DeleteAllItems() { return static_cast<BOOL>(SendMessage(LVM_DELETEALLITEMS)); }
  int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT)); }
  // start -1 begins before the first item; flags such as LVNI_SELECTED pick what to find, and -1
  // means none is left. To visit every selected item, start at -1 and pass each result back in
  // until -1 comes back.
  int GetNextItem(int start, int flags) const {
    return static_cast<int>(SendMessage(LVM_GETNEXTITEM, static_cast<WPARAM>(start), flags));
  }
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const {
    return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, static_cast<WPARAM>(item), mask));
  }
  // With partialOk TRUE, an item that is already partly visible causes no scrolling.
  BOOL EnsureVisible(int item, BOOL partialOk) {
    return static_cast<BOOL>(SendMessage(LVM_ENSUREVISIBLE, static_cast<WPARAM>(item), partialOk));
  }
  int GetSelectionMark() const { return static_cast<int>(SendMessage(LVM_GETSELECTIONMARK)); }
  // The item goes in lParam; the previous mark is returned.
  int SetSelectionMark(int item) { return static_cast<int>(SendMessage(LVM_SETSELECTIONMARK, 0, item)); }
  UINT GetSelectedCount() const { return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT)); }
  // wParam 0 acts as a mask over all styles, so style replaces every extended style. To add one,
  // OR it with GetExtendedStyle first. Returns the previous styles.
  DWORD SetExtendedStyle(DWORD style) {
    return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, style));
  }
  DWORD GetExtendedStyle() const { return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  // start -1 searches from the first item; otherwise the item at start itself is skipped.
  int FindItem(LVFINDINFOW* find, int start = -1) const {
    return static_cast<int>(SendMessage(LVM_FINDITEMW, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(find)));
  }
  int HitTest(POINT point, UINT* flags = nullptr) const;
  // A picture file (a Windows path) as the list's background, tiled or not.
  BOOL SetBkImage(const std::u16string& file, BOOL tile = TRUE);
};

class CSliderCtrl : public CWnd {
 public:
  int GetPos() const { return static_cast<int>(SendMessage(TBM_GETPOS)); }
  // TRUE makes the slider redraw at once.
  void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
  // The minimum is set without a redraw and the maximum with the caller's flag, so the pair
  // repaints at most once.
  void SetRange(int min, int max, BOOL redraw = FALSE) {
    SendMessage(TBM_SETRANGEMIN, FALSE, min);
    SendMessage(TBM_SETRANGEMAX, redraw, max);
  }
  int GetRangeMin() const { return static_cast<int>(SendMessage(TBM_GETRANGEMIN)); }
  int GetRangeMax() const { return static_cast<int>(SendMessage(TBM_GETRANGEMAX)); }
  // The tick marks appear only for sliders with TBS_AUTOTICKS.
  void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, static_cast<WPARAM>(freq)); }
  // The page size is the step for PageUp, PageDown and clicks in the channel; the line size is the
  // step for arrow keys. Both setters return the previous value.
  int SetPageSize(int size) { return static_cast<int>(SendMessage(TBM_SETPAGESIZE, 0, size)); }
  int SetLineSize(int size) { return static_cast<int>(SendMessage(TBM_SETLINESIZE, 0, size)); }
};

class CProgressCtrl : public CWnd {
 public:
  // Both bounds are packed as 16-bit words into lParam, so bounds outside the short range need
  // SetRange32.
  void SetRange(short lower, short upper) {
    SendMessage(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(lower), static_cast<WORD>(upper)));
  }
  void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, static_cast<WPARAM>(lower), upper); }
  // Returns the previous position; PBM_DELTAPOS and PBM_STEPIT likewise return the position before
  // the move.
  int SetPos(int pos) { return static_cast<int>(SendMessage(PBM_SETPOS, static_cast<WPARAM>(pos))); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
  int OffsetPos(int delta) { return static_cast<int>(SendMessage(PBM_DELTAPOS, static_cast<WPARAM>(delta))); }
  int SetStep(int step) { return static_cast<int>(SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step))); }
  // Moves by the SetStep amount and starts over from the lower bound once the position passes the
  // upper one.
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
};

class CStatusBarCtrl : public CWnd {
 public:
  // WS_CHILD is always added, so the bar is created as a child of parent.
  BOOL Create(DWORD style, const RECT& rc, CWnd* parent, UINT id) {
    return CWnd::Create(STATUSCLASSNAME, nullptr, style | WS_CHILD, rc, parent, id);
  }
  // rights holds count right edges in client coordinates, and -1 as the last one stretches that
  // part to the bar's edge. For example, {100, 200, -1} makes three parts, the last running from
  // 200 to the right side.
  BOOL SetParts(int count, const int* rights) {
    return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rights)));
  }
  // The part index and the drawing type share wParam: the index sits in the low byte and type
  // flags such as SBT_NOBORDERS above it, so part must stay below 256.
  BOOL SetText(const std::u16string& text, int part, int type = 0) {
    return static_cast<BOOL>(
        SendMessage(SB_SETTEXTW, static_cast<WPARAM>(part | type), reinterpret_cast<LPARAM>(text.c_str())));
  }
  std::u16string GetText(int part) const;
};

class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  BOOL AddTool(CWnd* tool, const std::u16string& text, const RECT* rc = nullptr, UINT_PTR id = 0);
  void DelTool(CWnd* tool, UINT_PTR id = 0);
  void UpdateTipText(const std::u16string& text, CWnd* tool, UINT_PTR id = 0);
  // FALSE keeps the tools registered but stops tips from showing.
  void Activate(BOOL activate) { SendMessage(TTM_ACTIVATE, static_cast<WPARAM>(activate)); }
  // TTDT_AUTOMATIC derives all three delays (initial, autopop, reshow) from the one value.
  void SetDelayTime(UINT delay) { SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, delay); }
  // duration picks TTDT_INITIAL, TTDT_AUTOPOP or TTDT_RESHOW; time is in milliseconds, and -1
  // restores that delay's default.
  void SetDelayTime(DWORD duration, int time) { SendMessage(TTM_SETDELAYTIME, duration, time); }
  void SetTipTextColor(COLORREF color) { SendMessage(TTM_SETTIPTEXTCOLOR, color); }
  void SetTipBkColor(COLORREF color) { SendMessage(TTM_SETTIPBKCOLOR, color); }
  // Setting a width makes the tooltip wrap its text over several lines; -1 allows any width.
  // Returns the previous width.
  int SetMaxTipWidth(int width) { return static_cast<int>(SendMessage(TTM_SETMAXTIPWIDTH, 0, width)); }
  BOOL SetTitle(UINT icon, const std::u16string& title) {
    return static_cast<BOOL>(SendMessage(TTM_SETTITLEW, icon, reinterpret_cast<LPARAM>(title.c_str())));
  }
  // The tooltip watches the mouse itself; relaying is accepted and ignored.
  void RelayEvent(MSG*) {}
  void Pop() { SendMessage(TTM_POP); }
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT)); }
};

// An owner-drawn button showing one of four bitmaps by its state: normal,
// pressed (selected), focused, disabled. The button owns none of them.
class CBitmapButton : public CButton {
 public:
  BOOL LoadBitmaps(UINT normal, UINT selected = 0, UINT focus = 0, UINT disabled = 0);
  void SetBitmaps(HBITMAP normal, HBITMAP selected = nullptr, HBITMAP focus = nullptr, HBITMAP disabled = nullptr);
  // Sizes the button to its normal bitmap.
  void SizeToContent();
  // CWnd::OnChildNotify calls this when the parent gets WM_DRAWITEM for this button, because
  // drawsItself returns true here.
  void DrawItem(LPDRAWITEMSTRUCT dis) override;
  bool drawsItself() const override { return true; }
  ~CBitmapButton() override;

 protected:
  // One bitmap handle per state; all start null.
  HBITMAP bitmaps_[4] = {};
  bool owned_[4] = {};
};

// A menu object over an HMENU.
class CMenu {
 public:
  CMenu() = default;
  ~CMenu();
  // Copying is deleted so that no two objects share m_hMenu and the submenu objects in subMenus_.
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;
  HMENU m_hMenu = nullptr;
  HMENU GetSafeHmenu() const { return m_hMenu; }
  // Lets a CMenu be passed straight to functions that take an HMENU.
  operator HMENU() const { return m_hMenu; }
  BOOL LoadMenu(UINT id);
  BOOL CreatePopupMenu();
  BOOL Attach(HMENU menu);
  HMENU Detach();
  BOOL DestroyMenu();
  // A temporary object for a submenu, kept by this menu.
  CMenu* GetSubMenu(int position);
  // flags combine MF_BYCOMMAND or MF_BYPOSITION with MF_CHECKED or MF_UNCHECKED. Returns the
  // previous check state, or -1 cast to UINT if the item does not exist.
  UINT CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
  // Returns the previous state (MF_ENABLED, MF_GRAYED or MF_DISABLED), or -1 when there is no such
  // item.
  UINT EnableMenuItem(UINT item, UINT flags) { return static_cast<UINT>(::EnableMenuItem(m_hMenu, item, flags)); }
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR id, const std::u16string& text) {
    return ::ModifyMenuW(m_hMenu, position, flags, id, text.c_str());
  }
  // A null text suits flags such as MF_SEPARATOR, which need no string.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const char16_t* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR id = 0, const char16_t* text = nullptr) {
    return ::InsertMenuW(m_hMenu, position, flags, id, text);
  }
  BOOL RemoveMenu(UINT position, UINT flags) { return ::RemoveMenu(m_hMenu, position, flags); }
  // DeleteMenu also destroys a submenu at that place; RemoveMenu only detaches it.
  BOOL DeleteMenu(UINT position, UINT flags) { return ::DeleteMenu(m_hMenu, position, flags); }
  UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
  int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
  // Returns -1 when the item opens a submenu or the position is out of range.
  UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
  // The reserved argument is 0 and a null owner passes no window. With TPM_RETURNCMD the chosen id
  // is returned; otherwise it is sent to the owner as WM_COMMAND.
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rc = nullptr) {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->m_hWnd : nullptr, rc);
  }

 private:
  // Owns the objects that GetSubMenu hands out; they live as long as this menu object.
  std::vector<std::unique_ptr<CMenu>> subMenus_;
  bool owned_ = false;
};
