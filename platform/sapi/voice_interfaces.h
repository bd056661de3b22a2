// The client side's COM interfaces: the voice that speaks text (ISpVoice),
// where its events are announced and fetched (ISpNotifySource,
// ISpEventSource), and the streams it speaks into (ISpStreamFormat,
// ISpStream). Plain abstract classes in slot order with their `iid`, as in
// sapi_interfaces.h; only the members the suite's clients call exist.
#pragma once

#include "platform/sapi/sapi_interfaces.h"
#include "platform/win32/types.h"

// Classes of the speech platform. CLSID_SpVoice is the number the suite's
// clients create; the stream classes are this layer's own.
inline constexpr CLSID CLSID_SpVoice = kv::com::guid("{96749377-3391-11D2-9EE3-00C04F797396}");
inline constexpr CLSID CLSID_SpStream = kv::com::guid("{B196DBBB-E3AB-4C29-A0D5-F20B53FCC747}");
inline constexpr CLSID CLSID_SpFileStream = kv::com::guid("{30DB2355-332A-4666-BBEF-DE6E7EE9414B}");

// A voice's state (GetStatus).
enum SPRUNSTATE : DWORD {
  SPRS_DONE = 1,         // nothing queued or speaking
  SPRS_IS_SPEAKING = 2,  // a request is being spoken
};

// What a voice reports of itself. Positions are those of the last word and
// sentence heard (for a stream: written), in UTF-16 units of the request's
// text.
struct SPVOICESTATUS {
  ULONG ulCurrentStream = 0;
  ULONG ulLastStreamQueued = 0;
  HRESULT hrLastResult = 0;
  DWORD dwRunningState = SPRS_DONE;
  ULONG ulInputWordPos = 0;
  ULONG ulInputWordLen = 0;
  ULONG ulInputSentPos = 0;
  ULONG ulInputSentLen = 0;
  LONG lBookmarkId = 0;
  SPPHONEID PhonemeId = 0;
  WORD VisemeId = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};

// How BindToFile opens its file. Only the two creating modes are offered:
// the suite's clients write WAV files and never read them back this way.
enum SPFILEMODE : INT {
  SPFM_OPEN_READONLY = 0,
  SPFM_OPEN_READWRITE = 1,
  SPFM_CREATE = 2,
  SPFM_CREATE_ALWAYS = 3,
};

// Every text-to-speech event but the audio level, which no client asks for:
// the default interest of a voice.
inline constexpr ULONGLONG SPFEI_ALL_TTS_EVENTS = SPFEI(SPEI_START_INPUT_STREAM) | SPFEI(SPEI_END_INPUT_STREAM) |
                                                  SPFEI(SPEI_VOICE_CHANGE) | SPFEI(SPEI_TTS_BOOKMARK) |
                                                  SPFEI(SPEI_WORD_BOUNDARY) | SPFEI(SPEI_PHONEME) |
                                                  SPFEI(SPEI_SENTENCE_BOUNDARY) | SPFEI(SPEI_VISEME);

// A callback for notifications; runs on the thread that registered it.
using SPNOTIFYCALLBACK = void (*)(WPARAM wParam, LPARAM lParam);

// Told that events are waiting; runs on the thread that registered it.
class ISpNotifySink : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{B579E543-97A9-4A4F-A84B-5F6B69BEF3E3}");
  virtual HRESULT STDMETHODCALLTYPE Notify() = 0;

 protected:
  ~ISpNotifySink() = default;
};

// How a client learns that events are waiting. One way at a time: each call
// replaces the previous one; a null window, callback or sink switches
// notification off.
class ISpNotifySource : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{EA79911E-7F87-489D-8A8E-B7F61876BB68}");

  virtual HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink* sink) = 0;
  // Posts `msg` with `wParam`, `lParam` to the window; the window's thread
  // then fetches the events.
  virtual HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK callback, WPARAM wParam,
                                                              LPARAM lParam) = 0;

 protected:
  ~ISpNotifySource() = default;
};

// Events as SPEVENT records. A string parameter (a bookmark) is a copy from
// CoTaskMemAlloc and a token parameter holds a reference: the caller frees
// them, with kv::sapi::clearSpEvent.
class ISpEventSource : public ISpNotifySource {
 public:
  static constexpr IID iid = kv::com::guid("{AC0D8FE6-C603-44E0-80CC-B286C59FC53D}");

