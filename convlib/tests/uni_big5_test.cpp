// KVUniBig5 through its interface, with our Unicode-to-Big5 component
// registered (or not): conversions in both modes, the events and their
// order, files, lists, stopping, closing a handle before its notices arrive,
// and many synchronous conversions on 2, 3 and 4 workers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "convlib/tests/convlib_fixture.h"
#include "convlib/unibig5/kv_uni_big5.h"
#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message.h"
#include "platform/win32/registry.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;
using kv::com::Bstr;
using kv::win32::fromUtf8;

// Runs the registration tool on the component library; without it the object returns lines
// unconverted.
void registerComponent() {
  const auto reg = convlibtest::tool("kvregsvr", {kvtest::binDir() + "/UniBig5Conv.so"});
  ASSERT_EQ(reg.status, 0) << reg.out << reg.err;
}

// Sets the worker count as a string value in the current user's registry before the object is
// made.
void setWorkers(const std::string& value) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText(
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\SOFTWARE\\Korvale\\KV-R "
      "Convertor]\n"
      "\"MaxThreadNumToUniBig5\"=\"" +
          value + "\"\n",
      &error))
      << error;
}

// Gives the event dispinterface an IDispatch type with its IID; the protected destructor stops
// deletion through this interface.
class IUniBig5Events : public IDispatch {
 public:
  static constexpr IID iid = DIID__IKVUniBig5Events;

 protected:
  ~IUniBig5Events() = default;
};

// Records the events; may call back into the object from Progress.
class Sink final : public kv::com::ComObject<Sink, IUniBig5Events> {
 public:
  struct Event {
    DISPID id = 0;
    LONG current = 0, total = 0;
    std::u16string text;
  };
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  // Only Progress with two arguments and Finished with one are decoded; any other event is kept
  // with its id alone.
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    Event e;
    e.id = id;
    if (id == unibig5_dispid::Progress && params->cArgs == 2) {
      e.current = params->rgvarg[1].lVal;  // the last argument comes first
      e.total = params->rgvarg[0].lVal;
      // When askResult is set, ConvGetResult is called from inside the Progress event, and
      // askedResult keeps whether the latest such call answered S_OK.
      if (askResult) {
        Bstr result;
        askedResult = askResult->ConvGetResult(askHandle, result.put()) == S_OK;
      }
    } else if (id == unibig5_dispid::Finished && params->cArgs == 1) {
      e.text = kv::com::bstrView(params->rgvarg[0].bstrVal);
    }
    events.push_back(e);
    return S_OK;
  }
  // Counts recorded events with the given dispatch id.
  size_t count(DISPID id) const {
    size_t n = 0;
    for (const Event& e : events) n += e.id == id;
    return n;
  }

  std::vector<Event> events;
  KVUniBig5* askResult = nullptr;
  LONG askHandle = 0;
  bool askedResult = false;
};

// Handles the thread's messages until `done` holds (or a minute passes).
template <class Done>
bool pumpUntil(Done&& done) {
  // Events arrive through this thread's message queue, so waiting means dispatching; the
  // one-minute limit turns a missing event into a false answer instead of a hang.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    MSG msg;
    bool any = false;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      DispatchMessageW(&msg);
      any = true;
    }
    if (std::chrono::steady_clock::now() > limit) return false;
    // Sleeps only when the queue was empty, so a busy queue is drained without delay.
    if (!any) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
// Dispatches only what is already queued; it never waits for more.
void pumpAll() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class UniBig5Test : public ::testing::Test {
 protected:
  // Each test runs in a single-threaded apartment, closed again in TearDown.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  // The connection is dropped before the object is released, and queued messages are dispatched
  // before the apartment is closed.
  void TearDown() override {
    if (object_) {
      if (cookie_) point_->Unadvise(cookie_);
      point_.reset();
      object_->Release();
    }
    if (sink_) sink_->Release();
    pumpAll();
    CoUninitialize();
  }
  // Object, handle, sink and connection point, in that order; Advise links the sink so events
  // reach it.
  void make() {
    ASSERT_EQ(KVUniBig5::createObject(&object_), S_OK);
    ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
    ASSERT_EQ(Sink::createObject(&sink_), S_OK);
    ASSERT_EQ(object_->FindConnectionPoint(DIID__IKVUniBig5Events, point_.put()), S_OK);
    ASSERT_EQ(point_->Advise(static_cast<IDispatch*>(sink_), &cookie_), S_OK);
  }
  // A handle of -7 stands for the fixture's own handle; hr, when given, receives the call's
  // HRESULT.
  std::u16string convText(std::u16string_view text, VARIANT_BOOL sync, HRESULT* hr = nullptr, LONG handle = -7) {
    Bstr out;
    const HRESULT got = object_->ConvText(handle == -7 ? handle_ : handle, Bstr(text).get(), 0, sync, out.put());
    if (hr) *hr = got;
    return out.str();
  }
  std::u16string result() {
    Bstr out;
    EXPECT_EQ(object_->ConvGetResult(handle_, out.put()), S_OK);
    return out.str();
  }

  KVUniBig5* object_ = nullptr;
  LONG handle_ = 0;
  Sink* sink_ = nullptr;
  kv::com::ComPtr<IConnectionPoint> point_;
  DWORD cookie_ = 0;
};

