// The whole road of an in-process server: kvregsvr registers the test
// server, a second process creates it by ProgID, calls it late bound and
// early bound, receives its event, and unloads it again.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/com.h"
#include "platform/com/tests/testserver/calc.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"

// environ is handed to posix_spawn so kvregsvr runs with this test's environment.
extern char** environ;

namespace {

using kv::com::ComPtr;
using kv::com::Variant;

// The built server is a .so in the binary folder, and the unloading checks ask dlopen about this
// same path.
std::string serverPath() { return kvtest::binDir() + "/KVTestServer.so"; }

struct ToolRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr
};

// Runs kvregsvr with args after the tool path and waits for it. The child's fd 1 is opened on a
// truncated log under the machine root and fd 2 is duplicated from it, so both streams land in
// that file, which is read back once the child ends.
ToolRun runKvregsvr(const std::vector<std::string>& args) {
  ToolRun run;
  const std::string tool = kvtest::binDir() + "/kvregsvr";
  const std::string log = kvtest::machineRoot() + "/kvregsvr.log";
  std::vector<std::string> argv{tool};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> raw;
  for (auto& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  if (posix_spawn(&pid, tool.c_str(), &actions, nullptr, raw.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // If the spawn fails, exitCode stays -1. A child killed by a signal reports 128 plus the
    // signal number, for example 137 for signal 9.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  std::ifstream in(log);
  std::stringstream text;
  text << in.rdbuf();
  run.output = text.str();
  return run;
}

// Whether the server library is mapped into this process.
bool serverLoaded() {
  // RTLD_NOLOAD only finds a library that is already mapped and never loads one. The handle it
  // returns still counts as a reference, so it is closed at once to leave the load count
  // unchanged.
  void* handle = dlopen(serverPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

// Records the ValueChanged events it receives.
class CalcSink final : public kv::com::ComObject<CalcSink, ICalcEvents> {
 public:
  // Reports no type information, since the server reaches the sink only through Invoke by DISPID.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    // Anything other than the two-argument ValueChanged event is refused, so an unexpected call
    // leaves the counters untouched.
    if (id != calc_dispid::ValueChanged || params->cArgs != 2) return DISP_E_MEMBERNOTFOUND;
    // Last argument first: the text, then the new value.
    if (params->rgvarg[0].vt != VT_BSTR || params->rgvarg[1].vt != VT_I4) return DISP_E_TYPEMISMATCH;
    // text keeps its own copy, so it stays valid after the event's arguments are gone.
    text = kv::com::bstrView(params->rgvarg[0].bstrVal);
    lastValue = params->rgvarg[1].lVal;
    ++events;
    return S_OK;
  }
  // The child reads these after each Value put: events counts accepted calls, and lastValue and
  // text hold the latest ones.
  int events = 0;
  LONG lastValue = 0;
  std::u16string text;
};

// Child-process checks: the step that failed is the exit code.
#define CHILD_CHECK(step, condition)                                  \
  do {                                                                \
    if (!(condition)) {                                               \
      std::fprintf(stderr, "step %d failed: %s\n", step, #condition); \
      return step;                                                    \
    }                                                                 \
  } while (0)

// Runs in a spawned child, and each failed check returns its step number as the exit code. Steps
// are grouped by tens: creation, late-bound calls, events, early binding, unloading and reloading.
int useCalc() {
  CHILD_CHECK(1, CoInitialize(nullptr) == S_OK);
  CLSID clsid{};
  CHILD_CHECK(2, CLSIDFromProgID(u"KVTest.Calc", &clsid) == S_OK);
  CHILD_CHECK(3, clsid == CLSID_KVTestCalc);
  // The library must not be mapped before creation, so step 6 proves that CoCreateInstance loaded
  // it.
  CHILD_CHECK(4, !serverLoaded());

  ComPtr<IDispatch> calc;
  CHILD_CHECK(5, CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, calc.putVoid()) == S_OK);
  CHILD_CHECK(6, serverLoaded());

  // By name (as the main program calls), then by DISPID (as the reader does).
  Variant sum;
  // "add" is lower case while the table registers "Add", so name lookup must ignore case. The
  // string "40" is coerced to a long, so the result is 2 + 40 = 42.
  CHILD_CHECK(
      10, kv::com::invokeByName(calc.get(), u"add", DISPATCH_METHOD, {Variant(LONG{2}), Variant(u"40")}, &sum) == S_OK);
  CHILD_CHECK(11, sum.vt == VT_I4 && sum.lVal == 42);
  Variant joined;
  // Non-ASCII text must survive the round trip through BSTRs unchanged.
  CHILD_CHECK(12, kv::com::invoke(calc.get(), calc_dispid::Concat, DISPATCH_METHOD, {Variant(u"中"), Variant(u"文")},
                                  &joined) == S_OK);
  CHILD_CHECK(13, joined.vt == VT_BSTR && kv::com::bstrView(joined.bstrVal) == u"中文");
  Variant positive;
  // IsPositive(0) returns S_FALSE, which invoke passes through as-is, with VARIANT_FALSE as the
  // result.
  CHILD_CHECK(14, kv::com::invoke(calc.get(), calc_dispid::IsPositive, DISPATCH_METHOD, {Variant(LONG{0})},
                                  &positive) == S_FALSE);
  CHILD_CHECK(15, positive.vt == VT_BOOL && positive.boolVal == VARIANT_FALSE);
  // Calc::Fail returns E_ACCESSDENIED, and the dispatch layer reports it to the caller as
  // DISP_E_EXCEPTION.
  CHILD_CHECK(16, kv::com::invoke(calc.get(), calc_dispid::Fail, DISPATCH_METHOD) == DISP_E_EXCEPTION);

  // The event, through the connection point.
  ComPtr<IConnectionPointContainer> container;
  CHILD_CHECK(20, calc.as(container) == S_OK);
  ComPtr<IConnectionPoint> point;
  CHILD_CHECK(21, container->FindConnectionPoint(DIID_ICalcEvents, point.put()) == S_OK);
  CalcSink* sinkObject = nullptr;
  CHILD_CHECK(22, CalcSink::createObject(&sinkObject) == S_OK);
  auto sink = ComPtr<CalcSink>::attach(sinkObject);
  DWORD cookie = 0;
  // Advise takes the sink's IUnknown identity and returns the cookie that Unadvise needs later.
  CHILD_CHECK(23, point->Advise(sink->identity(), &cookie) == S_OK);
  CHILD_CHECK(24, kv::com::invokeByName(calc.get(), u"Value", DISPATCH_PROPERTYPUT, {Variant(LONG{7})}) == S_OK);
  // The put fires the event before it returns, so the sink has already counted one event with
  // value 7 and text "changed".
  CHILD_CHECK(25, sink->events == 1 && sink->lastValue == 7 && sink->text == u"changed");
  Variant value;
  CHILD_CHECK(26, kv::com::invoke(calc.get(), calc_dispid::Value, DISPATCH_PROPERTYGET, {}, &value) == S_OK);
  CHILD_CHECK(27, value.vt == VT_I4 && value.lVal == 7);
  CHILD_CHECK(28, point->Unadvise(cookie) == S_OK);
  CHILD_CHECK(29, kv::com::invokeByName(calc.get(), u"Value", DISPATCH_PROPERTYPUT, {Variant(LONG{8})}) == S_OK);
  // After Unadvise a further put must not reach the sink, so the count stays at 1.
  CHILD_CHECK(30, sink->events == 1);

  // Early bound, through the dual interface.
  ComPtr<ICalc> early;
  // The same object answers ICalc directly, so Add is a plain virtual call with no VARIANTs.
  CHILD_CHECK(40, calc.as(early) == S_OK);
  LONG direct = 0;
  CHILD_CHECK(41, early->Add(20, 22, &direct) == S_OK && direct == 42);

  // Unloading: not while an object lives, then after the last release.
  point.reset();
  // Every late-bound reference is dropped here, but early still holds the object, so
  // CoFreeUnusedLibraries must keep the library mapped.
  container.reset();
  calc.reset();
  CoFreeUnusedLibraries();
  CHILD_CHECK(50, serverLoaded());
  early.reset();
  // Releasing the last object does not unload anything by itself; only the next
  // CoFreeUnusedLibraries does.
  CHILD_CHECK(51, serverLoaded());
  CoFreeUnusedLibraries();
  CHILD_CHECK(52, !serverLoaded());

  // And it comes back on the next creation, by the versioned ProgID.
  CHILD_CHECK(60, CLSIDFromProgID(u"KVTest.Calc.1", &clsid) == S_OK);
  ComPtr<IClassFactory> factory;
  CHILD_CHECK(61, CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, factory.putVoid()) == S_OK);
  // LockServer(TRUE) keeps the library mapped even with no object and no factory reference alive.
  CHILD_CHECK(62, factory->LockServer(TRUE) == S_OK);
  factory.reset();
  CoFreeUnusedLibraries();
  CHILD_CHECK(63, serverLoaded());
  // A fresh class object is fetched only to undo the lock, because the first one was already
  // released; the next sweep then unloads.
  CHILD_CHECK(64, CoGetClassObject(clsid, CLSCTX_ALL, nullptr, IID_IClassFactory, factory.putVoid()) == S_OK);
  CHILD_CHECK(65, factory->LockServer(FALSE) == S_OK);
  factory.reset();
  CoFreeUnusedLibraries();
  CHILD_CHECK(66, !serverLoaded());
  CoUninitialize();
  return 0;
}

KV_TEST_CHILD(use_calc) { return useCalc(); }

KV_TEST_CHILD(create_unregistered) {
  if (CoInitialize(nullptr) != S_OK) return 1;
  // object starts as a non-null marker so the test can see that a failed creation writes nullptr
  // to it.
  void* object = reinterpret_cast<void*>(1);
  HRESULT hr = CoCreateInstance(CLSID_KVTestCalc, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &object);
  CoUninitialize();
  // Anything but REGDB_E_CLASSNOTREG with a null out pointer is printed in hex and fails the child
  // with 2.
  if (hr != REGDB_E_CLASSNOTREG || object != nullptr) {
    std::fprintf(stderr, "CoCreateInstance answered 0x%08X\n", static_cast<unsigned>(hr));
    return 2;
  }
  return 0;
}

// Returns a key's default value from the classes store, or "<missing>" when there is none, so an
// absent key compares like any other string.
std::u16string readClassesDefault(const std::u16string& path) {
  return kv::com::classes::readDefault(path).value_or(u"<missing>");
}

// Registers the server, checks the keys kvregsvr wrote under the CLSID and both ProgIDs, then does
// the real use in a child process.
TEST(Server, RegisteredByKvregsvrAndUsedFromAnotherProcess) {
  ToolRun reg = runKvregsvr({serverPath()});
  ASSERT_EQ(reg.exitCode, 0) << reg.output;

  const std::u16string clsidKey = u"CLSID\\" + kv::com::guidToString(CLSID_KVTestCalc);
  // The path is stored as UTF-16, so the expected value is the UTF-8 path converted.
  EXPECT_EQ(readClassesDefault(clsidKey + u"\\InprocServer32"), kv::win32::fromUtf8(serverPath()));
  EXPECT_EQ(readClassesDefault(clsidKey + u"\\ProgID"), u"KVTest.Calc.1");
  EXPECT_EQ(readClassesDefault(clsidKey + u"\\VersionIndependentProgID"), u"KVTest.Calc");
  // The version-independent ProgID leads to the versioned one through CurVer, and that ProgID in
  // turn names the CLSID.
  EXPECT_EQ(readClassesDefault(u"KVTest.Calc\\CurVer"), u"KVTest.Calc.1");
  EXPECT_EQ(readClassesDefault(u"KVTest.Calc.1\\CLSID"), kv::com::guidToString(CLSID_KVTestCalc));

  EXPECT_EQ(kvtest::runChild("use_calc"), 0);
}

TEST(Server, UnregisteredClassIsNotFound) {
  // Registers first so /u has something to remove; afterwards neither ProgID resolves and the
  // CLSID key is gone.
  ASSERT_EQ(runKvregsvr({serverPath()}).exitCode, 0);
  ToolRun unreg = runKvregsvr({"/u", serverPath()});
  ASSERT_EQ(unreg.exitCode, 0) << unreg.output;
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"KVTest.Calc", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromProgID(u"KVTest.Calc.1", &clsid), CO_E_CLASSSTRING);
  EXPECT_EQ(readClassesDefault(u"CLSID\\" + kv::com::guidToString(CLSID_KVTestCalc)), u"<missing>");
  EXPECT_EQ(kvtest::runChild("create_unregistered"), 0);
}

// The name given ends in .dll while the built file ends in .so, and registration must still
// succeed.
TEST(Server, KvregsvrFindsAServerByItsWindowsName) {
  // The program folder of kvregsvr holds the server.
  ToolRun reg = runKvregsvr({"KVTestServer.dll"});
  ASSERT_EQ(reg.exitCode, 0) << reg.output;
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"KVTest.Calc", &clsid), S_OK);
}

TEST(Server, KvregsvrFailsClearly) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "usage: kvregsvr"},
      {{"/u"}, "usage: kvregsvr"},
      {{"/nonexistent/Nothing.so"}, "cannot load /nonexistent/Nothing.so"},
      {{kvtest::binDir() + "/libkvplatform.so"}, "has no DllRegisterServer"},
      {{"/u", kvtest::binDir() + "/libkvplatform.so"}, "has no DllUnregisterServer"},
  };
  for (const Case& c : cases) {
    ToolRun run = runKvregsvr(c.args);
    EXPECT_NE(run.exitCode, 0) << c.message;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
  }
}

}  // namespace
