// IClassFactory and the factory that a server hands out for each class of
// its table. A factory counts as a live object of its server, so a library
// is not unloaded while a client holds one.
#pragma once

#include "platform/com/com_object.h"

class IClassFactory : public IUnknown {
 public:
  static constexpr IID iid = IID_IClassFactory;

  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

namespace kv::com {

// Makes one object of a class: ComObject<...>::create.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** object);

class KV_COM_HIDDEN ClassFactory final : public ComObject<ClassFactory, IClassFactory> {
 public:
  explicit ClassFactory(CreateFunction create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!create_) return E_UNEXPECTED;
    return create_(outer, iid, object);
  }

  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    if (lock)
      thisModule.lock();
    else
      thisModule.unlock();
    return S_OK;
  }

 private:
  CreateFunction create_;
};

}  // namespace kv::com
