// The Automation face: SpVoice and SpFileStream made by ProgID through the
// registered server, members by name and by DISPID, events on an advised
// sink on the client's thread.
#include <gtest/gtest.h>

#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/sapi/automation_ids.h"
#include "platform/sapi/sapi_classes.h"
#include "platform/sapi/tests/voice_test_support.h"
#include "platform/sapi/wav_file.h"

namespace sapitest {
namespace {

using kv::com::Variant;
namespace dispid = kv::sapi::dispid;

// The sink's outgoing interface: an IDispatch carrying the voice-events dispinterface IID, which
// Advise is given through a cast to this type.
class IVoiceEvents : public IDispatch {
 public:
  static constexpr IID iid = DIID_ISpeechVoiceEvents;

 protected:
  // Protected, so the sink cannot be deleted through an interface pointer.
  ~IVoiceEvents() = default;
};

// One call to the sink's Invoke, as a program's handler would receive it.
struct Fired {
  DISPID id;
  std::vector<Variant> args;  // in declaration order
  // The thread that delivered the event; tests compare it with their own thread.
  DWORD thread;
};

// Records the events of a voice, as a program's event handlers would get them.
class EventSink final : public kv::com::ComObject<EventSink, IVoiceEvents> {
 public:
  // No type information is offered; the voice calls the sink by DISPID only, so GetTypeInfo and
  // GetIDsOfNames can refuse.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    Fired f{id, {}, GetCurrentThreadId()};
    // DISPPARAMS keeps arguments last-first, so walking from cArgs−1 down to 0 restores
    // declaration order: with four arguments, rgvarg[3] becomes args[0].
    for (UINT i = params->cArgs; i-- > 0;) f.args.emplace_back(params->rgvarg[i]);
    fired.push_back(std::move(f));
    return S_OK;
  }

  // Counts recorded events with this DISPID, for pumpUntil conditions.
  size_t count(DISPID id) const {
    size_t n = 0;
    for (const Fired& f : fired) n += f.id == id;
    return n;
  }
  std::vector<Fired> fired;
};

class AutomationTest : public VoiceFixture {
 protected:
  // Registers the speech server from the build's bin directory, so the ProgIDs and CLSIDs below
  // resolve.
  void SetUp() override {
    VoiceFixture::SetUp();
    ASSERT_EQ(kv::sapi::registerSpeechServer(kvtest::binDir()), S_OK);
  }

  // On failure it records a test failure and returns an empty pointer, which the callers'
  // EXPECT_TRUE or later calls expose.
  ComPtr<IDispatch> create(const char16_t* progId) {
    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    ComPtr<IDispatch> object;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IDispatch, object.putVoid()), S_OK);
    return object;
  }

  // Calls a member by name and returns its result; the call must succeed.
  Variant call(IDispatch* object, const char16_t* name, WORD flags, std::initializer_list<VARIANT> args = {}) {
    Variant result;
    // The member name is added to the failure message, so a failing call shows which member it
    // was.
    EXPECT_EQ(kv::com::invokeByName(object, name, flags, args, &result), S_OK) << kv::win32::toUtf8(name);
    return result;
  }

  // Keeps the connection point in point_ for unadvise, and returns the sink holding the reference
  // createObject gave it.
  ComPtr<EventSink> advise(IDispatch* voice, DWORD& cookie) {
    ComPtr<IConnectionPointContainer> container;
    EXPECT_EQ(voice->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
    EXPECT_EQ(container->FindConnectionPoint(DIID_ISpeechVoiceEvents, point_.put()), S_OK);
    EventSink* sink = nullptr;
    EXPECT_EQ(EventSink::createObject(&sink), S_OK);
    ComPtr<EventSink> held = ComPtr<EventSink>::attach(sink);
    // The cast picks the IDispatch base the connection point expects for this dispinterface.
    EXPECT_EQ(point_->Advise(static_cast<IVoiceEvents*>(sink), &cookie), S_OK);
    return held;
  }
  // Uses the point from the last advise, so each test advises one sink at most.
  void unadvise(DWORD cookie) { EXPECT_EQ(point_->Unadvise(cookie), S_OK); }

  ComPtr<IConnectionPoint> point_;
};

