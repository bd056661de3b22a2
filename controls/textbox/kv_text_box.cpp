/*
 * Implements the KVTextBox control: a child dialog holding one multiline edit that a subclass
 * object, edit_, watches. Property setters store into fields and pass the value to edit_ when
 * edit() returns a window. onInitDialog copies all stored fields into a new edit, and
 * beforeWindowEnds copies the edit's text back before the subclass is removed. While the window
 * lives, onDialogMessage answers the edit's colour requests and hands its change notices to edit_.
 * The selection properties read the edit directly, and events go out through the events_
 * connection point.
 */
#include "controls/textbox/kv_text_box.h"

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/window_api.h"

namespace {

// One multiline edit nearly fills the dialog; ES_WANTRETURN makes Enter insert a line break
// instead of going to the dialog, which the tests see as "\r\n".
const kv::ui::DialogTemplate kTextBoxDialog = [] {
  kv::ui::DialogTemplate t;
  t.style = WS_CHILD;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.fontFace = u"MS Sans Serif";
  t.fontPoints = 8;
  t.cx = 294;
  t.cy = 227;
  t.items = {kv::ui::EditText(IDC_KVTEXTBOX_EDIT, 11, 13, 277, 203,
                              WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN)};
  return t;
}();

// The property table, after the extent.
constexpr DISPID kPersisted[] = {DISPID_FORECOLOR,
                                 DISPID_BACKCOLOR,
                                 DISPID_FONT,
                                 DISPID_TEXT,
                                 textbox_dispid::kEnabled,
                                 textbox_dispid::kVisible,
                                 textbox_dispid::kLocked,
                                 textbox_dispid::kMultiLine,
                                 textbox_dispid::kBorder,
                                 textbox_dispid::kScrollBars,
                                 textbox_dispid::kSelStart,
                                 textbox_dispid::kSelLength};

}  // namespace

KVTextBox::KVTextBox() { addConnectionPoint(events_); }

// The window is destroyed first, while edit_ still has its owner; clearing the owner afterwards
// leaves edit_ holding no pointer to this object.
KVTextBox::~KVTextBox() {
  DestroyControlWindow();
  edit_.setOwner(nullptr);
}

const kv::ui::DialogTemplate& KVTextBox::dialogTemplate() const { return kTextBoxDialog; }

std::span<const DISPID> KVTextBox::persistedProperties() const { return kPersisted; }

// Dialog initialisation: subclass the edit, apply the font and colours, the
// visibility, the border and scroll-bar copies, the text, and take drops.
void KVTextBox::onInitDialog() {
  HWND e = GetDlgItem(dialog(), IDC_KVTEXTBOX_EDIT);
  // The owner is set before subclassing, so messages the subclass handles can reach this object
  // from the start.
  edit_.setOwner(this);
  edit_.SubclassWindow(e);
  applyFont();
  edit_.setTextColor(foreColor_);
  edit_.setBackColor(backColor_);
  InvalidateRect(e, nullptr, TRUE);
  ShowWindow(e, visible_ ? SW_SHOW : SW_HIDE);
  // Border values outside 0..2 and scroll-bar values outside 0..3 stay stored but are not copied
  // to the edit.
  if (border_ >= 0 && border_ <= 2) edit_.border = border_;
  if (scrollBars_ >= 0 && scrollBars_ <= 3) edit_.scrollBars = scrollBars_;
  // The stored text goes in quietly, so opening the window fires no Change.
  edit_.setTextQuietly(text_);
  DragAcceptFiles(e, TRUE);
}

// Copies the edit's last text into text_ before the subclass is removed, so get_Text still returns
// it once the window is gone.
void KVTextBox::beforeWindowEnds() {
  if (HWND e = edit()) {
    const std::u16string now = kv::ui::windowText(e);
    text_ = now;
  }
  edit_.UnsubclassWindow();
}

LRESULT KVTextBox::onDialogMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = false;
  // Setting both colours in the edit's device context and answering with this brush paints the
  // edit in the stored colours; requests from other children fall through.
  if (msg == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(lParam) == edit_.hwnd()) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    SetBkColor(dc, edit_.backColor());
    SetTextColor(dc, edit_.textColor());
    handled = true;
    return reinterpret_cast<LRESULT>(edit_.brush());
  }
  // EN_CHANGE from this edit is handed to the subclass; every other message leaves handled false
  // and returns 0.
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && reinterpret_cast<HWND>(lParam) == edit_.hwnd()) {
    edit_.textChanged();
    handled = true;
  }
  return 0;
}

// --- Colours ---