TEST_F(UniBig5Test, WithoutTheComponentLinesComeBackWithoutBreaks) {
  make();
  // Without the component, lines are joined with their breaks removed: "发现\r\n这个\n" gives "发现这个".
  EXPECT_EQ(convText(u"发现\r\n这个\n", VARIANT_TRUE), u"发现这个");
  EXPECT_EQ(convText(u"", VARIANT_TRUE), u"");
}

TEST_F(UniBig5Test, ComponentConvertsIntoTheBig5Repertoire) {
  registerComponent();
  make();
  EXPECT_EQ(convText(u"发现\n这个 ok\n你好", VARIANT_TRUE), u"發現這個 ok你好");
  // A character outside the Big5 repertoire becomes '?', so "a", an emoji and "b" give "a?b".
  EXPECT_EQ(convText(u"a\U0001F600b", VARIANT_TRUE), u"a?b");
}

TEST_F(UniBig5Test, ComponentAnswersAtTheSlotsTheLibraryCalls) {
  registerComponent();
  kv::com::ComPtr<IUnknown> component;
  ASSERT_EQ(CoCreateInstance(CLSID_UniBig5ConverterComponent, nullptr, CLSCTX_INPROC_SERVER,
                             IID_IUniBig5ConverterComponent, component.putVoid()),
            S_OK);
  // Call by position in the function table, as the library's original did.
  using PutText = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR);
  using GetText = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, BSTR*);
  // A COM object's first pointer-sized field is its function-table pointer, which is read here to
  // call slots by index.
  void** table = *reinterpret_cast<void***>(component.get());
  Bstr version;
  ASSERT_EQ(reinterpret_cast<GetText>(table[13])(component.get(), version.put()), S_OK);
  EXPECT_EQ(version.str(), u"1.81");
  // The word list holds comma pairs after a '#' comment line, and the phrase list holds a tab
  // pair, both after a UTF-8 mark; with both loaded "AXY发" gives "BZ發".
  writeBytes(hostPath("C:\\Lists\\Mylist2.txt"), "\xEF\xBB\xBF# a comment\nA,B\n");
  writeBytes(hostPath("C:\\Lists\\Mylist2.phr"), "\xEF\xBB\xBFXY\tZ\n");
  EXPECT_EQ(reinterpret_cast<PutText>(table[16])(component.get(), Bstr(u"C:\\Lists\\Mylist2.txt").get()), S_OK);
  EXPECT_EQ(reinterpret_cast<PutText>(table[18])(component.get(), Bstr(u"C:\\Lists\\Mylist2.phr").get()), S_OK);
  // A list file that does not exist answers S_FALSE.
  EXPECT_EQ(reinterpret_cast<PutText>(table[16])(component.get(), Bstr(u"C:\\Lists\\none.txt").get()), S_FALSE);
  ASSERT_EQ(reinterpret_cast<PutText>(table[10])(component.get(), Bstr(u"AXY发").get()), S_OK);
  Bstr out;
  ASSERT_EQ(reinterpret_cast<GetText>(table[11])(component.get(), out.put()), S_OK);
  EXPECT_EQ(out.str(), u"BZ發");
}

TEST_F(UniBig5Test, SetPathLoadsTheListsOfAFolder) {
  registerComponent();
  make();
  writeBytes(hostPath("C:\\Lists\\Mylist2.txt"), "A,B\n");
  writeBytes(hostPath("C:\\Lists\\Mylist2.phr"), "XY,Z\n");
  // SetPath loads the lists of that folder; here the phrase list uses a comma and no mark and
  // still applies: "AXY\nA" gives "BZB".
  ASSERT_EQ(object_->SetPath(handle_, Bstr(u"C:\\Lists").get()), S_OK);
  EXPECT_EQ(convText(u"AXY\nA", VARIANT_TRUE), u"BZB");
}