TEST_F(AutomationTest, CreatesTheClassesByProgId) {
  // Both the plain and the versioned ProgID must resolve for each class.
  for (const char16_t* progId : {u"SAPI.SpVoice", u"SAPI.SpVoice.1", u"SAPI.SpFileStream", u"SAPI.SpFileStream.1"}) {
    SCOPED_TRACE(kv::win32::toUtf8(progId));
    EXPECT_TRUE(create(progId));
  }
  CLSID clsid;
  ASSERT_EQ(CLSIDFromProgID(u"SAPI.SpVoice", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_SpVoice);
  // The C++ face of the same object.
  ComPtr<ISpVoice> voice;
  EXPECT_EQ(CoCreateInstance(CLSID_SpVoice, nullptr, CLSCTX_ALL, ISpVoice::iid, voice.putVoid()), S_OK);
  ComPtr<IDispatch> automation = create(u"SAPI.SpVoice");
  ComPtr<ISpVoice> same;
  // The Automation object also answers for ISpVoice, so one object serves both faces.
  EXPECT_EQ(automation->QueryInterface(ISpVoice::iid, same.putVoid()), S_OK);
}

TEST_F(AutomationTest, MembersAnswerByNameIgnoringCase) {
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  struct Case {
    const char16_t* name;
    DISPID id;
  };
  // Names that differ only in case must map to the same DISPID.
  const Case cases[] = {{u"Speak", dispid::kSpeak},
                        {u"SPEAK", dispid::kSpeak},
                        {u"waituntildone", dispid::kWaitUntilDone},
                        {u"Pause", dispid::kPause},
                        {u"Resume", dispid::kResume},
                        {u"Rate", dispid::kRate},
                        {u"VOLUME", dispid::kVolume},
                        {u"Voice", dispid::kVoice},
                        {u"GetVoices", dispid::kGetVoices},
                        {u"AudioOutputStream", dispid::kAudioOutputStream},
                        {u"allowAudioOutputFormatChangesOnNextSet", dispid::kAllowFormatChanges},
                        {u"Status", dispid::kStatus}};
  for (const Case& c : cases) {
    DISPID id = DISPID_UNKNOWN;
    EXPECT_EQ(kv::com::getDispId(voice.get(), c.name, &id), S_OK) << kv::win32::toUtf8(c.name);
    EXPECT_EQ(id, c.id) << kv::win32::toUtf8(c.name);
  }
  DISPID id;
  // Skip has no name on this face and reports DISP_E_UNKNOWNNAME.
  EXPECT_EQ(kv::com::getDispId(voice.get(), u"Skip", &id), DISP_E_UNKNOWNNAME);
}

// The reading application's save: a file stream in format 22 becomes the
// voice's output without format changes, the voice speaks and is waited
// for, the stream is closed; setting the closed stream again gives the
// voice back its default audio output.
TEST_F(AutomationTest, SavesWavThroughAFileStream) {
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  ComPtr<IDispatch> stream = create(u"SAPI.SpFileStream");
  Variant format = call(stream.get(), u"Format", DISPATCH_PROPERTYGET);
  ASSERT_EQ(format.vt, VT_DISPATCH);
  call(format.pdispVal, u"Type", DISPATCH_PROPERTYPUT, {Variant(LONG{22})});
  // Reading Type back shows the put was kept; the saved file later shows this format as 22050 Hz.
  EXPECT_EQ(call(format.pdispVal, u"Type", DISPATCH_PROPERTYGET).lVal, 22);
  const auto path = file("saved.wav");
  call(stream.get(), u"Open", DISPATCH_METHOD,
       {Variant(kv::win32::fromUtf8(path.string())), Variant(LONG{3}), Variant(false)});
  // Format changes are turned off before the stream is set, so the voice writes in the stream's
  // format rather than the engine's.
  call(voice.get(), u"AllowAudioOutputFormatChangesOnNextSet", DISPATCH_PROPERTYPUT, {Variant(false)});
  call(voice.get(), u"AudioOutputStream", DISPATCH_PROPERTYPUTREF, {Variant(stream.get())});

  Variant number = call(voice.get(), u"Speak", DISPATCH_METHOD, {Variant(u"save these words"), Variant(LONG{19})});
  EXPECT_EQ(number.vt, VT_I4);
  // The first request on a new voice is stream number 1.
  EXPECT_EQ(number.lVal, 1);
  // −1 waits with no time limit; the result is VARIANT_TRUE once the request is done.
  Variant done = call(voice.get(), u"WaitUntilDone", DISPATCH_METHOD, {Variant(LONG{-1})});
  EXPECT_EQ(done.vt, VT_BOOL);
  EXPECT_EQ(done.boolVal, VARIANT_TRUE);
  call(stream.get(), u"Close", DISPATCH_METHOD);

  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 22050u);
  // The engine's 16 kHz samples scaled by 22050/16000 for the file's rate, allowing 80 samples for
  // what resampling keeps back or adds.
  EXPECT_NEAR(wav.samples.size() / 2.0, engineBytes(3) / 2.0 * 22050 / 16000, 80.0);

  // The closed stream set again: the output is the audio object once more.
  Variant current = call(voice.get(), u"AudioOutputStream", DISPATCH_PROPERTYGET);
  // Putting back the value just read, the closed file stream, makes the voice return to its
  // default audio object.
  call(voice.get(), u"AudioOutputStream", DISPATCH_PROPERTYPUTREF, {current});
  Variant output = call(voice.get(), u"AudioOutputStream", DISPATCH_PROPERTYGET);
  ASSERT_EQ(output.vt, VT_DISPATCH);
  ComPtr<ISpStream> isFile;
  // Without ISpStream the output is no longer a file stream.
  EXPECT_EQ(output.pdispVal->QueryInterface(ISpStream::iid, isFile.putVoid()), E_NOINTERFACE);
  call(voice.get(), u"Speak", DISPATCH_METHOD, {Variant(u"heard again"), Variant(LONG{19})});
  EXPECT_EQ(call(voice.get(), u"WaitUntilDone", DISPATCH_METHOD, {Variant(LONG{30000})}).boolVal, VARIANT_TRUE);
  // The file keeps its size from the first save, header plus samples, so the second Speak went to
  // the audio device.
  EXPECT_EQ(std::filesystem::file_size(path), kv::sapi::kWavHeaderSize + wav.samples.size());
}

