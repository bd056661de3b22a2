// KVSlider (ProgID KVCtrl_Lite.KVSlider.1): the library's second control, a
// child dialog holding one trackbar. No program of the suite places it. Min,
// Max and Value are stored, returned and persisted only; the trackbar keeps
// its own range and position, and Scroll is declared and never fired.
#pragma once

#include "controls/control_ids.h"
#include "controls/frame/control_base.h"
#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

// Resource ids for the dialog and, inside it, the trackbar that onInitDialog looks up and childId
// reports.
constexpr int IDD_KVSLIDER = 107;
constexpr int IDC_KVSLIDER_TRACKBAR = 202;

// The control's dual interface; the order in which these pure virtual methods are declared fixes
// the vtable slots that callers use.
class IKVSlider : public IDispatch {
 public:
  static constexpr IID iid = IID_IKVSlider;
  virtual HRESULT STDMETHODCALLTYPE put_ForeColor(LONG color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ForeColor(LONG* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BackColor(LONG color) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BackColor(LONG* color) = 0;
  virtual HRESULT STDMETHODCALLTYPE putref_Font(IDispatch* font) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Font(IDispatch* font) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Font(IDispatch** font) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Min(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Min(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Max(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Max(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Value(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) = 0;

 protected:
  // Protected and non-virtual, so no caller can delete the object through this interface pointer.
  ~IKVSlider() = default;
};

namespace kvctrl {

// The trackbar's subclass: erases its background in silver; holds the
// colours the control hands it.
class CKVSliderCtrl {
 public:
  CKVSliderCtrl() = default;
  ~CKVSliderCtrl();
  // Not copyable: the shared map holds this object's address, and the object alone owns its brush
  // and the saved procedure.
  CKVSliderCtrl(const CKVSliderCtrl&) = delete;
  CKVSliderCtrl& operator=(const CKVSliderCtrl&) = delete;
  void SubclassWindow(HWND trackbar);
  void UnsubclassWindow();
  void setBackColor(COLORREF color);
  void setTextColor(COLORREF color) { textColor_ = color; }
  COLORREF backColor() const { return backColor_; }
  COLORREF textColor() const { return textColor_; }

 private:
  // Lets the window procedure read and clear the private fields below.
  friend LRESULT sliderCtrlProc(HWND, UINT, WPARAM, LPARAM);
  // Null whenever no trackbar is subclassed; both UnsubclassWindow and WM_NCDESTROY reset it.
  HWND hwnd_ = nullptr;
  WNDPROC previous_ = nullptr;
  // Silver until the control calls setBackColor; KVSlider's own default is white, which
  // onInitDialog hands over.
  COLORREF backColor_ = 0xC0C0C0;
  COLORREF textColor_ = 0;
  // Owned by this object: setBackColor replaces it and the destructor deletes it.
  HBRUSH brush_ = nullptr;
};

}  // namespace kvctrl

class KV_COM_HIDDEN KVSlider final
    : public kv::com::ComObject<KVSlider, kv::com::DispatchImpl<KVSlider, IKVSlider>,
                                kv::com::ConnectionPointContainerImpl, kvctrl::ControlBase> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.02";

  // events_ is a member, initialised before this body runs, so the connection point registered
  // here is fully built.
  KVSlider() { addConnectionPoint(events_); }
  // The window is destroyed first, while the trackbar subclass and every member still exist.
  ~KVSlider() override { DestroyControlWindow(); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE put_ForeColor(LONG color) override;
  HRESULT STDMETHODCALLTYPE get_ForeColor(LONG* color) override;
  HRESULT STDMETHODCALLTYPE put_BackColor(LONG color) override;
  HRESULT STDMETHODCALLTYPE get_BackColor(LONG* color) override;
  HRESULT STDMETHODCALLTYPE putref_Font(IDispatch* font) override { return putFont(font, false); }
  HRESULT STDMETHODCALLTYPE put_Font(IDispatch* font) override { return putFont(font, true); }
  HRESULT STDMETHODCALLTYPE get_Font(IDispatch** font) override { return getFont(font); }
  HRESULT STDMETHODCALLTYPE get_Enabled(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Enabled(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Visible(VARIANT_BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_Visible(VARIANT_BOOL value) override;
  HRESULT STDMETHODCALLTYPE get_Min(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Min(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Max(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Max(LONG value) override;
  HRESULT STDMETHODCALLTYPE get_Value(LONG* value) override;
  HRESULT STDMETHODCALLTYPE put_Value(LONG value) override;
  HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) override;

 protected:
  // The IDispatch that the base classes use to stand for this object.
  IDispatch* self() override { return static_cast<IKVSlider*>(this); }
  const kv::ui::DialogTemplate& dialogTemplate() const override;
  int childId() const override { return IDC_KVSLIDER_TRACKBAR; }
  std::span<const DISPID> persistedProperties() const override;
  void onInitDialog() override;
  // Restores the trackbar's window procedure while the window still exists.
  void beforeWindowEnds() override { trackbar_.UnsubclassWindow(); }

 private:
  // Connection point for the slider's event interface, tied to this object's identity.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVSliderEvents};
  COLORREF foreColor_ = 0;
  COLORREF backColor_ = 0xFFFFFF;
  VARIANT_BOOL enabled_ = VARIANT_TRUE;
  VARIANT_BOOL visible_ = VARIANT_TRUE;
  // Plain stored numbers, with no relation enforced between them.
  LONG min_ = 0, max_ = 0, value_ = 0;
  kvctrl::CKVSliderCtrl trackbar_;
};
