// What the two controls of KVCtrl_Lite share: the child dialog that is the
// control's window (made from the control's template, its one child control
// moved to fill it on every size change), the stock font and colour
// properties, the site, the dirty flag, the drawing without a window and the
// persistence of the property table. A property set while the control has no
// window is only stored, and applied when the window is made.
#pragma once

#include <span>
#include <vector>

#include "controls/frame/font_object.h"
#include "controls/kv_control.h"
#include "platform/com/com_object.h"
#include "platform/ui/core/dialog_template.h"

namespace kvctrl {

class KV_COM_HIDDEN ControlBase : public IKVWindowedControl {
 public:
  HRESULT STDMETHODCALLTYPE SetSite(IKVControlSite* site) override;
  HRESULT STDMETHODCALLTYPE CreateControlWindow(HWND parent, const RECT* rect, HWND* window) override;
  HRESULT STDMETHODCALLTYPE DestroyControlWindow() override;
  HRESULT STDMETHODCALLTYPE SetObjectRects(const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetNaturalExtent(SIZE* size) override;
  HRESULT STDMETHODCALLTYPE Draw(HDC dc, const RECT* bounds) override;
  HRESULT STDMETHODCALLTYPE IsDirty() override;
  HRESULT STDMETHODCALLTYPE Save(BYTE** data, ULONG* size, BOOL clearDirty) override;
  HRESULT STDMETHODCALLTYPE Load(const BYTE* data, ULONG size) override;

  // The child control (edit or trackbar) when it is a window, else null.
  HWND child() const;
  HWND dialog() const { return dialog_; }

 protected:
  ControlBase();
  ~ControlBase();

  // --- For the derived control ---
  virtual const kv::ui::DialogTemplate& dialogTemplate() const = 0;
  virtual int childId() const = 0;
  virtual IDispatch* self() = 0;
  // The DISPIDs of the property table after the extent, in order.
  virtual std::span<const DISPID> persistedProperties() const = 0;
  virtual void onInitDialog() = 0;
  // A message of the dialog window; `handled` stops the default handling.
  virtual LRESULT onDialogMessage(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
  virtual void beforeWindowEnds() {}

  // Stock Font: permission, keep (or clone), dirty, notify, apply.
  HRESULT putFont(IDispatch* font, bool clone);
  HRESULT getFont(IDispatch** font);
  void applyFont();
  // The colour handling of ForeColor/BackColor puts: false (nothing stored)
  // when the OLE colour cannot be translated.
  static bool translate(OLE_COLOR color, COLORREF& out);
  void setDirty();
  void requestRedraw();
  void notifyChanged(DISPID id);

  kv::com::ComPtr<IDispatch> font_;
  HFONT fontHandle_ = nullptr;
  LOGFONTW logFont_{};

 private:
  friend LRESULT controlDialogProc(HWND, UINT, WPARAM, LPARAM);
  SIZE extent() const;
  kv::com::ComPtr<IKVControlSite> site_;
  HWND dialog_ = nullptr;
  WNDPROC previous_ = nullptr;
  SIZE extent_{-1, -1};  // from the template until loaded
  bool dirty_ = false;
};

// The persisted form of the property table: a magic, the extent, then each
// property as DISPID, variant type and value.
std::vector<BYTE> encodeProperties(SIZE extent, std::span<const std::pair<DISPID, kv::com::Variant>> values);
// False for a stream that is not ours or is cut short.
bool decodeProperties(const BYTE* data, size_t size, SIZE& extent,
                      std::vector<std::pair<DISPID, kv::com::Variant>>& values);

}  // namespace kvctrl