  // `eventInterest`: the SPFEI bits that notify; `queuedInterest`: those kept
  // for GetEvents, a part of the first (E_INVALIDARG otherwise, or for bits
  // that are no text-to-speech event).
  virtual HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG eventInterest, ULONGLONG queuedInterest) = 0;
  // Takes up to `count` events, oldest first; S_FALSE when fewer were there.
  virtual HRESULT STDMETHODCALLTYPE GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) = 0;

 protected:
  ~ISpEventSource() = default;
};

// Audio in one wave format: a voice writes into it.
class ISpStreamFormat : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{2690BB98-BEB1-43CA-A286-9C153AA043BB}");

  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) = 0;
  // The format (SPDFID_WaveFormatEx and a WAVEFORMATEX from CoTaskMemAlloc);
  // SPERR_UNINITIALIZED when the stream has none yet.
  virtual HRESULT STDMETHODCALLTYPE GetFormat(GUID* formatId, WAVEFORMATEX** format) = 0;

 protected:
  ~ISpStreamFormat() = default;
};

// A stream bound to a WAV file: the file has the 46-byte header and the sizes
// of what was written once the stream is closed (or released).
class ISpStream : public ISpStreamFormat {
 public:
  static constexpr IID iid = kv::com::guid("{BF940E32-953B-4048-B0F1-5175746F50BD}");

  // SPFM_CREATE or SPFM_CREATE_ALWAYS with SPDFID_WaveFormatEx and a PCM
  // format of 8 or 16 bits, 1 or 2 channels. SPERR_ALREADY_INITIALIZED when
  // bound; SPERR_UNSUPPORTED_FORMAT for another format, E_INVALIDARG for
  // another mode. The event interest is accepted and not used.
  virtual HRESULT STDMETHODCALLTYPE BindToFile(LPCWSTR fileName, SPFILEMODE mode, const GUID* formatId,
                                               const WAVEFORMATEX* format, ULONGLONG eventInterest) = 0;
  // Completes the file; S_OK also when nothing is bound.
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;

 protected:
  ~ISpStream() = default;
};

// A voice: speaks text through the engine of its voice token into the
// default audio output or a stream, one request after the other, on an audio
// thread of its own.
class ISpVoice : public ISpEventSource {
 public:
  static constexpr IID iid = kv::com::guid("{6544194B-7233-4587-8752-220EC94EF888}");

  // `output`: an ISpStreamFormat from this layer (a bound stream, or the
  // default audio object), or null for the default audio output. With
  // `allowFormatChanges` the default output takes the engine's format;
  // without it, the format it had when it was set. A stream keeps its own.
  // SPERR_UNINITIALIZED for a stream that is not bound, E_INVALIDARG for
  // another object.
  virtual HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* output, BOOL allowFormatChanges) = 0;
  // The stream set, or the voice's default audio object.
  virtual HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat** stream) = 0;
  // Pauses count: speech goes on after as many Resume calls as Pause calls.
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual HRESULT STDMETHODCALLTYPE Resume() = 0;
  // Null returns to the default voice.
  virtual HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken** token) = 0;
  // Queues `text` (null with SPF_PURGEBEFORESPEAK only purges). Without
  // SPF_ASYNC returns when the request is spoken. `streamNumber` (may be
  // null) numbers the request from 1.
  virtual HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* streamNumber) = 0;
  // `bookmark` (may be null): the last bookmark heard, from CoTaskMemAlloc.
  virtual HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS* status, LPWSTR* bookmark) = 0;
  // −10..10, else E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE SetRate(LONG rate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) = 0;
  // 0..100, else E_INVALIDARG.
  virtual HRESULT STDMETHODCALLTYPE SetVolume(USHORT volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) = 0;
  // S_OK when everything queued is spoken, S_FALSE after `timeoutMs`
  // (INFINITE waits). Messages sent to the waiting thread are handled
  // meanwhile.
  virtual HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG timeoutMs) = 0;

 protected:
  ~ISpVoice() = default;
};