HRESULT KVTextBox::put_ForeColor(LONG color) {
  // translate leaves foreColor_ unchanged when the value is not a colour, as the tests show for
  // BackColor with the same call.
  translate(static_cast<OLE_COLOR>(color), foreColor_);
  // Without an edit the colour is only stored, and onInitDialog hands it over later.
  if (HWND e = edit()) {
    edit_.setTextColor(foreColor_);
    InvalidateRect(e, nullptr, TRUE);
  }
  return S_OK;
}

HRESULT KVTextBox::get_ForeColor(LONG* color) {
  if (!color) return E_POINTER;
  *color = static_cast<LONG>(foreColor_);
  return S_OK;
}

HRESULT KVTextBox::put_BackColor(LONG color) {
  translate(static_cast<OLE_COLOR>(color), backColor_);
  if (HWND e = edit()) {
    edit_.setBackColor(backColor_);
    InvalidateRect(e, nullptr, TRUE);
  }
  return S_OK;
}

HRESULT KVTextBox::get_BackColor(LONG* color) {
  if (!color) return E_POINTER;
  *color = static_cast<LONG>(backColor_);
  return S_OK;
}

// --- Text ---

HRESULT KVTextBox::put_Text(BSTR text) {
  // Stored first, so the text survives with or without a window; setDirty runs on every put, even
  // one that leaves the text unchanged.
  text_ = std::u16string(kv::com::bstrView(text));
  setDirty();
  // With a window the edit gets the text too, without firing Change; the test of a program's text
  // checks that no event follows.
  if (edit()) edit_.setTextQuietly(text_);
  return S_OK;
}

HRESULT KVTextBox::get_Text(BSTR* text) {
  if (!text) return E_POINTER;
  // While the edit exists it is the source, and text_ is refreshed from it.
  if (HWND e = edit()) text_ = kv::ui::windowText(e);
  *text = SysAllocStringLen(text_.data(), static_cast<UINT>(text_.size()));
  // An empty text may come back as a null BSTR and still succeed; a null result for a non-empty
  // text means the allocation failed.
  return *text || text_.empty() ? S_OK : E_OUTOFMEMORY;
}

// --- Font ---

HRESULT KVTextBox::putref_Font(IDispatch* font) { return putFont(font, false); }
HRESULT KVTextBox::put_Font(IDispatch* font) { return putFont(font, true); }
HRESULT KVTextBox::get_Font(IDispatch** font) { return getFont(font); }

// --- Window ---

HRESULT KVTextBox::get_hWnd(LONG* hwnd) {
  if (!hwnd) return E_POINTER;
  *hwnd = static_cast<LONG>(reinterpret_cast<intptr_t>(edit()));
  return S_OK;
}

HRESULT KVTextBox::get_hDC(LONG* hdc) {
  if (!hdc) return E_POINTER;
  *hdc = 0;
  return S_OK;
}

// --- Flags ---

HRESULT KVTextBox::get_Enabled(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = enabled_;
  return S_OK;
}

HRESULT KVTextBox::put_Enabled(VARIANT_BOOL value) {
  // Like Locked and MultiLine below, only a changed value is stored and asks for a redraw.
  if (value != enabled_) {
    enabled_ = value;
    requestRedraw();
  }
  return S_OK;
}

HRESULT KVTextBox::get_Visible(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = visible_;
  return S_OK;
}

HRESULT KVTextBox::put_Visible(VARIANT_BOOL value) {
  // Any nonzero value shows the edit; without an edit only the flag changes, and onInitDialog
  // applies it later.
  if (value != visible_) {
    visible_ = value;
    if (HWND e = edit()) {
      ShowWindow(e, value ? SW_SHOW : SW_HIDE);
      requestRedraw();
    }
  }
  return S_OK;
}

HRESULT KVTextBox::get_Locked(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = locked_;
  return S_OK;
}

HRESULT KVTextBox::put_Locked(VARIANT_BOOL value) {
  if (value != locked_) {
    locked_ = value;
    requestRedraw();
  }
  return S_OK;
}

HRESULT KVTextBox::get_MultiLine(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = multiLine_;
  return S_OK;
}

HRESULT KVTextBox::put_MultiLine(VARIANT_BOOL value) {
  if (value != multiLine_) {
    multiLine_ = value;
    requestRedraw();
  }
  return S_OK;
}

HRESULT KVTextBox::get_Border(LONG* value) {
  if (!value) return E_POINTER;
  *value = border_;
  return S_OK;
}

HRESULT KVTextBox::put_Border(LONG value) {
  // A negative value is ignored. Values above BR_3D are stored but not given to the edit, which
  // takes only values from 0 to BR_3D.
  if (value < 0 || value == border_) return S_OK;
  border_ = value;
  if (edit() && value <= BR_3D) edit_.border = value;
  requestRedraw();
  return S_OK;
}