TEST_F(UniBig5Test, AsynchronousConversionReportsInOrder) {
  make();
  // VARIANT_TRUE + 2 is 1, not -1, so the call does not wait and answers the placeholder text.
  EXPECT_EQ(convText(u"ab\ncd\nef", VARIANT_TRUE + 2), u"processing...");  // only -1 waits
  ASSERT_TRUE(pumpUntil([&] { return sink_->count(unibig5_dispid::Finished) == 1; }));
  // Draining once more after Finished lets a late event show up, so the check that Finished came
  // last means something.
  pumpAll();
  const std::vector<std::pair<LONG, LONG>> expected = {{-1, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 3}};
  std::vector<std::pair<LONG, LONG>> progress;
  for (const Sink::Event& e : sink_->events)
    if (e.id == unibig5_dispid::Progress) progress.emplace_back(e.current, e.total);
  EXPECT_EQ(progress, expected);
  ASSERT_EQ(sink_->events.back().id, unibig5_dispid::Finished);
  EXPECT_EQ(sink_->events.back().text, u"abcdef");
  EXPECT_EQ(result(), u"abcdef");
}

TEST_F(UniBig5Test, EmptyTextAndMissingFilesSendNoNotice) {
  make();
  // An empty asynchronous text still answers the placeholder, yet no event follows.
  EXPECT_EQ(convText(u"", VARIANT_FALSE), u"processing...");
  for (VARIANT_BOOL sync : {VARIANT_TRUE, VARIANT_FALSE}) {
    Bstr out;
    // A missing file answers S_OK with a message in both modes.
    EXPECT_EQ(object_->ConvFile(handle_, Bstr(u"C:\\Docs\\none.txt").get(), 0, sync, out.put()), S_OK);
    EXPECT_EQ(out.str(), u"File not exist !");
  }
  // The short sleep and pump give any late notice a chance to arrive before asserting there was
  // none.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pumpAll();
  EXPECT_TRUE(sink_->events.empty());
}

TEST_F(UniBig5Test, ConvFileReadsTheFileByItsMark) {
  registerComponent();
  make();
  writeBytes(hostPath("C:\\Docs\\in.txt"), "\xFF\xFE\xD1\x53\xB0\x73\n\x00");  // 发现 in UTF-16LE
  Bstr out;
  EXPECT_EQ(object_->ConvFile(handle_, Bstr(u"C:\\Docs\\in.txt").get(), 0, VARIANT_TRUE, out.put()), S_OK);
  EXPECT_EQ(out.str(), u"發現");
}

