/*
 * Routes a subclassed trackbar's messages to its CKVSliderCtrl and builds the KVSlider control
 * around that trackbar. A shared map from window handle to object lets one plain window procedure
 * find the right object. SubclassWindow fills that map and swaps in the procedure, and
 * UnsubclassWindow or WM_NCDESTROY empties it again. KVSlider's onInitDialog subclasses the
 * trackbar and copies the stored colours and flags into it. After that, each property setter
 * stores its value and also passes it on when child() returns a window. The dispatch table at the
 * end maps names and ids to the accessors.
 */
#include "controls/slider/kv_slider.h"

#include <unordered_map>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/window_api.h"

namespace kvctrl {

namespace {

// Shared by every CKVSliderCtrl: it maps each subclassed trackbar to the object that subclassed
// it, so the plain window procedure can find its object. Being a function-local static, it is
// built on first use, before any subclass needs it.
std::unordered_map<HWND, CKVSliderCtrl*>& trackbars() {
  static std::unordered_map<HWND, CKVSliderCtrl*> map;
  return map;
}

}  // namespace

// SubclassWindow installs this as the trackbar's window procedure. A handle with no entry, for
// example one whose entry has already been erased, gets default handling rather than the
// trackbar's own procedure.
LRESULT sliderCtrlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = trackbars().find(hwnd);
  if (it == trackbars().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  CKVSliderCtrl* self = it->second;
  // wParam carries the device context to paint. Returning TRUE tells the window the background is
  // done, so the previous procedure never erases it. The brush is made and deleted on each erase,
  // so none outlives the message.
  if (msg == WM_ERASEBKGND) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    HBRUSH silver = CreateSolidBrush(0xC0C0C0);
    FillRect(reinterpret_cast<HDC>(wParam), &rc, silver);
    DeleteObject(silver);
    return TRUE;
  }
  // Read before the fields are cleared below, because the call at the end still needs the
  // trackbar's own procedure.
  WNDPROC previous = self->previous_;
  // WM_NCDESTROY is the last message a window gets. The entry and handle are dropped here so
  // nothing routes to this object once the window is gone, and a later UnsubclassWindow returns at
  // once.
  if (msg == WM_NCDESTROY) {
    trackbars().erase(hwnd);
    self->hwnd_ = nullptr;
    self->previous_ = nullptr;
  }
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

// Restores the trackbar's procedure first, then frees the brush this object owns.
CKVSliderCtrl::~CKVSliderCtrl() {
  UnsubclassWindow();
  if (brush_) DeleteObject(brush_);
}

void CKVSliderCtrl::SubclassWindow(HWND trackbar) {
  // Any earlier window is released first, so one object subclasses at most one trackbar; a null
  // handle leaves it subclassing none.
  UnsubclassWindow();
  if (!trackbar) return;
  hwnd_ = trackbar;
  // The entry goes in before the procedure is swapped, so the new procedure finds this object from
  // its first message.
  trackbars()[trackbar] = this;
  // SetWindowLongPtrW returns the procedure it replaces; every message the subclass does not
  // handle itself is passed on to it.
  previous_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(trackbar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&sliderCtrlProc)));
  // The brush is made once, from the colour held now; later colours arrive through setBackColor.
  if (!brush_) brush_ = CreateSolidBrush(backColor_);
}

void CKVSliderCtrl::UnsubclassWindow() {
  // With no window held, for example after WM_NCDESTROY or on a second call, there is nothing to
  // undo.
  if (!hwnd_) return;
  // A window that is already destroyed is not touched, but its map entry is still removed.
  if (IsWindow(hwnd_)) SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
  trackbars().erase(hwnd_);
  hwnd_ = nullptr;
  previous_ = nullptr;
}

void CKVSliderCtrl::setBackColor(COLORREF color) {
  backColor_ = color;
  // The old brush is deleted before the new one replaces it, so the object owns at most one brush;
  // this also works before any window is subclassed.
  if (brush_) DeleteObject(brush_);
  brush_ = CreateSolidBrush(color);
}

}  // namespace kvctrl

namespace {

// One trackbar with no tick marks sits 7 units in from the left and top: 7 + 256 + 10 = 273 wide
// and 7 + 21 + 5 = 33 high.
const kv::ui::DialogTemplate kSliderDialog = [] {
  kv::ui::DialogTemplate t;
  t.style = WS_CHILD;
  t.exStyle = WS_EX_CONTROLPARENT;
  t.fontFace = u"MS Sans Serif";
  t.fontPoints = 8;
  t.cx = 273;
  t.cy = 33;
  t.items = {
      kv::ui::Control(u"", IDC_KVSLIDER_TRACKBAR, TRACKBAR_CLASS, WS_TABSTOP | TBS_NOTICKS | TBS_BOTH, 7, 7, 256, 21)};
  return t;
}();

// The properties handed to the base class for saving; unlike the text box's list, Font is not
// among them.
constexpr DISPID kPersisted[] = {DISPID_FORECOLOR,        DISPID_BACKCOLOR,    slider_dispid::kEnabled,
                                 slider_dispid::kVisible, slider_dispid::kMin, slider_dispid::kMax,
                                 slider_dispid::kValue};

}  // namespace

const kv::ui::DialogTemplate& KVSlider::dialogTemplate() const { return kSliderDialog; }
std::span<const DISPID> KVSlider::persistedProperties() const { return kPersisted; }

// Copies every stored setting into the new trackbar. Only VARIANT_TRUE enables it while any
// nonzero Visible shows it, so a stored 1 leaves the trackbar visible but disabled.
void KVSlider::onInitDialog() {
  HWND t = GetDlgItem(dialog(), IDC_KVSLIDER_TRACKBAR);
  trackbar_.SubclassWindow(t);
  applyFont();
  trackbar_.setTextColor(foreColor_);
  trackbar_.setBackColor(backColor_);
  EnableWindow(t, enabled_ == VARIANT_TRUE);
  ShowWindow(t, visible_ ? SW_SHOW : SW_HIDE);
}

