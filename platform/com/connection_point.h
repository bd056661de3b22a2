// Connection points: how an object offers events. The object (container)
// holds one ConnectionPoint per event interface; clients find it with
// FindConnectionPoint and Advise their sink; the object fires an event by
// DISPID, which calls IDispatch::Invoke on every advised sink. Event
// interfaces here are dispinterfaces, as all of the suite's are.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/dispatch.h"

struct CONNECTDATA {
  IUnknown* pUnk;
  DWORD dwCookie;
};

class IEnumConnections : public IUnknown {
 public:
  static constexpr IID iid = IID_IEnumConnections;
  virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, CONNECTDATA* items, ULONG* fetched) = 0;
  virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  virtual HRESULT STDMETHODCALLTYPE Clone(IEnumConnections** copy) = 0;

 protected:
  ~IEnumConnections() = default;
};

class IConnectionPointContainer;

class IConnectionPoint : public IUnknown {
 public:
  static constexpr IID iid = IID_IConnectionPoint;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IEnumConnectionPoints;  // not offered: EnumConnectionPoints answers E_NOTIMPL

class IConnectionPointContainer : public IUnknown {
 public:
  static constexpr IID iid = IID_IConnectionPointContainer;
  virtual HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

namespace kv::com {

// One event interface of an object: a member of the object, sharing its
// reference count (holding the point keeps the object alive).
class ConnectionPoint final : public IConnectionPoint {
 public:
  // `owner` is the object's IUnknown; `events` the dispinterface's IID.
  ConnectionPoint(IUnknown* owner, const IID& events);
  ~ConnectionPoint();
  ConnectionPoint(const ConnectionPoint&) = delete;
  ConnectionPoint& operator=(const ConnectionPoint&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // E_POINTER without sink or cookie; CONNECT_E_CANNOTCONNECT when the sink
  // lacks the event interface. Cookies are never 0.
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  // CONNECT_E_NOCONNECTION for a cookie that is not advised.
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** connections) override;

  const IID& eventInterface() const { return events_; }

  // Calls Invoke(id, DISPATCH_METHOD, LOCALE_USER_DEFAULT) on every sink, in
  // the order they were advised, with `args` given in declaration order.
  // Sinks may unadvise (or advise) while the event runs; their results and
  // failures are ignored. The arguments stay the caller's.
  void fire(DISPID id, const VARIANT* args = nullptr, UINT count = 0);
  // The sinks advised now, each with a reference.
  std::vector<ComPtr<IDispatch>> sinks() const;

 private:
  IUnknown* owner_;
  IID events_;
  mutable std::mutex lock_;
  std::vector<std::pair<DWORD, IUnknown*>> connections_;  // each holds a reference
  DWORD nextCookie_ = 0;
};

// IConnectionPointContainer over the points an object registers in its
// constructor. Use as a base of ComObject.
class ConnectionPointContainerImpl : public IConnectionPointContainer {
 public:
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** points) override;
  // CONNECT_E_NOCONNECTION for an event interface the object does not offer.
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;

 protected:
  ConnectionPointContainerImpl() = default;
  ~ConnectionPointContainerImpl() = default;
  void addConnectionPoint(ConnectionPoint& point) { points_.push_back(&point); }

 private:
  std::vector<ConnectionPoint*> points_;
};

}  // namespace kv::com
