// The COM interfaces between a text-to-speech engine, its voice token and the
// client side that drives it: data keys and tokens over the registry, the
// engine and the site it writes its audio and events to. Each is a plain
// abstract class in slot order (after IUnknown's three), with its `iid`.
#pragma once

#include "platform/com/unknown.h"
#include "platform/sapi/sapi_types.h"

// Result codes of the speech layer (facility ITF, 0x8004_5xxx).
constexpr HRESULT SPERR_UNINITIALIZED = kv::com::detail::hr(0x80045001);
constexpr HRESULT SPERR_ALREADY_INITIALIZED = kv::com::detail::hr(0x80045002);
constexpr HRESULT SPERR_UNSUPPORTED_FORMAT = kv::com::detail::hr(0x80045003);
constexpr HRESULT SPERR_INVALID_FLAGS = kv::com::detail::hr(0x80045004);
constexpr HRESULT SPERR_DEVICE_BUSY = kv::com::detail::hr(0x80045006);
constexpr HRESULT SPERR_TTS_ENGINE_EXCEPTION = kv::com::detail::hr(0x80045012);
constexpr HRESULT SPERR_NO_MORE_ITEMS = kv::com::detail::hr(0x80045039);
constexpr HRESULT SPERR_NOT_FOUND = kv::com::detail::hr(0x8004503A);
constexpr HRESULT SPERR_XML_BAD_SYNTAX = kv::com::detail::hr(0x80045042);

// Data format ids of a stream: wave audio described by a WAVEFORMATEX, or text.
inline constexpr GUID SPDFID_WaveFormatEx = kv::com::guid("{C31ADBAE-527F-4FF5-A230-F62BB61FF70C}");
inline constexpr GUID SPDFID_Text = kv::com::guid("{7CEEF9F9-3D13-11D2-9EE7-00C04F797396}");

// What an engine is asked to skip (GetSkipInfo).
enum SPVSKIPTYPE : INT {
  SPVST_SENTENCE = 1,
};

// A key of values and sub-keys (a registry key under a token). Strings come
// back in memory from CoTaskMemAlloc; the caller frees them. A missing value
// or key gives SPERR_NOT_FOUND; the end of an enumeration SPERR_NO_MORE_ITEMS.
// A null or empty value name means the key's default value.
class ISpDataKey : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{14056581-E16C-11D2-BB90-00C04F8EE6C0}");

  virtual HRESULT STDMETHODCALLTYPE SetData(LPCWSTR valueName, ULONG size, const BYTE* data) = 0;
  // `size` in: the buffer's size; out: the value's size.
  virtual HRESULT STDMETHODCALLTYPE GetData(LPCWSTR valueName, ULONG* size, BYTE* data) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR valueName, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR valueName, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR valueName, DWORD value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR valueName, DWORD* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR subKeyName, ISpDataKey** subKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR subKeyName, ISpDataKey** subKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR subKeyName) = 0;
  virtual HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR valueName) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumKeys(ULONG index, LPWSTR* subKeyName) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumValues(ULONG index, LPWSTR* valueName) = 0;

 protected:
  ~ISpDataKey() = default;
};

// A voice token: the data key of one installed voice, known by its id (the
// full registry path), described by its default value, with an "Attributes"
// sub-key that searches match against.
class ISpObjectToken : public ISpDataKey {
 public:
  static constexpr IID iid = kv::com::guid("{14056589-E16C-11D2-BB90-00C04F8EE6C0}");

  // "HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Speech\Voices\Tokens\<name>".
  virtual HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) = 0;
  // The value named by the language id in hex ("404") when there is one,
  // else the default value of the token key.
  virtual HRESULT STDMETHODCALLTYPE GetDescription(LANGID language, LPWSTR* description) = 0;
  // Creates the object that the token's "CLSID" value names and, when it
  // takes a token (ISpObjectWithToken), hands it this token.
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, DWORD context, REFIID iid, void** object) = 0;
  // Whether the token meets every attribute of "Name=...;Language=...".
  virtual HRESULT STDMETHODCALLTYPE MatchesAttributes(LPCWSTR attributes, BOOL* matches) = 0;

 protected:
  ~ISpObjectToken() = default;
};

// An object made from a token (an engine) is given its token once.
class ISpObjectWithToken : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{5B559F40-E952-11D2-BB91-00C04F8EE6C0}");

  virtual HRESULT STDMETHODCALLTYPE SetObjectToken(ISpObjectToken* token) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetObjectToken(ISpObjectToken** token) = 0;

 protected:
  ~ISpObjectWithToken() = default;
};

// Where events go. The sink copies what it keeps (strings, blocks), so the
// caller may free its own event parameters once AddEvents returns.
class ISpEventSink : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{BE7A9CC9-5F9E-11D2-960F-00C04F8EE628}");

  virtual HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* events, ULONG count) = 0;
  // The events the client wants, as SPFEI bits; others need not be sent.
  virtual HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* interest) = 0;

 protected:
  ~ISpEventSink() = default;
};

// The site an engine speaks into during one Speak: audio, events, and the
// client's requests (abort, skip, rate, volume) that it polls for.
class ISpTTSEngineSite : public ISpEventSink {
 public:
  static constexpr IID iid = kv::com::guid("{9880499B-CCE9-11D2-B503-00C04F797396}");

  // SPVES_* bits: what the client asked since the engine last read it.
  virtual DWORD STDMETHODCALLTYPE GetActions() = 0;
  // Audio in the format the engine was given; `written` may be null.
  virtual HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) = 0;
  // -10..10; reading it clears the SPVES_RATE request.
  virtual HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) = 0;
  // 0..100; reading it clears the SPVES_VOLUME request.
  virtual HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* type, LONG* items) = 0;
  // Ends a skip request with the count of items actually skipped.
  virtual HRESULT STDMETHODCALLTYPE CompleteSkip(LONG skipped) = 0;

 protected:
  ~ISpTTSEngineSite() = default;
};

// A text-to-speech engine. Speak runs synchronously on the caller's thread
// and returns when the fragments are spoken or the site asked it to abort.
class ISpTTSEngine : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{A74D7C8E-4CC5-4F2F-A6EB-804DEE18500E}");

  virtual HRESULT STDMETHODCALLTYPE Speak(DWORD speakFlags, REFGUID formatId, const WAVEFORMATEX* format,
                                          const SPVTEXTFRAG* fragments, ISpTTSEngineSite* site) = 0;
  // The format the engine will write, given the one the client would like
  // (either may be null); `outFormat` is allocated with CoTaskMemAlloc.
  virtual HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID* targetFormatId, const WAVEFORMATEX* target,
                                                    GUID* outFormatId, WAVEFORMATEX** outFormat) = 0;

 protected:
  ~ISpTTSEngine() = default;
};
