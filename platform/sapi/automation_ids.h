// The Automation face of the speech platform: the dispinterfaces of its
// objects and the DISPIDs of their members and events. Names are matched
// ignoring case; the numbers are fixed here for clients that call by DISPID
// and for event sinks, which are called by DISPID only.
//
// SpVoice ("SAPI.SpVoice"):
//   Status (get)                                  -> a voice status object
//   Voice (get; put/putref a token object)
//   AudioOutputStream (get; put/putref an SpFileStream, the audio object or
//     Nothing): setting a closed file stream returns the voice to its
//     default audio output
//   Rate (get/put, -10..10), Volume (get/put, 0..100)
//   AllowAudioOutputFormatChangesOnNextSet (get/put, boolean; default True)
//   Speak(text, flags) -> stream number
//   Pause(), Resume()
//   WaitUntilDone(milliseconds, -1 without limit) -> True when done
//   GetVoices(required, optional) -> token collection (Count, Item(i))
// Events of SpVoice (dispinterface DIID_ISpeechVoiceEvents), arguments in
// declaration order; a stream position is a VT_I4 (VT_R8 beyond 2^31 - 1):
//   StartStream(stream, position), EndStream(stream, position),
//   VoiceChange(stream, position, token object),
//   Bookmark(stream, position, name, id),
//   Word(stream, position, character position, length),
//   Sentence(stream, position, character position, length),
//   Phoneme(stream, position, duration ms, next phone, feature, current phone)
//     (the phone ids VT_I2),
//   Viseme(stream, position, duration ms, next viseme, feature, current viseme).
// SpFileStream ("SAPI.SpFileStream"): Format (get), Open(path, mode, pump)
//   with mode 3 (create for write; 2 the same), Close().
// Format objects: Type (get/put, stream-format number 4..39).
// Token objects: Id (get), GetDescription(locale), GetAttribute(name).
#pragma once

#include "platform/com/dispatch.h"

namespace kv::sapi::dispid {

// SpVoice
constexpr DISPID kStatus = 1;
constexpr DISPID kVoice = 2;
constexpr DISPID kAudioOutputStream = 3;
constexpr DISPID kRate = 4;
constexpr DISPID kVolume = 5;
constexpr DISPID kAllowFormatChanges = 6;
constexpr DISPID kSpeak = 10;
constexpr DISPID kPause = 11;
constexpr DISPID kResume = 12;
constexpr DISPID kWaitUntilDone = 13;
constexpr DISPID kGetVoices = 14;

// Events of SpVoice: the numbers of the events themselves.
constexpr DISPID kStartStream = 1;
constexpr DISPID kEndStream = 2;
constexpr DISPID kVoiceChange = 3;
constexpr DISPID kBookmark = 4;
constexpr DISPID kWord = 5;
constexpr DISPID kPhoneme = 6;
constexpr DISPID kSentence = 7;
constexpr DISPID kViseme = 8;

// SpFileStream and the audio object
constexpr DISPID kFormat = 1;
constexpr DISPID kOpen = 100;
constexpr DISPID kClose = 101;

// Format objects
constexpr DISPID kType = 1;

// Token objects and collections
constexpr DISPID kId = 1;
constexpr DISPID kGetDescription = 2;
constexpr DISPID kGetAttribute = 3;
constexpr DISPID kCount = 1;
constexpr DISPID kItem = DISPID_VALUE;

// Voice status objects
constexpr DISPID kCurrentStreamNumber = 1;
constexpr DISPID kLastStreamNumberQueued = 2;
constexpr DISPID kLastHResult = 3;
constexpr DISPID kRunningState = 4;
constexpr DISPID kInputWordPosition = 5;
constexpr DISPID kInputWordLength = 6;
constexpr DISPID kInputSentencePosition = 7;
constexpr DISPID kInputSentenceLength = 8;
constexpr DISPID kLastBookmark = 9;
constexpr DISPID kLastBookmarkId = 10;
constexpr DISPID kPhonemeId = 11;
constexpr DISPID kVisemeId = 12;

}  // namespace kv::sapi::dispid

// The event dispinterface that SpVoice's connection point offers.
inline constexpr IID DIID_ISpeechVoiceEvents = kv::com::guid("{BD3D97A6-ECD6-41EB-8C10-7DDEB42B8E6B}");

// The dual interfaces of the Automation objects (IDispatch only).
class ISpeechVoice : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{3708A784-83FC-4061-9AD7-F97AA8D1960A}");

 protected:
  ~ISpeechVoice() = default;
};

class ISpeechFileStream : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{63F4232F-3BCB-478C-9CA7-B391C85024E4}");

 protected:
  ~ISpeechFileStream() = default;
};

class ISpeechAudioOut : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{0E04BC23-2EFA-459B-92B7-4E4C62F39E57}");

 protected:
  ~ISpeechAudioOut() = default;
};

class ISpeechAudioFormat : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{31619C53-077F-47DA-B560-CA3681751431}");

 protected:
  ~ISpeechAudioFormat() = default;
};

class ISpeechObjectToken : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{0627213F-206E-488A-B6D0-8699D9200AAF}");

 protected:
  ~ISpeechObjectToken() = default;
};

class ISpeechObjectTokens : public IDispatch {
 public:
  static constexpr IID iid = kv::com::guid("{38AA250F-8550-4014-AB4F-59723123F9B1}");

 protected:
  ~ISpeechObjectTokens() = default;
};