HRESULT KVTextBox::get_ScrollBars(LONG* value) {
  if (!value) return E_POINTER;
  *value = scrollBars_;
  return S_OK;
}

HRESULT KVTextBox::put_ScrollBars(LONG value) {
  // Same rules as put_Border, with SB_Both as the highest value given to the edit; a put of 3
  // reads back as SB_Both and a later -2 leaves it.
  if (value < 0 || value == scrollBars_) return S_OK;
  scrollBars_ = value;
  if (edit() && value <= SB_Both) edit_.scrollBars = value;
  requestRedraw();
  return S_OK;
}

// --- Selection ---

// Focus to the edit, select from the stored start over the stored length
// (a length of -1 selects backwards by one, as the stored values say), and
// scroll the caret into view.
void KVTextBox::select() {
  HWND e = edit();
  // select needs an edit; each caller returns before reaching it when there is none.
  SetFocus(e);
  // For example, a stored start of 3 with length -1 gives EM_SETSEL(3, 2), which the edit reports
  // as 2..3.
  SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(selStart_), static_cast<LPARAM>(selStart_ + selLength_));
  SendMessageW(e, EM_SCROLLCARET, 0, 0);
}

HRESULT KVTextBox::get_SelStartLong(LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  if (HWND e = edit()) {
    DWORD start = 0, end = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The start read here is kept, so a following put_SelLength selects from where the caret is
    // now.
    selStart_ = static_cast<LONG>(start);
    *value = selStart_;
  }
  return S_OK;
}

HRESULT KVTextBox::put_SelStartLong(LONG value) {
  // Before the window exists, the value is dropped rather than stored.
  if (!edit()) return S_OK;
  selStart_ = value;
  select();
  return S_OK;
}

HRESULT KVTextBox::get_SelLengthLong(LONG* value) {
  if (!value) return E_POINTER;
  *value = 0;
  if (HWND e = edit()) {
    DWORD start = 0, end = 0;
    SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    *value = static_cast<LONG>(end - start);
  }
  return S_OK;
}

HRESULT KVTextBox::put_SelLengthLong(LONG value) {
  if (!edit()) return S_OK;
  selLength_ = value;
  select();
  return S_OK;
}

// The 16-bit forms: a position past 32,767 comes back in its low 16 bits,
// as these properties always gave it; a value set is sign-extended.
HRESULT KVTextBox::get_SelStart(SHORT* value) {
  if (!value) return E_POINTER;
  LONG full = 0;
  get_SelStartLong(&full);
  *value = static_cast<SHORT>(full);
  return S_OK;
}

HRESULT KVTextBox::put_SelStart(SHORT value) { return put_SelStartLong(value); }

HRESULT KVTextBox::get_SelLength(SHORT* value) {
  if (!value) return E_POINTER;
  LONG full = 0;
  get_SelLengthLong(&full);
  *value = static_cast<SHORT>(full);
  return S_OK;
}

HRESULT KVTextBox::put_SelLength(SHORT value) { return put_SelLengthLong(value); }

// --- Methods ---

HRESULT KVTextBox::GetVersion(BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = SysAllocStringLen(kVersionText.data(), static_cast<UINT>(kVersionText.size()));
  return S_OK;
}

HRESULT KVTextBox::SetLimitText(LONG MaxWord) {
  // Only takes effect with an edit; the value passes through ULONG, so a negative limit reaches
  // the edit as a large unsigned count.
  if (HWND e = edit()) SendMessageW(e, EM_LIMITTEXT, static_cast<WPARAM>(static_cast<ULONG>(MaxWord)), 0);
  return S_OK;
}

// --- Events ---

void KVTextBox::fireKeyDown(SHORT keyCode, SHORT shift) {
  // Both arguments go out as 16-bit values, matching the SHORT parameters.
  const kv::com::Variant args[] = {kv::com::Variant(keyCode), kv::com::Variant(shift)};
  events_.fire(DISPID_KEYDOWN, args, 2);
}

void KVTextBox::fireKeyPress(SHORT keyAscii) {
  const kv::com::Variant args[] = {kv::com::Variant(keyAscii)};
  events_.fire(DISPID_KEYPRESS, args, 1);
}

void KVTextBox::fireChange() { events_.fire(textbox_dispid::kChange); }

// Shift is always passed as 0; x and y go out as 32-bit values after the 16-bit button.
void KVTextBox::fireMouse(DISPID event, SHORT button, LONG x, LONG y) {
  const kv::com::Variant args[] = {kv::com::Variant(button), kv::com::Variant(SHORT{0}), kv::com::Variant(x),
                                   kv::com::Variant(y)};
  events_.fire(event, args, 4);
}