HRESULT KVSlider::put_ForeColor(LONG color) {
  // translate converts the OLE colour into foreColor_, and get_ForeColor returns that stored value
  // with or without a window.
  translate(static_cast<OLE_COLOR>(color), foreColor_);
  // child() is null before the window exists; the colour is then only stored, and onInitDialog
  // hands it over later.
  if (HWND t = child()) {
    trackbar_.setTextColor(foreColor_);
    InvalidateRect(t, nullptr, TRUE);
  }
  return S_OK;
}

HRESULT KVSlider::get_ForeColor(LONG* color) {
  if (!color) return E_POINTER;
  *color = static_cast<LONG>(foreColor_);
  return S_OK;
}

HRESULT KVSlider::put_BackColor(LONG color) {
  translate(static_cast<OLE_COLOR>(color), backColor_);
  if (HWND t = child()) {
    trackbar_.setBackColor(backColor_);
    InvalidateRect(t, nullptr, TRUE);
  }
  return S_OK;
}

HRESULT KVSlider::get_BackColor(LONG* color) {
  if (!color) return E_POINTER;
  *color = static_cast<LONG>(backColor_);
  return S_OK;
}

HRESULT KVSlider::get_Enabled(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = enabled_;
  return S_OK;
}

// Only TRUE (-1) enables the trackbar; any other value disables it.
HRESULT KVSlider::put_Enabled(VARIANT_BOOL value) {
  // An unchanged value returns early, so no redraw is requested.
  if (value == enabled_) return S_OK;
  enabled_ = value;
  if (HWND t = child()) {
    EnableWindow(t, value == VARIANT_TRUE);
    requestRedraw();
  }
  return S_OK;
}

HRESULT KVSlider::get_Visible(VARIANT_BOOL* value) {
  if (!value) return E_POINTER;
  *value = visible_;
  return S_OK;
}

HRESULT KVSlider::put_Visible(VARIANT_BOOL value) {
  if (value == visible_) return S_OK;
  visible_ = value;
  if (HWND t = child()) {
    // Any nonzero value shows the trackbar, unlike put_Enabled, where only VARIANT_TRUE counts.
    ShowWindow(t, value ? SW_SHOW : SW_HIDE);
    requestRedraw();
  }
  return S_OK;
}

HRESULT KVSlider::get_Min(LONG* value) {
  if (!value) return E_POINTER;
  *value = min_;
  return S_OK;
}
HRESULT KVSlider::put_Min(LONG value) {
  // There is no range check and no window call: Min may exceed Max, and neither value reaches the
  // trackbar.
  min_ = value;
  return S_OK;
}
HRESULT KVSlider::get_Max(LONG* value) {
  if (!value) return E_POINTER;
  *value = max_;
  return S_OK;
}
HRESULT KVSlider::put_Max(LONG value) {
  max_ = value;
  return S_OK;
}
HRESULT KVSlider::get_Value(LONG* value) {
  if (!value) return E_POINTER;
  *value = value_;
  return S_OK;
}
HRESULT KVSlider::put_Value(LONG value) {
  value_ = value;
  return S_OK;
}

// Hands the caller a newly allocated BSTR, which the caller frees.
HRESULT KVSlider::GetVersion(BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = SysAllocStringLen(kVersionText.data(), static_cast<UINT>(kVersionText.size()));
  return S_OK;
}

using M = kv::com::DispatchMembers<KVSlider>;
// Maps each dispatch id and name to its accessor. A property's get and put share one id, and the
// boolean properties declare VT_BOOL as their argument type.
constexpr kv::com::DispMember kSliderMembers[] = {
    M::put<&KVSlider::put_ForeColor>(DISPID_FORECOLOR, u"ForeColor"),
    M::get<&KVSlider::get_ForeColor>(DISPID_FORECOLOR, u"ForeColor"),
    M::put<&KVSlider::put_BackColor>(DISPID_BACKCOLOR, u"BackColor"),
    M::get<&KVSlider::get_BackColor>(DISPID_BACKCOLOR, u"BackColor"),
    M::putRef<&KVSlider::putref_Font>(DISPID_FONT, u"Font"),
    M::put<&KVSlider::put_Font>(DISPID_FONT, u"Font"),
    M::get<&KVSlider::get_Font>(DISPID_FONT, u"Font"),
    M::get<&KVSlider::get_Enabled>(slider_dispid::kEnabled, u"Enabled", {VT_BOOL}),
    M::put<&KVSlider::put_Enabled>(slider_dispid::kEnabled, u"Enabled", {VT_BOOL}),
    M::get<&KVSlider::get_Visible>(slider_dispid::kVisible, u"Visible", {VT_BOOL}),
    M::put<&KVSlider::put_Visible>(slider_dispid::kVisible, u"Visible", {VT_BOOL}),
    M::get<&KVSlider::get_Min>(slider_dispid::kMin, u"Min"),
    M::put<&KVSlider::put_Min>(slider_dispid::kMin, u"Min"),
    M::get<&KVSlider::get_Max>(slider_dispid::kMax, u"Max"),
    M::put<&KVSlider::put_Max>(slider_dispid::kMax, u"Max"),
    M::get<&KVSlider::get_Value>(slider_dispid::kValue, u"Value"),
    M::put<&KVSlider::put_Value>(slider_dispid::kValue, u"Value"),
    M::method<&KVSlider::GetVersion>(slider_dispid::kGetVersion, u"GetVersion"),
};

std::span<const kv::com::DispMember> KVSlider::dispatchMembers() { return kSliderMembers; }
