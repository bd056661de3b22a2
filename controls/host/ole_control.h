// The host's side of KVCtrl_Lite's controls on a form: OleControl creates a
// control by its ProgID, gives it a site (the form redraws it, permits every
// change and hands it the container's colour as the ambient background),
// makes its window as a child of the container when the form loads, keeps
// it sized to the extender's rectangle, and saves and loads its properties.
// EventSink receives the events of one dispinterface and hands each, by
// DISPID with its arguments in declaration order, to a function.
#pragma once

#include <functional>
#include <vector>

#include "controls/kv_control.h"
#include "platform/com/com_object.h"
#include "platform/ui/forms/control.h"

namespace kvctrl {

class KV_COM_HIDDEN EventSink final : public kv::com::ComObject<EventSink, IDispatch> {
 public:
  // Arguments in declaration order; by-reference arguments stay references.
  using Handler = std::function<void(DISPID id, std::vector<VARIANT*>& args)>;
  EventSink(const IID& events, Handler handler) : events_(events), handler_(std::move(handler)) {}

  HRESULT queryOtherInterface(REFIID iid, void** object);
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override;

  // Advises a new sink on `object`'s connection point for `events`; the
  // cookie is kept for unadvise.
  static HRESULT advise(IUnknown* object, const IID& events, Handler handler, DWORD* cookie);
  static HRESULT unadvise(IUnknown* object, const IID& events, DWORD cookie);

 private:
  IID events_;
  Handler handler_;
};

class OleControl : public kv::ui::forms::Control {
 public:
  // Creates the control object at once; object() is null when the class is
  // not registered.
  OleControl(kv::ui::forms::Container& container, std::u16string name, std::u16string_view progId);
  ~OleControl() override;

  IDispatch* object() const { return dispatch_.get(); }
  IKVWindowedControl* control() const { return control_.get(); }
  HRESULT advise(const IID& events, EventSink::Handler handler);
  HRESULT get(DISPID id, VARIANT* value) const;
  HRESULT put(DISPID id, const VARIANT& value);

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void windowEnded() override;

 private:
  class Site;
  kv::com::ComPtr<IDispatch> dispatch_;
  kv::com::ComPtr<IKVWindowedControl> control_;
  kv::com::ComPtr<IKVControlSite> site_;
  std::vector<std::pair<IID, DWORD>> cookies_;
};

}  // namespace kvctrl