// Break comes right after a 20,000-line conversion starts; exactly one Finished must follow, and
// IsStop must answer 1.
TEST_F(UniBig5Test, BreakEndsAnAsynchronousConversionOnce) {
  make();
  std::u16string text;
  for (int i = 0; i < 20000; ++i) text += u"line\n";
  convText(text, VARIANT_FALSE);
  EXPECT_EQ(object_->Break(handle_), S_OK);
  ASSERT_TRUE(pumpUntil([&] { return sink_->count(unibig5_dispid::Finished) == 1; }));
  VARIANT_BOOL stop = 7;
  EXPECT_EQ(object_->IsStop(handle_, &stop), S_OK);
  EXPECT_EQ(stop, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pumpAll();
  EXPECT_EQ(sink_->count(unibig5_dispid::Finished), 1u);
  // 20,000 lines of "line" without breaks are 80,000 characters, the most a cut-short result can
  // hold.
  EXPECT_LE(result().size(), 20000u * 4);
}

TEST_F(UniBig5Test, ClosingAHandleBeforeItsNoticesArriveIsClean) {
  make();
  // Synchronous: the notices are still queued when ConvText returns.
  EXPECT_EQ(convText(u"ab\ncd", VARIANT_TRUE), u"abcd");
  // Closing the handle before pumping drops its queued notices, so Finished is never counted.
  ASSERT_EQ(object_->CloseHdl(handle_), S_OK);
  pumpAll();
  EXPECT_EQ(sink_->count(unibig5_dispid::Finished), 0u);
  // Asynchronous, closed while it runs.
  ASSERT_EQ(object_->CreateHdl(&handle_), S_OK);
  std::u16string text;
  for (int i = 0; i < 5000; ++i) text += u"line\n";
  convText(text, VARIANT_FALSE);
  ASSERT_EQ(object_->CloseHdl(handle_), S_OK);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  pumpAll();
  EXPECT_EQ(sink_->count(unibig5_dispid::Finished), 0u);
  Bstr out;
  // A closed handle answers S_FALSE with "Invalid Handle".
  EXPECT_EQ(object_->ConvGetResult(handle_, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"Invalid Handle");
}

TEST_F(UniBig5Test, InvalidHandlesAndTheMethodsThatDoLittle) {
  make();
  const LONG bad = handle_ + 1000;
  HRESULT hr = S_OK;
  EXPECT_EQ(convText(u"x", VARIANT_TRUE, &hr, bad), u"Invalid Handle");
  EXPECT_EQ(hr, S_FALSE);
  Bstr out;
  EXPECT_EQ(object_->ConvFile(bad, Bstr(u"x").get(), 0, VARIANT_TRUE, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"Invalid Handle");
  LONG id = 0;
  // GetErrID answers S_OK and -1 even on a bad handle, and ConvFileEx answers S_OK too.
  EXPECT_EQ(object_->GetErrID(bad, &id), S_OK);
  EXPECT_EQ(id, -1);
  EXPECT_EQ(object_->ConvFileEx(bad, Bstr(u"a").get(), Bstr(u"b").get(), 0, VARIANT_TRUE), S_OK);
  // GetErrMsg answers S_FALSE and an empty string on a bad handle but S_OK on a good one.
  EXPECT_EQ(object_->GetErrMsg(bad, 3, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(object_->GetErrMsg(handle_, 3, out.put()), S_OK);
  EXPECT_EQ(object_->WaitUntilDone(bad), S_FALSE);
  // A cookie that was never issued is refused with CONNECT_E_NOCONNECTION.
  EXPECT_EQ(point_->Unadvise(cookie_ + 77), CONNECT_E_NOCONNECTION);
}

TEST_F(UniBig5Test, ReleasingOneObjectEndsTheHandlesOfOthers) {
  make();
  KVUniBig5* other = nullptr;
  ASSERT_EQ(KVUniBig5::createObject(&other), S_OK);
  LONG otherHandle = 0;
  ASSERT_EQ(other->CreateHdl(&otherHandle), S_OK);
  // Once the other object is released, its handle is refused by this one with S_FALSE.
  other->Release();
  HRESULT hr = S_OK;
  convText(u"x", VARIANT_TRUE, &hr, otherHandle);
  EXPECT_EQ(hr, S_FALSE);
}

// 200 synchronous conversions of a 2,000-line text: the whole text in order
// every time, one Finished per conversion, and ConvGetResult answering from
// inside Progress.
class ManyConversions : public UniBig5Test, public ::testing::WithParamInterface<int> {};

TEST_P(ManyConversions, WholeOrderedTextAndOneFinishedEach) {
  registerComponent();
  setWorkers(std::to_string(GetParam()));
  make();
  std::u16string text, expected;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string n = fromUtf8(std::to_string(i));
    text += u"发" + n + (i % 3 ? u"\r\n" : u"\n");
    expected += u"發" + n;
  }
  sink_->askResult = object_;
  sink_->askHandle = handle_;
  constexpr int kRuns = 200;
  for (int run = 0; run < kRuns; ++run) {
    ASSERT_EQ(convText(text, VARIANT_TRUE), expected) << "run " << run;
    // The synchronous return comes before its Finished is dispatched, so each run waits for its
    // own count, run + 1.
    ASSERT_TRUE(pumpUntil([&] { return sink_->count(unibig5_dispid::Finished) == static_cast<size_t>(run + 1); }));
    ASSERT_EQ(sink_->events.back().text, expected);
    // Progress events are dropped after each run so 200 runs do not pile them up; Finished events
    // stay for the final count.
    sink_->events.erase(std::remove_if(sink_->events.begin(), sink_->events.end(),
                                       [](const Sink::Event& e) { return e.id == unibig5_dispid::Progress; }),
                        sink_->events.end());
  }
  pumpAll();
  EXPECT_EQ(sink_->count(unibig5_dispid::Finished), static_cast<size_t>(kRuns));
  EXPECT_TRUE(sink_->askedResult);
}

// Runs the suite on 2, 3 and 4 workers.
INSTANTIATE_TEST_SUITE_P(Workers, ManyConversions, ::testing::Values(2, 3, 4));

}  // namespace
