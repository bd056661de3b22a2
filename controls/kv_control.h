// How a host places the windowed controls of KVCtrl_Lite: the part of
// ActiveX in-place activation that the suite's hosts use, as two small
// interfaces. The host gives the control a site, asks it for its window as a
// child of the host's window, moves it, asks it to draw itself while it has
// no window, and saves and loads its properties as one byte stream (the
// control's property table in order, each property read and written through
// its dispatch interface by DISPID).
#pragma once

#include "platform/com/dispatch.h"
#include "platform/com/guid.h"
#include "platform/ui/gdi/gdi.h"

inline constexpr IID IID_IKVControlSite = kv::com::guid("{6C2B0E51-7D0A-4E43-9A0F-2B3D5C7E8F11}");
inline constexpr IID IID_IKVWindowedControl = kv::com::guid("{6C2B0E52-7D0A-4E43-9A0F-2B3D5C7E8F11}");

// The host's side, as the control asks it.
class IKVControlSite : public IUnknown {
 public:
  static constexpr IID iid = IID_IKVControlSite;
  // May the property change? S_OK yes, S_FALSE no.
  virtual HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID id) = 0;
  // The property changed (and the control's data and view with it).
  virtual HRESULT STDMETHODCALLTYPE OnChanged(DISPID id) = 0;
  // The control has unsaved changes.
  virtual HRESULT STDMETHODCALLTYPE SetDirty() = 0;
  // Please redraw the control.
  virtual HRESULT STDMETHODCALLTYPE InvalidateControl() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAmbientBackColor(OLE_COLOR* color) = 0;

 protected:
  ~IKVControlSite() = default;
};

class IKVWindowedControl : public IUnknown {
 public:
  static constexpr IID iid = IID_IKVWindowedControl;
  // Null releases the site.
  virtual HRESULT STDMETHODCALLTYPE SetSite(IKVControlSite* site) = 0;
  // The control's window as a child of `parent` at `rect` (parent's client
  // pixels); E_UNEXPECTED when it has one already, E_FAIL when it cannot be
  // made.
  virtual HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, HWND* window) = 0;
  virtual HRESULT STDMETHODCALLTYPE DestroyControlWindow() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetObjectRects(const RECT* rect) = 0;
  // The natural size, in pixels, from the control's dialog template.
  virtual HRESULT STDMETHODCALLTYPE GetNaturalExtent(SIZE* size) = 0;
  // Draws into `dc` within `bounds` while the control has no window.
  virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* bounds) = 0;
  // S_OK when there are unsaved changes, S_FALSE otherwise.
  virtual HRESULT STDMETHODCALLTYPE IsDirty() = 0;
  // The properties as a byte stream in COM task memory (the caller frees it
  // with CoTaskMemFree); `clearDirty` marks the control saved.
  virtual HRESULT STDMETHODCALLTYPE Save(BYTE** data, ULONG* size, BOOL clearDirty) = 0;
  // E_INVALIDARG (nothing changed) for a stream that is not one of ours or is
  // cut short.
  virtual HRESULT STDMETHODCALLTYPE Load(const BYTE* data, ULONG size) = 0;

 protected:
  ~IKVWindowedControl() = default;
};