// Events reach the advised sink on the thread that speaks, in order and
// with the argument types a program's handlers expect; the call goes by
// DISPID as a late-bound client's would.
TEST_F(AutomationTest, EventsReachAnAdvisedSinkOnTheClientThread) {
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  DWORD cookie = 0;
  ComPtr<EventSink> sink = advise(voice.get(), cookie);
  Variant number;
  // Called by DISPID without GetIDsOfNames, as a late-bound client would after caching the ID.
  ASSERT_EQ(kv::com::invoke(voice.get(), dispid::kSpeak, DISPATCH_METHOD,
                            {Variant(u"hello big world"), Variant(LONG{19})}, &number),
            S_OK);
  // Pumping messages lets the events queued for this thread reach the sink.
  ASSERT_TRUE(pumpUntil([&] { return sink->count(dispid::kEndStream) == 1; }));

  const auto& fired = sink->fired;
  EXPECT_EQ(fired.front().id, dispid::kStartStream);
  EXPECT_EQ(fired.back().id, dispid::kEndStream);
  std::vector<std::pair<LONG, LONG>> words;
  for (const Fired& f : fired) {
    EXPECT_EQ(f.thread, GetCurrentThreadId());
    ASSERT_GE(f.args.size(), 2u);
    EXPECT_EQ(f.args[0].vt, VT_I4);
    // Every event carries the Speak request's stream number first and a stream position second.
    EXPECT_EQ(f.args[0].lVal, number.lVal);
    EXPECT_EQ(f.args[1].vt, VT_I4);
    if (f.id == dispid::kWord) {
      ASSERT_EQ(f.args.size(), 4u);
      // Word events give position and length: in "hello big world" these are (0,5), (6,3) and
      // (10,5).
      words.emplace_back(f.args[2].lVal, f.args[3].lVal);
    }
    if (f.id == dispid::kPhoneme) {
      ASSERT_EQ(f.args.size(), 6u);
      EXPECT_EQ(f.args[2].vt, VT_I4);
      EXPECT_EQ(f.args[2].lVal, 100);  // duration in ms
      // The sixth phoneme argument arrives as a 16-bit integer.
      EXPECT_EQ(f.args[5].vt, VT_I2);
    }
  }
  EXPECT_EQ(words, (std::vector<std::pair<LONG, LONG>>{{0, 5}, {6, 3}, {10, 5}}));
  EXPECT_EQ(sink->count(dispid::kPhoneme), 3u);
  EXPECT_EQ(sink->count(dispid::kSentence), 1u);
  // EndStream's position is the byte count the engine produces for three words.
  EXPECT_EQ(fired.back().args[1].lVal, static_cast<LONG>(engineBytes(3)));
  unadvise(cookie);
}

