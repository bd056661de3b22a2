/*
 * Hosts a control in a dialog window and stores its properties as bytes. CreateControlWindow
 * builds the dialog from dialogTemplate, records it in a per-HWND map and subclasses it with
 * controlDialogProc, which offers each message to onDialogMessage, passes the rest to the previous
 * procedure and drops the map entry on WM_NCDESTROY. Save reads each id of persistedProperties
 * through the control's own IDispatch and packs the values with the extent through
 * encodeProperties; Load decodes with decodeProperties and puts back only those ids. Changes reach
 * the optional site as dirty, changed and redraw notifications, and applyFont turns the font
 * object into a GDI font for the child window.
 */
#include "controls/frame/control_base.h"

#include <unordered_map>

#include "controls/control_ids.h"
#include "platform/base/byte_io.h"
#include "platform/com/dispatch_client.h"
#include "platform/com/task_mem.h"
#include "platform/ui/core/window_api.h"

namespace kvctrl {

namespace {

// Dialog windows of the controls (UI thread only).
std::unordered_map<HWND, ControlBase*>& dialogs() {
  static std::unordered_map<HWND, ControlBase*> map;
  return map;
}

constexpr char kMagic[4] = {'K', 'V', 'C', 'P'};
constexpr uint16_t kStreamVersion = 1;
// 16u << 20 is 16,777,216 units (32 MB of text); readText rejects any stored length above it
// before resizing.
constexpr uint32_t kMaxText = 16u << 20;  // units; the text box's largest text is about 1M

// A 32-bit little-endian unit count, then each unit as 16 bits: u"ab" becomes 02 00 00 00 61 00 62
// 00.
void writeText(kv::ByteWriter<std::vector<BYTE>>& w, std::u16string_view text) {
  w.le32(static_cast<uint32_t>(text.size()));
  for (char16_t c : text) w.le16(c);
}

bool readText(kv::ByteReader& r, std::u16string& out) {
  const uint32_t n = r.le32();
  // The count is checked against kMaxText and against the bytes actually left before out is
  // resized, so a damaged count fails here without a large allocation.
  if (!r.ok() || n > kMaxText || !r.has(size_t{n} * 2)) return false;
  out.resize(n);
  for (auto& c : out) c = r.le16();
  return r.ok();
}

}  // namespace

LRESULT controlDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = dialogs().find(hwnd);
  if (it == dialogs().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  ControlBase* control = it->second;
  WNDPROC previous = control->previous_;
  if (msg == WM_SIZE) {
    // On resize the child fills the new client area, whose width and height are the low and high
    // words of lParam; this happens whether or not onDialogMessage handles WM_SIZE.
    if (HWND c = control->child()) MoveWindow(c, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
  }
  bool handled = false;
  LRESULT result = control->onDialogMessage(msg, wParam, lParam, handled);
  // WM_DESTROY lets the derived control act while its child still exists; WM_NCDESTROY, the
  // window's last message, removes the entry and clears dialog_, which DestroyControlWindow checks
  // afterwards.
  if (msg == WM_NCDESTROY || msg == WM_DESTROY) {
    if (msg == WM_DESTROY) control->beforeWindowEnds();
    if (msg == WM_NCDESTROY) {
      dialogs().erase(hwnd);
      control->dialog_ = nullptr;
    }
  }
  if (handled) return result;
  return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

ControlBase::ControlBase() { font_ = kv::com::ComPtr<IDispatch>::attach(FontObject::make(FontDescription{})); }

SIZE ControlBase::extent() const {
  // A non-negative extent_.cx means Load read a size from a stream; otherwise the template's
  // dialog units become pixels, a quarter of the horizontal and an eighth of the vertical base
  // unit each: 100 × 50 units with base units 8 × 16 give 200 × 100.
  if (extent_.cx >= 0) return extent_;
  const kv::ui::DialogTemplate& t = dialogTemplate();
  const SIZE base = kv::ui::dialogBaseUnits(t.fontFace, t.fontPoints);
  return {t.cx * base.cx / 4, t.cy * base.cy / 8};
}

// The derived control ends its window in its own destructor; one left here
// goes without calling back into it.
ControlBase::~ControlBase() {
  // The entry is erased and the previous procedure restored before DestroyWindow, so the destroy
  // messages reach the window's original procedure instead of controlDialogProc, which would no
  // longer find the control.
  if (dialog_) {
    dialogs().erase(dialog_);
    if (IsWindow(dialog_)) {
      SetWindowLongPtrW(dialog_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
      DestroyWindow(dialog_);
    }
    dialog_ = nullptr;
  }
  if (fontHandle_) DeleteObject(fontHandle_);
}

HWND ControlBase::child() const {
  if (!dialog_) return nullptr;
  HWND c = GetDlgItem(dialog_, childId());
  return c && IsWindow(c) ? c : nullptr;
}

HRESULT ControlBase::SetSite(IKVControlSite* site) {
  site_ = kv::com::ComPtr<IKVControlSite>(site);
  return S_OK;
}

HRESULT ControlBase::CreateControlWindow(HWND parent, const RECT* rect, HWND* window) {
  if (window) *window = nullptr;
  if (dialog_) return E_UNEXPECTED;
  if (!parent || !IsWindow(parent)) return E_INVALIDARG;
  HWND hwnd = kv::ui::createDialogWindow(dialogTemplate(), parent, true);
  if (!hwnd) return E_FAIL;
  dialog_ = hwnd;
  // Registered before subclassing, so the first message routed through controlDialogProc already
  // finds this control.
  dialogs()[hwnd] = this;
  previous_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&controlDialogProc)));
  onInitDialog();
  // With a rectangle, MoveWindow raises WM_SIZE, which sizes the child through controlDialogProc;
  // without one the child is fitted to the current client area directly.
  if (rect) {
    MoveWindow(hwnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  } else {
    RECT rc;
    GetClientRect(hwnd, &rc);
    if (HWND c = child()) MoveWindow(c, 0, 0, rc.right, rc.bottom, TRUE);
  }
  ShowWindow(hwnd, SW_SHOWNA);
  if (window) *window = hwnd;
  return S_OK;
}

HRESULT ControlBase::DestroyControlWindow() {
  if (!dialog_) return S_FALSE;
  HWND hwnd = dialog_;
  // Normally DestroyWindow delivers WM_NCDESTROY through controlDialogProc, which clears dialog_
  // and the map entry before this returns.
  DestroyWindow(hwnd);
  if (dialog_) {  // the window went without its messages (its thread ended)
    dialogs().erase(hwnd);
    dialog_ = nullptr;
  }
  return S_OK;
}

HRESULT ControlBase::SetObjectRects(const RECT* rect) {
  if (!rect) return E_POINTER;
  if (dialog_) MoveWindow(dialog_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
  return S_OK;
}

HRESULT ControlBase::GetNaturalExtent(SIZE* size) {
  if (!size) return E_POINTER;
  *size = extent();
  return S_OK;
}

// Without a window: silver with a 3-D frame, silver at the top and left,
// white at the bottom and right. With one the window draws itself.
HRESULT ControlBase::Draw(HDC dc, const RECT* bounds) {
  if (!dc || !bounds) return E_POINTER;
  if (child()) return S_OK;
  HBRUSH silver = CreateSolidBrush(0xC0C0C0);
  FillRect(dc, bounds, silver);
  DeleteObject(silver);
  HPEN light = CreatePen(PS_SOLID, 1, 0xC0C0C0);
  HPEN white = CreatePen(PS_SOLID, 1, 0xFFFFFF);
  HGDIOBJ old = SelectObject(dc, light);
  const RECT& r = *bounds;
  // The silver pen draws up the left edge and across the top; the white pen then draws down the
  // right and along the bottom, ending at r.left - 1 because LineTo leaves out its end point.
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, white);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left - 1, r.bottom - 1);
  SelectObject(dc, old);
  DeleteObject(light);
  DeleteObject(white);
  return S_OK;
}

HRESULT ControlBase::IsDirty() { return dirty_ ? S_OK : S_FALSE; }

HRESULT ControlBase::Save(BYTE** data, ULONG* size, BOOL clearDirty) {
  if (!data || !size) return E_POINTER;
  *data = nullptr;
  *size = 0;
  std::vector<std::pair<DISPID, kv::com::Variant>> values;
  for (DISPID id : persistedProperties()) {
    kv::com::Variant v;
    // Each value is read through the control's own IDispatch; the first failure returns its
    // HRESULT with *data still null.
    HRESULT hr = kv::com::invoke(self(), id, DISPATCH_PROPERTYGET, {}, &v);
    if (FAILED(hr)) return hr;
    values.emplace_back(id, std::move(v));
  }
  SIZE extent = this->extent();
  if (dialog_) {
    RECT rc;
    GetClientRect(dialog_, &rc);
    extent = {rc.right, rc.bottom};
  }
  std::vector<BYTE> bytes = encodeProperties(extent, values);
  auto* out = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
  if (!out) return E_OUTOFMEMORY;
  std::copy(bytes.begin(), bytes.end(), out);
  *data = out;
  *size = static_cast<ULONG>(bytes.size());
  if (clearDirty) dirty_ = false;
  return S_OK;
}

HRESULT ControlBase::Load(const BYTE* data, ULONG size) {
  // A null pointer is accepted only with size 0, and such an empty stream then fails the magic
  // check in decodeProperties, giving E_INVALIDARG.
  if (!data && size) return E_POINTER;
  SIZE extent{};
  std::vector<std::pair<DISPID, kv::com::Variant>> values;
  if (!decodeProperties(data, size, extent, values)) return E_INVALIDARG;
  extent_ = extent;
  for (auto& [id, value] : values) {
    bool known = false;
    for (DISPID p : persistedProperties()) known = known || p == id;
    if (!known) continue;
    // Failures of individual puts are ignored; when an id repeats, each value is put in turn and
    // the last one stays.
    kv::com::invoke(self(), id, DISPATCH_PROPERTYPUT, {value});
  }
  // Cleared after the loop because the puts may set the flag, as putFont does through setDirty.
  dirty_ = false;
  return S_OK;
}

LRESULT ControlBase::onDialogMessage(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

HRESULT ControlBase::putFont(IDispatch* font, bool clone) {
  // The site can veto the edit by answering S_FALSE; the font then stays as it was.
  if (site_ && site_->OnRequestEdit(DISPID_FONT) == S_FALSE) return S_FALSE;
  if (font) {
    kv::com::ComPtr<IDispatch> kept =
        clone ? kv::com::ComPtr<IDispatch>::attach(cloneFont(font)) : kv::com::ComPtr<IDispatch>(font);
    if (!kept) return E_INVALIDARG;
    font_ = kept;
  } else {
    font_ = nullptr;
  }
  setDirty();
  notifyChanged(DISPID_FONT);
  applyFont();
  return S_OK;
}

HRESULT ControlBase::getFont(IDispatch** font) {
  if (!font) return E_POINTER;
  *font = font_.get();
  if (*font) (*font)->AddRef();
  return S_OK;
}

void ControlBase::applyFont() {
  HWND c = child();
  if (!c) return;
  FontDescription description;
  LOGFONTW lf{};
  if (describeFont(font_.get(), description)) lf = logFontOf(description);
  if (fontHandle_) DeleteObject(fontHandle_);
  logFont_ = lf;
  fontHandle_ = CreateFontIndirectW(&logFont_);
  SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(fontHandle_), TRUE);
  UpdateWindow(c);
}

bool ControlBase::translate(OLE_COLOR color, COLORREF& out) {
  COLORREF rgb = 0;
  if (FAILED(OleTranslateColor(color, nullptr, &rgb))) return false;
  out = rgb;
  return true;
}

void ControlBase::setDirty() {
  dirty_ = true;
  if (site_) site_->SetDirty();
}

void ControlBase::requestRedraw() {
  if (site_) site_->InvalidateControl();
  if (dialog_) InvalidateRect(dialog_, nullptr, TRUE);
}

void ControlBase::notifyChanged(DISPID id) {
  if (site_) site_->OnChanged(id);
}

// Layout: the 4-byte magic, a 16-bit version, then 32-bit cx, cy and entry count, 18 bytes in all;
// then per entry a 32-bit id, a 16-bit VARTYPE and its payload. One VT_I4 entry makes 18 + 4 + 2 +
// 4 = 28 bytes.
std::vector<BYTE> encodeProperties(SIZE extent, std::span<const std::pair<DISPID, kv::com::Variant>> values) {
  std::vector<BYTE> out;
  kv::ByteWriter w(out);
  w.bytes(kMagic, 4);
  w.le16(kStreamVersion);
  w.le32(static_cast<uint32_t>(extent.cx));
  w.le32(static_cast<uint32_t>(extent.cy));
  w.le32(static_cast<uint32_t>(values.size()));
  for (const auto& [id, v] : values) {
    w.le32(static_cast<uint32_t>(id));
    switch (v.vt) {
      case VT_I2:
      case VT_BOOL:
        w.le16(v.vt);
        w.le16(static_cast<uint16_t>(v.iVal));
        break;
      case VT_I4:
        w.le16(VT_I4);
        w.le32(static_cast<uint32_t>(v.lVal));
        break;
      case VT_BSTR:
        w.le16(VT_BSTR);
        writeText(w, kv::com::bstrView(v.bstrVal));
        break;
      case VT_DISPATCH: {
        FontDescription f;
        if (!describeFont(v.pdispVal, f)) {
          // A font that cannot be described, like any unsupported type below, is written as
          // VT_EMPTY with no payload, so Load gets an empty value for that id.
          w.le16(VT_EMPTY);
          break;
        }
        w.le16(VT_DISPATCH);
        writeText(w, f.name);
        w.leDouble(f.size);
        w.le16(static_cast<uint16_t>(f.weight));
        w.le16(static_cast<uint16_t>(f.charset));
        w.u8(static_cast<uint8_t>((f.italic ? 1 : 0) | (f.underline ? 2 : 0) | (f.strikethrough ? 4 : 0)));
        break;
      }
      default:
        w.le16(VT_EMPTY);
        break;
    }
  }
  return out;
}

bool decodeProperties(const BYTE* data, size_t size, SIZE& extent,
                      std::vector<std::pair<DISPID, kv::com::Variant>>& values) {
  kv::ByteReader r(data, size);
  char magic[4] = {};
  if (!r.bytes(magic, 4) || !std::equal(magic, magic + 4, kMagic)) return false;
  if (r.le16() != kStreamVersion) return false;
  const LONG cx = r.le32s(), cy = r.le32s();
  const uint32_t count = r.le32();
  // More than 64 entries or a negative extent rejects the stream; extent and values are only
  // written once every entry and the end check pass.
  if (!r.ok() || count > 64 || cx < 0 || cy < 0) return false;
  std::vector<std::pair<DISPID, kv::com::Variant>> out;
  for (uint32_t i = 0; i < count; ++i) {
    const DISPID id = r.le32s();
    const VARTYPE vt = r.le16();
    kv::com::Variant v;
    switch (vt) {
      case VT_I2:
        v = kv::com::Variant(static_cast<SHORT>(r.le16s()));
        break;
      case VT_BOOL:
        v = kv::com::Variant::boolean(r.le16s());
        break;
      case VT_I4:
        v = kv::com::Variant(static_cast<LONG>(r.le32s()));
        break;
      case VT_BSTR: {
        std::u16string text;
        if (!readText(r, text)) return false;
        v = kv::com::Variant(std::u16string_view(text));
        break;
      }
      case VT_DISPATCH: {
        FontDescription f;
        if (!readText(r, f.name)) return false;
        f.size = r.leDouble();
        f.weight = r.le16s();
        f.charset = r.le16s();
        const uint8_t flags = r.u8();
        // !(f.size > 0) also rejects NaN; sizes above 2000 fail too.
        if (!r.ok() || !(f.size > 0) || f.size > 2000) return false;
        f.italic = flags & 1;
        f.underline = flags & 2;
        f.strikethrough = flags & 4;
        auto font = kv::com::ComPtr<IDispatch>::attach(FontObject::make(f));
        if (!font) return false;
        v = kv::com::Variant(font.get());
        break;
      }
      case VT_EMPTY:
        break;
      default:
        return false;
    }
    if (!r.ok()) return false;
    out.emplace_back(id, std::move(v));
  }
  if (r.remaining() != 0) return false;
  extent = {cx, cy};
  values = std::move(out);
  return true;
}

}  // namespace kvctrl
