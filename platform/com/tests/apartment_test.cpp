/*
 * Checks per-thread COM initialisation through tryCreate, which asks for the standard global
 * interface table and so needs no registered server. Creation succeeds only while the calling
 * thread is initialised or a multithreaded apartment is open. Each CoInitialize or CoInitializeEx
 * is paired with a CoUninitialize, and the tests expect three things: counts that nest per thread,
 * a refused change of apartment kind, and uninitialised threads served by an open multithreaded
 * apartment.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/git.h"

namespace {

// Whether this thread may create an object now (through a class that needs
// no server library).
HRESULT tryCreate() {
  kv::com::ComPtr<IGlobalInterfaceTable> table;
  return CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER, IID_IGlobalInterfaceTable,
                          table.putVoid());
}

TEST(Apartment, InitialisationNestsPerThread) {
  EXPECT_EQ(tryCreate(), CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  // A repeat call on an initialised thread returns S_FALSE but still counts, so each one needs its
  // own CoUninitialize; three are open after the next line.
  EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
  EXPECT_EQ(tryCreate(), S_OK);

  std::thread other([] {
    EXPECT_EQ(tryCreate(), CO_E_NOTINITIALIZED) << "another thread counts on its own";
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(tryCreate(), S_OK);
    CoUninitialize();
  });
  other.join();

  CoUninitialize();
  CoUninitialize();
  EXPECT_EQ(tryCreate(), S_OK) << "one initialisation is still open";
  CoUninitialize();
  EXPECT_EQ(tryCreate(), CO_E_NOTINITIALIZED);
  CoUninitialize();  // one too many is harmless
  EXPECT_EQ(CoInitialize(nullptr), S_OK);
  CoUninitialize();
}

TEST(Apartment, RefusesASecondKindOfApartment) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
  CoUninitialize();
  EXPECT_EQ(tryCreate(), CO_E_NOTINITIALIZED) << "the refused call did not count";
}

TEST(Apartment, AMultithreadedApartmentServesUninitialisedThreads) {
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  HRESULT fromWorker = E_FAIL;
  // The worker never calls CoInitialize; it can create only because the main thread holds the
  // multithreaded apartment open.
  std::thread([&] { fromWorker = tryCreate(); }).join();
  EXPECT_EQ(fromWorker, S_OK);
  CoUninitialize();
  std::thread([&] { fromWorker = tryCreate(); }).join();
  EXPECT_EQ(fromWorker, CO_E_NOTINITIALIZED);
}

}  // namespace