TEST_F(AutomationTest, VoiceChangeCarriesTheNewVoicesToken) {
  installSecondVoice();
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  // Picks the test voice by name, so the voice tag in the text is an actual change.
  Variant tokens = call(voice.get(), u"GetVoices", DISPATCH_METHOD, {Variant(u"Name=KV Test Voice"), Variant(u"")});
  Variant testVoice = call(tokens.pdispVal, u"Item", DISPATCH_METHOD, {Variant(LONG{0})});
  call(voice.get(), u"Voice", DISPATCH_PROPERTYPUTREF, {testVoice});
  DWORD cookie = 0;
  ComPtr<EventSink> sink = advise(voice.get(), cookie);
  call(voice.get(), u"Speak", DISPATCH_METHOD,
       {Variant(u"one <voice required=\"Name=KV Second Voice\">two</voice>"), Variant(LONG{11})});
  ASSERT_TRUE(pumpUntil([&] { return sink->count(dispid::kEndStream) == 1; }));
  ASSERT_EQ(sink->count(dispid::kVoiceChange), 1u);
  for (const Fired& f : sink->fired) {
    if (f.id != dispid::kVoiceChange) continue;
    ASSERT_EQ(f.args.size(), 3u);
    ASSERT_EQ(f.args[2].vt, VT_DISPATCH);
    // The third VoiceChange argument is the new voice's token, whose description must be the
    // second voice's name.
    Variant description = call(f.args[2].pdispVal, u"GetDescription", DISPATCH_METHOD, {Variant(LONG{0})});
    EXPECT_EQ(kv::com::bstrView(description.bstrVal), kSecondVoice);
  }
  unadvise(cookie);
}

// "A volume of 115 is refused": the call fails with the voice's own result
// and the value stays.
TEST_F(AutomationTest, RefusesVolumeAndRateOutOfRange) {
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  call(voice.get(), u"Volume", DISPATCH_PROPERTYPUT, {Variant(LONG{60})});
  call(voice.get(), u"Rate", DISPATCH_PROPERTYPUT, {Variant(LONG{-4})});
  struct Case {
    const char16_t* name;
    LONG value;
    LONG kept;
  };
  for (const Case& c :
       {Case{u"Volume", 115, 60}, Case{u"Volume", -1, 60}, Case{u"Rate", 11, -4}, Case{u"Rate", -11, -4}}) {
    SCOPED_TRACE(testing::Message() << kv::win32::toUtf8(c.name) << " " << c.value);
    DISPID id;
    ASSERT_EQ(kv::com::getDispId(voice.get(), c.name, &id), S_OK);
    // Invoke is called directly, not through call, so the raw DISP_E_EXCEPTION and its EXCEPINFO
    // can be checked.
    Variant value(c.value);
    DISPPARAMS params{&value, nullptr, 1, 0};
    // A property put passes its value as the named argument DISPID_PROPERTYPUT.
    DISPID named = DISPID_PROPERTYPUT;
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
    EXCEPINFO info{};
    EXPECT_EQ(voice->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, &info, nullptr), DISP_E_EXCEPTION);
    // The voice's own refusal reaches the client as the exception's scode.
    EXPECT_EQ(info.scode, E_INVALIDARG);
    // The value from the earlier put is unchanged: 60 for Volume, −4 for Rate.
    EXPECT_EQ(call(voice.get(), c.name, DISPATCH_PROPERTYGET).lVal, c.kept);
  }
}

