/*
 * Tests the global interface table. Each test starts an apartment, creates the standard table and
 * one Thing object, and teardown drops both before leaving the apartment. The tests register
 * Thing's identity under IThing, fetch it from another thread, ask for other interfaces and revoke
 * cookies. They check each HRESULT and use refs() to confirm that reference counts return to one.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/git.h"

namespace {

using kv::com::ComPtr;

// Gives Thing one interface besides IUnknown, so registration and lookup can be checked against a
// specific IID.
constexpr IID IID_IThing = kv::com::guid("{7C3E5A19-2B4D-4F6A-9E8C-1D2B3C4D5E61}");

class IThing : public IUnknown {
 public:
  static constexpr IID iid = IID_IThing;

 protected:
  // A protected destructor means the interface can't be deleted through a pointer, so lifetime
  // goes only through Release.
  ~IThing() = default;
};

class Thing final : public kv::com::ComObject<Thing, IThing> {};

class GlobalInterfaceTable : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                               table.putVoid()),
              S_OK);
    Thing* made = nullptr;
    ASSERT_EQ(Thing::createObject(&made), S_OK);
    // attach adopts the reference that createObject returned without adding another, so thing
    // holds the only one and refs() starts at 1.
    thing = ComPtr<Thing>::attach(made);
  }
  void TearDown() override {
    // thing and table are released before CoUninitialize, so every Release happens while the
    // apartment is still open.
    thing.reset();
    table.reset();
    CoUninitialize();
  }
  // Reads the count by bumping it and returning what Release reports. With only thing holding it,
  // AddRef gives 2 and Release returns 1.
  ULONG refs() {
    thing->AddRef();
    return thing->Release();
  }

  ComPtr<IGlobalInterfaceTable> table;
  ComPtr<Thing> thing;
};

TEST_F(GlobalInterfaceTable, GivesTheSamePointerToAnotherThread) {
  DWORD cookie = 0;
  ASSERT_EQ(table->RegisterInterfaceInGlobal(thing->identity(), IID_IThing, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(refs(), 2u) << "the table holds a reference";

  void* fetched = nullptr;
  // The fetch runs on another thread that is joined before the check. The test expects the very
  // same pointer, not a proxy, plus one more reference owned by fetched, which is released below.
  std::thread([&] { EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IThing, &fetched), S_OK); }).join();
  EXPECT_EQ(fetched, static_cast<IThing*>(thing.get()));
  EXPECT_EQ(refs(), 3u);
  static_cast<IThing*>(fetched)->Release();

  ASSERT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
  // After revoking, the count is back to 1 and the cookie is dead: fetching and revoking again
  // both give E_INVALIDARG, and the fetch clears the out pointer.
  EXPECT_EQ(refs(), 1u);
  EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IThing, &fetched), E_INVALIDARG);
  EXPECT_EQ(fetched, nullptr);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), E_INVALIDARG);
}

TEST_F(GlobalInterfaceTable, AnswersOtherInterfacesOfTheObject) {
  DWORD cookie = 0;
  ASSERT_EQ(table->RegisterInterfaceInGlobal(thing->identity(), IID_IThing, &cookie), S_OK);
  ComPtr<IUnknown> unknown;
  // A registration under IThing still answers IUnknown with the object's identity, while an
  // interface Thing lacks gives E_NOINTERFACE.
  EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IUnknown, unknown.putVoid()), S_OK);
  EXPECT_EQ(unknown.get(), thing->identity());
  ComPtr<IConnectionPoint> none;
  EXPECT_EQ(table->GetInterfaceFromGlobal(cookie, IID_IConnectionPoint, none.putVoid()), E_NOINTERFACE);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST_F(GlobalInterfaceTable, RefusesInterfacesTheObjectLacks) {
  // cookie starts nonzero so the test can see a failed registration write 0. A null object gives
  // E_INVALIDARG, and neither failure leaves a reference behind.
  DWORD cookie = 5;
  EXPECT_EQ(table->RegisterInterfaceInGlobal(thing->identity(), IID_IConnectionPoint, &cookie), E_NOINTERFACE);
  EXPECT_EQ(cookie, 0u);
  EXPECT_EQ(table->RegisterInterfaceInGlobal(nullptr, IID_IThing, &cookie), E_INVALIDARG);
  EXPECT_EQ(refs(), 1u);
}

TEST_F(GlobalInterfaceTable, CookiesStayDistinct) {
  DWORD a = 0, b = 0;
  ASSERT_EQ(table->RegisterInterfaceInGlobal(thing->identity(), IID_IThing, &a), S_OK);
  // Registering the same object twice yields two different cookies, and each must be revoked on
  // its own before the count returns to 1.
  ASSERT_EQ(table->RegisterInterfaceInGlobal(thing->identity(), IID_IThing, &b), S_OK);
  EXPECT_NE(a, b);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(a), S_OK);
  EXPECT_EQ(table->RevokeInterfaceFromGlobal(b), S_OK);
  EXPECT_EQ(refs(), 1u);
}

}  // namespace
