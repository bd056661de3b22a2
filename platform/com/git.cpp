/*
 * Keeps interface pointers in one process-wide map keyed by DWORD cookies, guarded by one mutex,
 * so a pointer registered on one thread can be fetched on another. Registering asks the object for
 * the requested interface and stores that reference. Revoking erases the entry under the lock and
 * releases it afterwards. Fetching copies the entry under the lock, then hands out the stored
 * pointer or queries another interface from it. The table is allocated once and never freed, and
 * the class factory's creation function returns that same table every time.
 */
#include "platform/com/git.h"

#include <mutex>
#include <unordered_map>

#include "platform/com/class_factory.h"

namespace kv::com {
namespace {

struct Entry {
  IUnknown* pointer;  // the registered interface, holding a reference
  IID iid;
};

// One table per process, never destroyed (its entries may point into
// libraries that are gone by the time static destructors run).
class GlobalInterfaceTable final : public IGlobalInterfaceTable {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid != IID_IUnknown && riid != IID_IGlobalInterfaceTable) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IGlobalInterfaceTable*>(this);
    return S_OK;
  }
  // The table is never freed, so references are not counted and these fixed numbers mean nothing
  // to callers.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* unknown, REFIID riid, DWORD* cookie) override {
    // *cookie is zeroed before any other failure, and 0 is never issued as a real cookie, so a
    // failed call leaves a value that matches no entry.
    if (!cookie) return E_INVALIDARG;
    *cookie = 0;
    if (!unknown) return E_INVALIDARG;
    void* p = nullptr;
    // The query runs before the lock is taken; the pointer it returns carries the reference the
    // entry owns.
    HRESULT hr = unknown->QueryInterface(riid, &p);
    if (FAILED(hr)) return hr;
    std::lock_guard guard(lock_);
    // Skips 0 and any cookie still registered, so wrapping never overwrites a live entry: with
    // next_ at 0xFFFFFFFF the increment gives 0, which is skipped, and the cookie is 1 unless 1 is
    // still in use.
    do {
      ++next_;
    } while (next_ == 0 || entries_.count(next_));
    // The riid interface is stored as IUnknown*; every COM interface begins with IUnknown's
    // methods, so Release works through it.
    entries_[next_] = {static_cast<IUnknown*>(p), riid};
    *cookie = next_;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD cookie) override {
    IUnknown* pointer = nullptr;
    {
      std::lock_guard guard(lock_);
      auto it = entries_.find(cookie);
      if (it == entries_.end()) return E_INVALIDARG;
      // The pointer is copied before the erase because the entry holding it is destroyed by the
      // erase.
      pointer = it->second.pointer;
      entries_.erase(it);
    }
    // Outside the lock: the last release may revoke other cookies.
    pointer->Release();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) override {
    if (!object) return E_INVALIDARG;
    *object = nullptr;
    ComPtr<IUnknown> held;
    IID heldIid;
    {
      std::lock_guard guard(lock_);
      auto it = entries_.find(cookie);
      if (it == entries_.end()) return E_INVALIDARG;
      // Copied while the lock is held; the work on it below runs unlocked.
      held = ComPtr<IUnknown>(it->second.pointer);
      heldIid = it->second.iid;
    }
    // The registered IID returns the stored pointer without a query; any other IID is asked of the
    // stored interface.
    if (riid == heldIid) {
      *object = held.detach();
      return S_OK;
    }
    return held->QueryInterface(riid, object);
  }

 private:
  std::mutex lock_;
  std::unordered_map<DWORD, Entry> entries_;
  DWORD next_ = 0;
};

GlobalInterfaceTable& table() {
  // A function-local static is initialized once even if several threads call this first.
  static GlobalInterfaceTable* t = new GlobalInterfaceTable;
  return *t;
}

HRESULT createTable(IUnknown* outer, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Aggregation is refused because the single shared table cannot take an outer unknown.
  if (outer) return CLASS_E_NOAGGREGATION;
  return table().QueryInterface(iid, object);
}

}  // namespace

HRESULT globalInterfaceTableFactory(REFIID iid, void** object) {
  ClassFactory* factory = nullptr;
  HRESULT hr = ClassFactory::createObject(&factory, &createTable);
  if (FAILED(hr)) return hr;
  // The factory's creation reference is dropped after the query, so only the reference handed to
  // the caller, if any, remains.
  hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

}  // namespace kv::com
