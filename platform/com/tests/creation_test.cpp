/*
 * Checks ProgID and CLSID lookup and the errors of object creation against a registry that the
 * fixture imports before each test. The script maps ProgIDs to CLSIDs, some through CurVer links.
 * It gives kFirst a ProgID and a library path that does not exist, and leaves kSecond without
 * InprocServer32. It also points kNotAServer at the platform library itself, which the tests
 * expect not to act as a server.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/task_mem.h"
#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/registry.h"

namespace {

constexpr CLSID kFirst = kv::com::guid("{9A1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A01}");
constexpr CLSID kSecond = kv::com::guid("{9A1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A02}");
constexpr CLSID kNoLibrary = kv::com::guid("{9A1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A03}");
constexpr CLSID kNotAServer = kv::com::guid("{9A1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A04}");
// Never registered; it is also written into the out value before each lookup, to show whether the
// call overwrote it.
constexpr CLSID kNowhere = kv::com::guid("{9A1B2C3D-0000-4E5F-8A9B-0C1D2E3F4A05}");

class Creation : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string first = kv::com::guidToUtf8(kFirst);
    const std::string second = kv::com::guidToUtf8(kSecond);
    const std::string script = R"(Windows Registry Editor Version 5.00

[HKEY_CLASSES_ROOT\Demo.Thing.1\CLSID]
@=")" + first + R"("

[HKEY_CLASSES_ROOT\Demo.Thing.2\CLSID]
@=")" + second + R"("

[HKEY_CLASSES_ROOT\Demo.Thing\CLSID]
@=")" + first + R"("

[HKEY_CLASSES_ROOT\Demo.Thing\CurVer]
@="Demo.Thing.2"

[HKEY_CLASSES_ROOT\Demo.OnlyCurVer\CurVer]
@="Demo.Thing.1"

[HKEY_CLASSES_ROOT\Demo.Dangling\CLSID]
@=")" + first + R"("

[HKEY_CLASSES_ROOT\Demo.Dangling\CurVer]
@="Demo.Gone"

[HKEY_CLASSES_ROOT\Demo.Broken\CLSID]
@="not a guid"

[HKEY_CLASSES_ROOT\CLSID\)" + first +
                               R"(\ProgID]
@="Demo.Thing.1"

[HKEY_CLASSES_ROOT\CLSID\)" + first +
                               R"(\InprocServer32]
@="/nonexistent/folder/Demo.so"

[HKEY_CLASSES_ROOT\CLSID\)" + second +
                               R"(]
@="Registered without a server"

[HKEY_CLASSES_ROOT\CLSID\)" + kv::com::guidToUtf8(kNoLibrary) +
                               R"(\InprocServer32]
@="/nonexistent/folder/Missing.so"

[HKEY_CLASSES_ROOT\CLSID\)" + kv::com::guidToUtf8(kNotAServer) +
                               R"(\InprocServer32]
@=")" + kvtest::binDir() + R"(/libkvplatform.so"
)";
    // The import writes under HKEY_CLASSES_ROOT; if it fails, the test stops with the importer's
    // message.
    std::string error;
    ASSERT_TRUE(kv::win32::importRegistryText(script, &error)) << error;
  }
};

TEST_F(Creation, ProgIDsLeadToTheirClassThroughCurVer) {
  struct Case {
    const char16_t* progId;
    HRESULT result;
    CLSID clsid;
  } cases[] = {
      {u"Demo.Thing.1", S_OK, kFirst},
      {u"DEMO.THING.1", S_OK, kFirst},
      {u"Demo.Thing", S_OK, kSecond},      // the current version wins over its own CLSID
      {u"Demo.OnlyCurVer", S_OK, kFirst},  // only CurVer
      {u"Demo.Dangling", S_OK, kFirst},    // CurVer leads nowhere: its own CLSID
      {u"Demo.Broken", CO_E_CLASSSTRING, CLSID_NULL},
      {u"Demo.Unknown", CO_E_CLASSSTRING, CLSID_NULL},
      {u"", CO_E_CLASSSTRING, CLSID_NULL},
  };
  // Each case starts from kNowhere, so a failing lookup must write CLSID_NULL. Demo.Thing has
  // CLSID kFirst but CurVer Demo.Thing.2, and the case expects kSecond.
  for (const Case& c : cases) {
    CLSID clsid = kNowhere;
    EXPECT_EQ(CLSIDFromProgID(c.progId, &clsid), c.result) << kv::com::guidToUtf8(c.clsid);
    EXPECT_EQ(clsid, c.clsid) << kv::com::guidToUtf8(clsid);
  }
}

TEST_F(Creation, CLSIDFromStringAlsoTakesAProgID) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromString(u"Demo.Thing.1", &clsid), S_OK);
  EXPECT_EQ(clsid, kFirst);
  // A braced GUID string is parsed directly, while text that is not a GUID is resolved as a
  // ProgID.
  EXPECT_EQ(CLSIDFromString(kv::com::guidToString(kSecond).c_str(), &clsid), S_OK);
  EXPECT_EQ(clsid, kSecond);
}

TEST_F(Creation, ProgIDFromCLSIDReadsTheClassKey) {
  LPOLESTR progId = nullptr;
  ASSERT_EQ(ProgIDFromCLSID(kFirst, &progId), S_OK);
  EXPECT_EQ(std::u16string_view(progId), u"Demo.Thing.1");
  CoTaskMemFree(progId);
  // kSecond's class key has no ProgID sub-key; the failure leaves the out pointer null.
  EXPECT_EQ(ProgIDFromCLSID(kSecond, &progId), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(progId, nullptr);
}

TEST_F(Creation, ReportsWhyAClassCannotBeMade) {
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  struct Case {
    const char* what;
    CLSID clsid;
    DWORD context;
    HRESULT result;
  } cases[] = {
      {"not registered", kNowhere, CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
      {"no InprocServer32", kSecond, CLSCTX_ALL, REGDB_E_CLASSNOTREG},
      {"only out of process asked", kNoLibrary, CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {"library missing", kNoLibrary, CLSCTX_INPROC_SERVER, HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)},
      {"library is no server", kNotAServer, CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
  };
  // The cases go further and further along the creation path: no class key, a class key without
  // InprocServer32, only an out-of-process context asked, a library path that cannot be loaded,
  // and a loadable library that is not a server. Each failure must leave the out pointer null.
  for (const Case& c : cases) {
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(c.clsid, nullptr, c.context, IID_IUnknown, &object), c.result) << c.what;
    EXPECT_EQ(object, nullptr) << c.what;
  }
  // The null out pointer is reported as E_POINTER, not as the load failure that kFirst's missing
  // library would give.
  EXPECT_EQ(CoCreateInstance(kFirst, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, nullptr), E_POINTER);
  CoUninitialize();
}

TEST_F(Creation, NeedsAnInitialisedThread) {
  void* object = nullptr;
  // Without CoInitialize on this thread both calls fail with CO_E_NOTINITIALIZED, not with the
  // class-not-registered error that kNowhere would otherwise give.
  EXPECT_EQ(CoCreateInstance(kNowhere, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
  EXPECT_EQ(CoGetClassObject(kNowhere, CLSCTX_INPROC_SERVER, nullptr, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
}

}  // namespace
