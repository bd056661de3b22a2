/*
 * Implements the connection point of one event interface and a read-only enumerator over its
 * connections. Advise stores the sink's event-interface pointer under a fresh cookie in
 * connections_, and Unadvise removes and releases it. The mutex lock_ guards that list and
 * nextCookie_. fire and EnumConnections both work from a copy taken under the lock, so sinks run
 * and enumeration goes on with the lock released. ConnectionPoint keeps no count of its own: its
 * AddRef and Release are the owner's. ConnectionPointContainerImpl finds a point by searching the
 * points its object registered.
 */
#include "platform/com/connection_point.h"

#include <algorithm>
#include <memory>

#include "platform/com/com_object.h"
#include "platform/com/dispatch_client.h"

namespace kv::com {
namespace {

using Snapshot = std::vector<std::pair<DWORD, ComPtr<IUnknown>>>;

// The connections of a point as they were when EnumConnections was called.
class ConnectionEnumerator final : public ComObject<ConnectionEnumerator, IEnumConnections> {
 public:
  // Clones share the same immutable snapshot through the shared_ptr; only the position belongs to
  // each enumerator.
  ConnectionEnumerator(std::shared_ptr<const Snapshot> items, std::size_t position)
      : items_(std::move(items)), position_(position) {}

  HRESULT STDMETHODCALLTYPE Next(ULONG count, CONNECTDATA* out, ULONG* fetched) override {
    // A single item may be asked for without a fetched count; more than one needs it, to report a
    // short read.
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    for (; n < count && position_ < items_->size(); ++n, ++position_) {
      const auto& [cookie, sink] = (*items_)[position_];
      out[n].pUnk = sink.get();
      // Each returned pUnk carries its own reference, which the caller must release; the snapshot
      // keeps its own.
      sink->AddRef();
      out[n].dwCookie = cookie;
    }
    if (fetched) *fetched = n;
    // Example: with 3 connections, position 2 and count 2, one item is written, fetched is 1 and
    // the answer is S_FALSE.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    std::size_t left = items_->size() - position_;
    // Clamped so position_ never passes the end; skipping beyond it still moves to the end but
    // answers S_FALSE.
    position_ += std::min<std::size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** copy) override {
    if (!copy) return E_POINTER;
    ConnectionEnumerator* made = nullptr;
    // The copy starts where this enumerator stands now and then moves on independently of it.
    HRESULT hr = createObject(&made, items_, position_);
    *copy = made;
    return hr;
  }

 private:
  std::shared_ptr<const Snapshot> items_;
  std::size_t position_;
};

}  // namespace

ConnectionPoint::ConnectionPoint(IUnknown* owner, const IID& events) : owner_(owner), events_(events) {}

ConnectionPoint::~ConnectionPoint() {
  // Drops the reference each connection took in Advise, for every sink still advised when the
  // point is destroyed.
  for (auto& [cookie, sink] : connections_) sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  *object = static_cast<IConnectionPoint*>(this);
  AddRef();
  return S_OK;
}

// The point lives inside its object and shares its count, so holding any interface of the point
// keeps the owner alive.
ULONG ConnectionPoint::AddRef() { return owner_->AddRef(); }
ULONG ConnectionPoint::Release() { return owner_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = events_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  return owner_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(container));
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (cookie) *cookie = 0;
  if (!sink || !cookie) return E_POINTER;
  void* events = nullptr;
  // The reference this QueryInterface takes is the one the connection keeps until Unadvise or
  // destruction.
  HRESULT hr = sink->QueryInterface(events_, &events);
  if (hr == E_NOINTERFACE) return CONNECT_E_CANNOTCONNECT;
  if (FAILED(hr)) return hr;
  std::lock_guard guard(lock_);
  // Cookies count up from 1 and skip 0 and any cookie still in use, so after the counter wraps
  // around a long-lived connection keeps a unique cookie.
  do {
    ++nextCookie_;
  } while (nextCookie_ == 0 ||
           std::any_of(connections_.begin(), connections_.end(), [&](auto& c) { return c.first == nextCookie_; }));
  connections_.emplace_back(nextCookie_, static_cast<IUnknown*>(events));
  *cookie = nextCookie_;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard guard(lock_);
    auto it = std::find_if(connections_.begin(), connections_.end(), [&](auto& c) { return c.first == cookie; });
    if (it == connections_.end()) return CONNECT_E_NOCONNECTION;
    sink = it->second;
    connections_.erase(it);
  }
  // Released outside the lock: the sink's end may call back into this point.
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** connections) {
  if (!connections) return E_POINTER;
  *connections = nullptr;
  auto items = std::make_shared<Snapshot>();
  {
    std::lock_guard guard(lock_);
    // Each ComPtr takes a reference, so an enumerated sink stays alive even if it is unadvised
    // meanwhile.
    for (auto& [cookie, sink] : connections_) items->emplace_back(cookie, ComPtr<IUnknown>(sink));
  }
  ConnectionEnumerator* made = nullptr;
  HRESULT hr = ConnectionEnumerator::createObject(&made, std::move(items), 0);
  *connections = made;
  return hr;
}

std::vector<ComPtr<IDispatch>> ConnectionPoint::sinks() const {
  std::vector<ComPtr<IDispatch>> result;
  std::lock_guard guard(lock_);
  result.reserve(connections_.size());
  // The pointer advised for a dispinterface is that interface's IDispatch.
  for (auto& [cookie, sink] : connections_) result.emplace_back(static_cast<IDispatch*>(static_cast<void*>(sink)));
  return result;
}

void ConnectionPoint::fire(DISPID id, const VARIANT* args, UINT count) {
  // sinks() copies the list under the lock, with a reference per sink, and Invoke runs after the
  // lock is dropped. A sink that advises or unadvises during the event therefore neither deadlocks
  // nor disturbs the loop, and a sink that unadvises mid-event still receives the event if it was
  // in the copy.
  for (const ComPtr<IDispatch>& sink : sinks()) invoke(sink.get(), id, DISPATCH_METHOD, args, count, nullptr);
}

HRESULT ConnectionPointContainerImpl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  if (!points) return E_POINTER;
  *points = nullptr;
  return E_NOTIMPL;
}

HRESULT ConnectionPointContainerImpl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (!point) return E_POINTER;
  *point = nullptr;
  // Linear search in registration order; the first point whose event interface matches is
  // returned.
  for (ConnectionPoint* p : points_) {
    if (p->eventInterface() == iid) {
      p->AddRef();
      *point = p;
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace kv::com