TEST_F(AutomationTest, GetVoicesListsTokensWithTheirDetails) {
  installSecondVoice();
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  Variant all = call(voice.get(), u"GetVoices", DISPATCH_METHOD, {Variant(u""), Variant(u"")});
  ASSERT_EQ(all.vt, VT_DISPATCH);
  // Both installed voices are listed when neither required nor optional attributes are given.
  EXPECT_EQ(call(all.pdispVal, u"Count", DISPATCH_PROPERTYGET).lVal, 2);
  Variant none = call(voice.get(), u"GetVoices", DISPATCH_METHOD, {Variant(u"Name =KV Arden"), Variant(u"")});
  // A required name matching no installed voice gives an empty collection, not a failure.
  EXPECT_EQ(call(none.pdispVal, u"Count", DISPATCH_PROPERTYGET).lVal, 0);

  // Of the two installed voices, only the test voice matches Gender=Female.
  Variant chosen = call(voice.get(), u"GetVoices", DISPATCH_METHOD, {Variant(u"Gender=Female"), Variant(u"")});
  ASSERT_EQ(call(chosen.pdispVal, u"Count", DISPATCH_PROPERTYGET).lVal, 1);
  Variant token = call(chosen.pdispVal, u"Item", DISPATCH_METHOD, {Variant(LONG{0})});
  ASSERT_EQ(token.vt, VT_DISPATCH);
  EXPECT_EQ(kv::com::bstrView(call(token.pdispVal, u"GetDescription", DISPATCH_METHOD, {Variant(LONG{0})}).bstrVal),
            testengine::kVoiceName);
  const std::u16string id(kv::com::bstrView(call(token.pdispVal, u"Id", DISPATCH_PROPERTYGET).bstrVal));
  // A token's Id is the voice tokens key followed by the voice name.
  EXPECT_EQ(id, std::u16string(kv::sapi::kVoiceTokensId) + testengine::kVoiceName);
  EXPECT_EQ(kv::com::bstrView(call(token.pdispVal, u"GetAttribute", DISPATCH_METHOD, {Variant(u"Gender")}).bstrVal),
            u"Female");
  Variant missing;
  // A token has no Item member at all, while a collection's Item with an index past the end fails
  // with an exception.
  EXPECT_EQ(kv::com::invokeByName(token.pdispVal, u"Item", DISPATCH_METHOD, {Variant(LONG{5})}, &missing),
            DISP_E_UNKNOWNNAME);
  EXPECT_EQ(kv::com::invokeByName(chosen.pdispVal, u"Item", DISPATCH_METHOD, {Variant(LONG{5})}, &missing),
            DISP_E_EXCEPTION);

  call(voice.get(), u"Voice", DISPATCH_PROPERTYPUTREF, {token});
  Variant now = call(voice.get(), u"Voice", DISPATCH_PROPERTYGET);
  // Reading Voice back gives a token with the same Id as the one set.
  EXPECT_EQ(kv::com::bstrView(call(now.pdispVal, u"Id", DISPATCH_PROPERTYGET).bstrVal), id);
}

// Pause and Resume by name hold and free the speech; Speak of an empty text
// with the purge flag only stops.
TEST_F(AutomationTest, PausesResumesAndStops) {
  ComPtr<IDispatch> voice = create(u"SAPI.SpVoice");
  DWORD cookie = 0;
  ComPtr<EventSink> sink = advise(voice.get(), cookie);
  // Pausing before Speak holds the request, so a 300 ms wait ends undone.
  call(voice.get(), u"Pause", DISPATCH_METHOD);
  call(voice.get(), u"Speak", DISPATCH_METHOD, {Variant(u"held"), Variant(LONG{1})});
  EXPECT_EQ(call(voice.get(), u"WaitUntilDone", DISPATCH_METHOD, {Variant(LONG{300})}).boolVal, VARIANT_FALSE);
  call(voice.get(), u"Resume", DISPATCH_METHOD);
  EXPECT_EQ(call(voice.get(), u"WaitUntilDone", DISPATCH_METHOD, {Variant(LONG{30000})}).boolVal, VARIANT_TRUE);
  ASSERT_TRUE(pumpUntil([&] { return sink->count(dispid::kEndStream) == 1; }));

  // An empty text with the purge flag queues no stream and so returns 0.
  Variant number = call(voice.get(), u"Speak", DISPATCH_METHOD, {Variant(u""), Variant(LONG{2})});
  EXPECT_EQ(number.lVal, 0);
  // Pumps for 200 ms so that any event the empty request might fire would have reached the sink.
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(sink->count(dispid::kStartStream), 1u);
  Variant status = call(voice.get(), u"Status", DISPATCH_PROPERTYGET);
  EXPECT_EQ(call(status.pdispVal, u"RunningState", DISPATCH_PROPERTYGET).lVal, SPRS_DONE);
  // The last queued stream stays the first request's, since the purge-only call queued none.
  EXPECT_EQ(call(status.pdispVal, u"LastStreamNumberQueued", DISPATCH_PROPERTYGET).lVal, 1);
  unadvise(cookie);
}

}  // namespace
}  // namespace sapitest