void KVTextBox::fireDblClick() { events_.fire(DISPID_DBLCLICK); }

void KVTextBox::fireDropFile(const std::u16string& path) {
  // The path goes to the sinks by reference, so a sink may replace the string in place.
  BSTR name = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
  const kv::com::Variant args[] = {kv::com::Variant::byRef(VT_BSTR, &name)};
  events_.fire(textbox_dispid::kDropFile, args, 1);
  SysFreeString(name);  // whatever the sinks left in it
}

using M = kv::com::DispatchMembers<KVTextBox>;
// Text, Font and the colours use the standard dispatch ids, and every other member uses the text
// box's own. SelStart and SelStartLong are separate ids that reach the same selection.
constexpr kv::com::DispMember kTextBoxMembers[] = {
    M::put<&KVTextBox::put_ForeColor>(DISPID_FORECOLOR, u"ForeColor"),
    M::get<&KVTextBox::get_ForeColor>(DISPID_FORECOLOR, u"ForeColor"),
    M::put<&KVTextBox::put_BackColor>(DISPID_BACKCOLOR, u"BackColor"),
    M::get<&KVTextBox::get_BackColor>(DISPID_BACKCOLOR, u"BackColor"),
    M::put<&KVTextBox::put_Text>(DISPID_TEXT, u"Text"),
    M::get<&KVTextBox::get_Text>(DISPID_TEXT, u"Text"),
    M::putRef<&KVTextBox::putref_Font>(DISPID_FONT, u"Font"),
    M::put<&KVTextBox::put_Font>(DISPID_FONT, u"Font"),
    M::get<&KVTextBox::get_Font>(DISPID_FONT, u"Font"),
    M::get<&KVTextBox::get_hWnd>(textbox_dispid::kHWnd, u"hWnd"),
    M::get<&KVTextBox::get_hDC>(textbox_dispid::kHDC, u"hDC"),
    M::get<&KVTextBox::get_Enabled>(textbox_dispid::kEnabled, u"Enabled", {VT_BOOL}),
    M::put<&KVTextBox::put_Enabled>(textbox_dispid::kEnabled, u"Enabled", {VT_BOOL}),
    M::get<&KVTextBox::get_Visible>(textbox_dispid::kVisible, u"Visible", {VT_BOOL}),
    M::put<&KVTextBox::put_Visible>(textbox_dispid::kVisible, u"Visible", {VT_BOOL}),
    M::get<&KVTextBox::get_Locked>(textbox_dispid::kLocked, u"Locked", {VT_BOOL}),
    M::put<&KVTextBox::put_Locked>(textbox_dispid::kLocked, u"Locked", {VT_BOOL}),
    M::get<&KVTextBox::get_MultiLine>(textbox_dispid::kMultiLine, u"MultiLine", {VT_BOOL}),
    M::put<&KVTextBox::put_MultiLine>(textbox_dispid::kMultiLine, u"MultiLine", {VT_BOOL}),
    M::get<&KVTextBox::get_Border>(textbox_dispid::kBorder, u"Border"),
    M::put<&KVTextBox::put_Border>(textbox_dispid::kBorder, u"Border"),
    M::get<&KVTextBox::get_ScrollBars>(textbox_dispid::kScrollBars, u"ScrollBars"),
    M::put<&KVTextBox::put_ScrollBars>(textbox_dispid::kScrollBars, u"ScrollBars"),
    M::get<&KVTextBox::get_SelStart>(textbox_dispid::kSelStart, u"SelStart"),
    M::put<&KVTextBox::put_SelStart>(textbox_dispid::kSelStart, u"SelStart"),
    M::get<&KVTextBox::get_SelLength>(textbox_dispid::kSelLength, u"SelLength"),
    M::put<&KVTextBox::put_SelLength>(textbox_dispid::kSelLength, u"SelLength"),
    M::get<&KVTextBox::get_SelStartLong>(textbox_dispid::kSelStartLong, u"SelStartLong"),
    M::put<&KVTextBox::put_SelStartLong>(textbox_dispid::kSelStartLong, u"SelStartLong"),
    M::get<&KVTextBox::get_SelLengthLong>(textbox_dispid::kSelLengthLong, u"SelLengthLong"),
    M::put<&KVTextBox::put_SelLengthLong>(textbox_dispid::kSelLengthLong, u"SelLengthLong"),
    M::method<&KVTextBox::GetVersion>(textbox_dispid::kGetVersion, u"GetVersion"),
    M::method<&KVTextBox::SetLimitText>(textbox_dispid::kSetLimitText, u"SetLimitText"),
};

std::span<const kv::com::DispMember> KVTextBox::dispatchMembers() { return kTextBoxMembers; }
