// The base of every COM object of the suite: reference counting, interface
// lookup, creation with FinalConstruct/FinalRelease hooks, and the count of
// live objects that decides whether a server library may be unloaded.
//
// Each shared library (every server and every program) has a Module of its
// own. It is a hidden inline variable, and ComObject is a hidden template, so
// that a library never binds to another library's copy: the counts of one
// server stay its own even when several servers use the same classes of this
// header.
#pragma once

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"

#define KV_COM_HIDDEN __attribute__((visibility("hidden")))

namespace kv::com {

// Live objects and LockServer locks of one library.
class Module {
 public:
  constexpr Module() = default;
  void objectCreated() { objects_.fetch_add(1, std::memory_order_relaxed); }
  void objectDestroyed() { objects_.fetch_sub(1, std::memory_order_acq_rel); }
  void lock() { locks_.fetch_add(1, std::memory_order_relaxed); }
  // An unlock without a lock is ignored rather than counted below zero.
  void unlock() {
    long n = locks_.load(std::memory_order_relaxed);
    while (n > 0 && !locks_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) {
    }
  }
  long objectCount() const { return objects_.load(std::memory_order_acquire); }
  long lockCount() const { return locks_.load(std::memory_order_acquire); }
  // DllCanUnloadNow: no object lives and no client holds a lock.
  bool canUnload() const { return objectCount() == 0 && lockCount() == 0; }

 private:
  std::atomic<long> objects_{0};
  std::atomic<long> locks_{0};
};

// The module of the library that includes this header.
KV_COM_HIDDEN inline Module thisModule;

// ComObject<Derived, Bases...>: Bases are interfaces, or helpers that
// implement one interface (DispatchImpl, ConnectionPointContainerImpl).
// QueryInterface answers IUnknown, each base's `iid`, and IDispatch through
// the first base derived from it. Derived may define:
//   HRESULT FinalConstruct();  // after construction; a failure ends creation
//   void FinalRelease();       // before destruction, after a good FinalConstruct
//   HRESULT queryOtherInterface(REFIID, void**);  // interfaces beyond Bases
template <class Derived, class... Bases>
class KV_COM_HIDDEN ComObject : public Bases... {
  static_assert(sizeof...(Bases) > 0, "a COM object implements at least one interface");

 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    void* found = nullptr;
    if (iid == IID_IUnknown) {
      found = identity();
    } else {
      (void)(tryBase<Bases>(iid, found) || ...);
      if (!found) {
        if constexpr (requires(Derived & d, REFIID i, void** o) { d.queryOtherInterface(i, o); })
          return derived().queryOtherInterface(iid, object);
        return E_NOINTERFACE;
      }
    }
    *object = found;
    AddRef();
    return S_OK;
  }

  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) {
      // A reference taken and dropped inside FinalRelease must not end the
      // object a second time.
      refs_.store(1, std::memory_order_relaxed);
      if (constructed_) derived().FinalRelease();
      delete &derived();
    }
    return left;
  }

  // The factory function of a class table: makes an object and answers `iid`.
  static HRESULT create(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Derived* made = nullptr;
    HRESULT hr = createObject(&made);
    if (FAILED(hr)) return hr;
    hr = made->QueryInterface(iid, object);
    made->Release();
    return hr;
  }

  // Makes an object for our own use, holding one reference.
  template <class... Args>
  static HRESULT createObject(Derived** object, Args&&... args) {
    if (!object) return E_POINTER;
    *object = nullptr;
    Derived* made = new (std::nothrow) Derived(std::forward<Args>(args)...);
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    HRESULT hr = made->FinalConstruct();
    if (FAILED(hr)) {
      made->Release();
      return hr;
    }
    made->constructed_ = true;
    *object = made;
    return S_OK;
  }

  HRESULT FinalConstruct() { return S_OK; }
  void FinalRelease() {}

  // The object's IUnknown: the same pointer whichever interface asks.
  IUnknown* identity() { return static_cast<IUnknown*>(static_cast<FirstBase*>(this)); }

 protected:
  ComObject() { thisModule.objectCreated(); }
  virtual ~ComObject() { thisModule.objectDestroyed(); }
  ComObject(const ComObject&) = delete;
  ComObject& operator=(const ComObject&) = delete;

 private:
  using FirstBase = std::tuple_element_t<0, std::tuple<Bases...>>;

  Derived& derived() { return static_cast<Derived&>(*this); }

  template <class B>
  bool tryBase(REFIID iid, void*& found) {
    if (iid == B::iid || (std::is_base_of_v<IDispatch, B> && iid == IID_IDispatch)) {
      found = static_cast<B*>(this);
      return true;
    }
    return false;
  }

  std::atomic<ULONG> refs_{0};
  bool constructed_ = false;
};

}  // namespace kv::com
