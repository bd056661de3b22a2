/*
 * Hosts a KVCtrl_Lite control on a form: the constructor creates it by ProgID and gives it a Site,
 * makeWindow and windowEnded tie its window to the form Control's window, and get/put forward
 * properties by DISPID. Advise cookies are kept so the destructor can unadvise before the window
 * and site go.
 */
#include "controls/host/ole_control.h"

#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/forms/form.h"

namespace kvctrl {

HRESULT EventSink::queryOtherInterface(REFIID iid, void** object) {
  // Only the advised events IID is answered here, with the sink's IDispatch, so the connection
  // point accepts it as that interface.
  if (iid != events_) return E_NOINTERFACE;
  *object = static_cast<IDispatch*>(this);
  AddRef();
  return S_OK;
}

// The sink publishes no type information and is invoked by DISPID only, so name lookup is not
// implemented.
HRESULT EventSink::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT EventSink::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT EventSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT EventSink::Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  std::vector<VARIANT*> args;
  if (params) {
    // DISPPARAMS holds arguments last-first: with cArgs 3, rgvarg[2] becomes args[0] and rgvarg[0]
    // becomes args[2].
    for (UINT i = params->cArgs; i > 0; --i) args.push_back(&params->rgvarg[i - 1]);  // they travel reversed
  }
  // S_OK is returned even without a handler, so no event is reported back to the source as failed.
  if (handler_) handler_(id, args);
  return S_OK;
}

HRESULT EventSink::advise(IUnknown* object, const IID& events, Handler handler, DWORD* cookie) {
  if (!object || !cookie) return E_POINTER;
  kv::com::ComPtr<IConnectionPointContainer> container;
  HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
  if (FAILED(hr)) return hr;
  kv::com::ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(events, point.put());
  if (FAILED(hr)) return hr;
  EventSink* sink = nullptr;
  // The new sink starts with one reference; Advise takes its own, so the Release leaves the
  // connection point holding it, and after a failed Advise it frees the sink.
  hr = createObject(&sink, events, std::move(handler));
  if (FAILED(hr)) return hr;
  hr = point->Advise(sink->identity(), cookie);
  sink->Release();
  return hr;
}

HRESULT EventSink::unadvise(IUnknown* object, const IID& events, DWORD cookie) {
  kv::com::ComPtr<IConnectionPointContainer> container;
  HRESULT hr = object->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
  if (FAILED(hr)) return hr;
  kv::com::ComPtr<IConnectionPoint> point;
  hr = container->FindConnectionPoint(events, point.put());
  return FAILED(hr) ? hr : point->Unadvise(cookie);
}

class KV_COM_HIDDEN OleControl::Site final : public kv::com::ComObject<OleControl::Site, IKVControlSite> {
 public:
  explicit Site(OleControl* owner) : owner_(owner) {}
  // Called by the OleControl destructor so a control still holding this site afterwards finds no
  // owner.
  void detach() { owner_ = nullptr; }
  HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetDirty() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE InvalidateControl() override {
    if (owner_ && owner_->hWnd()) InvalidateRect(owner_->hWnd(), nullptr, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAmbientBackColor(OLE_COLOR* color) override {
    if (!color) return E_POINTER;
    *color = owner_ ? static_cast<OLE_COLOR>(owner_->Parent().BackColor()) : 0x8000000F;
    return S_OK;
  }

 private:
  OleControl* owner_;
};

OleControl::OleControl(kv::ui::forms::Container& container, std::u16string name, std::u16string_view progId)
    : Control(container, std::move(name)) {
  CLSID clsid{};
  const std::u16string id(progId);
  // Each failure returns early with dispatch_ and control_ null, so get, put, advise and
  // makeWindow then fail.
  if (FAILED(CLSIDFromProgID(id.c_str(), &clsid))) return;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, dispatch_.putVoid()))) return;
  // An object without IKVWindowedControl is dropped, so object() is null for it as for an
  // unregistered class.
  if (FAILED(dispatch_.as(control_))) {
    dispatch_ = nullptr;
    return;
  }
  Site* site = nullptr;
  if (SUCCEEDED(Site::createObject(&site, this))) {
    // attach adopts the reference createObject took; if the site cannot be made, the control runs
    // without one.
    site_ = kv::com::ComPtr<IKVControlSite>::attach(site);
    control_->SetSite(site_.get());
  }
}

OleControl::~OleControl() {
  // Events are unadvised while dispatch_ is still held; the window is destroyed and the site
  // released before detach.
  for (const auto& [events, cookie] : cookies_) EventSink::unadvise(dispatch_.get(), events, cookie);
  if (control_) {
    control_->DestroyControlWindow();
    control_->SetSite(nullptr);
  }
  if (site_) static_cast<Site*>(site_.get())->detach();
  endWindow();
}

HRESULT OleControl::advise(const IID& events, EventSink::Handler handler) {
  if (!dispatch_) return E_FAIL;
  DWORD cookie = 0;
  HRESULT hr = EventSink::advise(dispatch_.get(), events, std::move(handler), &cookie);
  if (SUCCEEDED(hr)) cookies_.emplace_back(events, cookie);
  return hr;
}

HRESULT OleControl::get(DISPID id, VARIANT* value) const {
  if (!dispatch_) return E_FAIL;
  return kv::com::invoke(dispatch_.get(), id, DISPATCH_PROPERTYGET, {}, value);
}

HRESULT OleControl::put(DISPID id, const VARIANT& value) {
  if (!dispatch_) return E_FAIL;
  return kv::com::invoke(dispatch_.get(), id, DISPATCH_PROPERTYPUT, {value});
}

HWND OleControl::makeWindow(HWND parent, const QRect& pixels) {
  if (!control_) return nullptr;
  // QRect gives width and height where RECT needs right and bottom: 10,20 at 100x30 becomes
  // 10,20,110,50.
  const RECT rc{pixels.left(), pixels.top(), pixels.left() + pixels.width(), pixels.top() + pixels.height()};
  HWND window = nullptr;
  if (FAILED(control_->CreateControlWindow(parent, &rc, &window))) return nullptr;
  return window;
}

LRESULT OleControl::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  return Control::message(msg, wParam, lParam, handled);
}

void OleControl::windowEnded() {
  if (control_) control_->DestroyControlWindow();
}

}  // namespace kvctrl
