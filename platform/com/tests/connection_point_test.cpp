/*
 * Tests the connection point that Source offers for the IEvents dispatch interface. The fixture
 * makes a Source, finds its point through IConnectionPointContainer, and fires events directly
 * through Source::events with the arguments in declaration order. Sink objects record every Invoke
 * they receive and may unadvise themselves in the middle of an event. The checks cover delivery
 * and argument order, bad advises and cookies, a sink leaving during an event, the references held
 * among source, point and sinks, and the snapshot enumeration.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"

namespace {

using kv::com::ComPtr;
using kv::com::Variant;

constexpr IID DIID_Events = kv::com::guid("{2F7B9C31-6A4E-4D2B-8E1F-0C9D8B7A6E51}");
constexpr IID DIID_OtherEvents = kv::com::guid("{2F7B9C31-6A4E-4D2B-8E1F-0C9D8B7A6E52}");

class IEvents : public IDispatch {
 public:
  static constexpr IID iid = DIID_Events;

 protected:
  ~IEvents() = default;
};

// An object with one event interface.
class Source final : public kv::com::ComObject<Source, kv::com::ConnectionPointContainerImpl> {
 public:
  // Registers the member point with the container so that FindConnectionPoint can return it; as a
  // member, events already exists when this body runs.
  Source() { addConnectionPoint(events); }
  kv::com::ConnectionPoint events{identity(), DIID_Events};
};

struct Call {
  DISPID id;
  std::vector<LONG> rgvarg;  // as they arrived: last argument first
};

// A sink that records its events; it may unadvise itself on the first one.
class Sink final : public kv::com::ComObject<Sink, IEvents> {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT*,
                                   EXCEPINFO*, UINT*) override {
    // The point is expected to pass IID_NULL, the user default locale and DISPATCH_METHOD on every
    // event; a mismatch fails the test from inside the call.
    EXPECT_EQ(riid, IID_NULL);
    EXPECT_EQ(lcid, LOCALE_USER_DEFAULT);
    EXPECT_EQ(flags, DISPATCH_METHOD);
    Call call{id, {}};
    // Records each argument's LONG in rgvarg order, so a fire with 10 then 20 records 20, 10.
    for (UINT i = 0; i < params->cArgs; ++i) call.rgvarg.push_back(params->rgvarg[i].lVal);
    calls.push_back(call);
    if (unadviseFrom) {
      // Removing this sink while the event is being delivered must not disturb delivery to the
      // others; clearing unadviseFrom limits this to one attempt.
      unadviseFrom->Unadvise(cookie);
      unadviseFrom = nullptr;
    }
    return E_FAIL;  // a failing sink must not stop the others
  }

  std::vector<Call> calls;
  IConnectionPoint* unadviseFrom = nullptr;
  DWORD cookie = 0;
};

// A sink that does not offer the event interface.
class Stranger final : public kv::com::ComObject<Stranger, IUnknown> {};

class ConnectionPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    Source* made = nullptr;
    ASSERT_EQ(Source::createObject(&made), S_OK);
    source = ComPtr<Source>::attach(made);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(source->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(DIID_Events, point.put()), S_OK);
  }
  ComPtr<Sink> newSink() {
    Sink* made = nullptr;
    EXPECT_EQ(Sink::createObject(&made), S_OK);
    return ComPtr<Sink>::attach(made);
  }
  void fire(DISPID id, std::vector<Variant> args) {
    // The VARIANT copies borrow the values that args still owns while fire runs.
    std::vector<VARIANT> plain(args.begin(), args.end());
    source->events.fire(id, plain.data(), static_cast<UINT>(plain.size()));
  }

  ComPtr<Source> source;
  ComPtr<IConnectionPoint> point;
};

TEST_F(ConnectionPoints, FiresToEverySinkInAdviseOrderWithArgumentsLastFirst) {
  auto first = newSink(), second = newSink();
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(point->Advise(first->identity(), &c1), S_OK);
  ASSERT_EQ(point->Advise(second->identity(), &c2), S_OK);
  EXPECT_NE(c1, 0u);
  EXPECT_NE(c2, 0u);
  EXPECT_NE(c1, c2);

  // 10 then 20 in declaration order; both sinks, taken in advise order, see 20, 10.
  fire(4, {Variant(LONG{10}), Variant(LONG{20})});
  for (Sink* s : {first.get(), second.get()}) {
    ASSERT_EQ(s->calls.size(), 1u);
    EXPECT_EQ(s->calls[0].id, 4);
    EXPECT_EQ(s->calls[0].rgvarg, (std::vector<LONG>{20, 10}));
  }

  ASSERT_EQ(point->Unadvise(c1), S_OK);
  fire(5, {});
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_EQ(second->calls.size(), 2u);
}

TEST_F(ConnectionPoints, RefusesBadAdvisesAndUnknownCookies) {
  auto sink = newSink();
  DWORD cookie = 7;
  EXPECT_EQ(point->Advise(nullptr, &cookie), E_POINTER);
  // A refused advise still clears the cookie from 7 to 0.
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(point->Advise(sink->identity(), nullptr), E_POINTER);

  Stranger* stranger = nullptr;
  ASSERT_EQ(Stranger::createObject(&stranger), S_OK);
  auto strangerHeld = ComPtr<Stranger>::attach(stranger);
  // Stranger offers only IUnknown, so it lacks the event interface and the advise is refused.
  EXPECT_EQ(point->Advise(stranger->identity(), &cookie), CONNECT_E_CANNOTCONNECT);

  EXPECT_EQ(point->Unadvise(12345), CONNECT_E_NOCONNECTION);
  ASSERT_EQ(point->Advise(sink->identity(), &cookie), S_OK);
  EXPECT_EQ(point->Unadvise(cookie), S_OK);
  EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
}

TEST_F(ConnectionPoints, ASinkMayUnadviseItselfWhileAnEventRuns) {
  auto quitter = newSink(), stayer = newSink();
  ASSERT_EQ(point->Advise(quitter->identity(), &quitter->cookie), S_OK);
  ASSERT_EQ(point->Advise(stayer->identity(), &stayer->cookie), S_OK);
  quitter->unadviseFrom = point.get();
  // The first fire reaches both sinks and removes quitter during its own call; the second reaches
  // only stayer.
  fire(1, {});
  fire(2, {});
  EXPECT_EQ(quitter->calls.size(), 1u);
  EXPECT_EQ(stayer->calls.size(), 2u);
}

TEST_F(ConnectionPoints, HoldsSinksUntilUnadvisedOrEnded) {
  auto sink = newSink();
  IUnknown* unknown = sink->identity();
  DWORD cookie = 0;
  ASSERT_EQ(point->Advise(unknown, &cookie), S_OK);
  EXPECT_EQ(unknown->AddRef(), 3u);  // ours, the test's ComPtr, the point's
  unknown->Release();
  point.reset();
  source.reset();  // the source ends and lets its sinks go
  // The count falls to 2 (the ComPtr and this AddRef), which shows the ended source released its
  // sink.
  EXPECT_EQ(unknown->AddRef(), 2u);
  unknown->Release();
}

TEST_F(ConnectionPoints, PointKeepsItsContainerAlive) {
  ComPtr<IConnectionPointContainer> container;
  ASSERT_EQ(point->GetConnectionPointContainer(container.put()), S_OK);
  ComPtr<IUnknown> a, b;
  ASSERT_EQ(container->QueryInterface(IID_IUnknown, a.putVoid()), S_OK);
  EXPECT_EQ(a.get(), source->identity());
  IID iid{};
  EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
  EXPECT_EQ(iid, DIID_Events);

  ComPtr<IConnectionPoint> other;
  // For an interface the source has no point for, the call gives CONNECT_E_NOCONNECTION and a null
  // out pointer.
  EXPECT_EQ(container->FindConnectionPoint(DIID_OtherEvents, other.put()), CONNECT_E_NOCONNECTION);
  EXPECT_EQ(other.get(), nullptr);

  long before = kv::com::thisModule.objectCount();
  container.reset();
  a.reset();
  source.reset();
  EXPECT_EQ(kv::com::thisModule.objectCount(), before) << "the point still holds the source";
  point.reset();
  // Dropping the last point reference lets the source end, lowering the count by one.
  EXPECT_EQ(kv::com::thisModule.objectCount(), before - 1);
}

TEST_F(ConnectionPoints, EnumeratesTheCurrentConnections) {
  auto first = newSink(), second = newSink();
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(point->Advise(first->identity(), &c1), S_OK);
  ASSERT_EQ(point->Advise(second->identity(), &c2), S_OK);

  ComPtr<IEnumConnections> connections;
  ASSERT_EQ(point->EnumConnections(connections.put()), S_OK);
  ASSERT_EQ(point->Unadvise(c1), S_OK);  // the enumeration is a snapshot

  CONNECTDATA data[3] = {};
  ULONG fetched = 0;
  // Asking for 3 of 2 gives S_FALSE with fetched 2; the first sink is still listed because the
  // enumeration was taken before the Unadvise.
  EXPECT_EQ(connections->Next(3, data, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 2u);
  EXPECT_EQ(data[0].dwCookie, c1);
  EXPECT_EQ(data[1].dwCookie, c2);
  // Each CONNECTDATA that is fetched carries a sink reference that the caller must release.
  for (ULONG i = 0; i < fetched; ++i) data[i].pUnk->Release();

  ComPtr<IEnumConnections> copy;
  ASSERT_EQ(connections->Reset(), S_OK);
  ASSERT_EQ(connections->Skip(1), S_OK);
  // Reset and Skip(1) leave the position at the second connection, and the clone starts from
  // there.
  ASSERT_EQ(connections->Clone(copy.put()), S_OK);
  EXPECT_EQ(copy->Next(1, data, nullptr), S_OK);
  EXPECT_EQ(data[0].dwCookie, c2);
  data[0].pUnk->Release();
  // After one Next the copy is at its end, so skipping one more returns S_FALSE.
  EXPECT_EQ(copy->Skip(1), S_FALSE);
}

}  // namespace
