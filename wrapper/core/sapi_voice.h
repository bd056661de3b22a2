// CSapiVoice: one SAPI voice of the speech engine core. It chooses the
// installed voice that meets its required attribute string
// ("Name=KV Arden;Language=404"), speaks one segment to the default audio
// output or into a WAV file in its stream format, passes the voice's events
// to a client window, and turns SAPI failures into the voice codes -1..-10
// (result_codes.h). The engine owns two: the Chinese voice (language flag 1)
// and the English partner voice (language flag 0).
//
// Threads: a voice is used by the sound-card worker, the WAV workers, the
// caller of a synchronous render and the client thread. The voice lock (the
// mutex of a sync bundle) serialises SpeakToAudio and SpeakToFile; Purge,
// Pause, Resume, rate and volume do not take it, so a purge from the client
// thread cuts a segment that a worker is speaking. The SAPI voice is made by
// the first thread that needs it; COM is initialised on every thread that
// uses the voice.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/com/unknown.h"
#include "platform/sapi/voice_interfaces.h"
#include "wrapper/core/sync_bundle.h"

class CSapiVoice {
 public:
  // The attribute string of a new voice: it meets no voice ("Name " is not
  // an attribute) until the engine gives it one.
  static constexpr char16_t kInitialAttributes[] = u"Name =KV Arden";
  // Attribute strings hold at most this many characters.
  static constexpr size_t kMaxAttributeChars = 259;
  // Notifications are this message to the client's window.
  static constexpr UINT kNotifyMessage = 0x8000;  // WM_APP

  // `language`: 1 for the Chinese voice, 0 for the English voice.
  CSapiVoice(LONG language, LONG outputFormat);
  virtual ~CSapiVoice();
  CSapiVoice(const CSapiVoice&) = delete;
  CSapiVoice& operator=(const CSapiVoice&) = delete;

  // Makes the SAPI voice when it does not exist yet, after making COM usable
  // on the calling thread: 0, -1 (COM) or -2 (the voice object).
  LONG Create();

  // False (nothing changed) for a text longer than kMaxAttributeChars.
  bool SetAttributes(std::u16string_view text);
  std::u16string Attributes() const;
  void SetOutputFormat(LONG format) { m_outputFormat.store(format); }
  LONG OutputFormat() const { return m_outputFormat.load(); }
  void SetXmlFlag(LONG flag) { m_xmlFlag.store(flag); }
  LONG XmlFlag() const { return m_xmlFlag.load(); }
  LONG LanguageFlag() const { return m_language; }
  HRESULT LastHResult() const { return m_lastHr.load(); }

  // From now on the voice posts kNotifyMessage to `window` when events wait,
  // and keeps every text-to-speech event for GetEvents. A handle that is not
  // a window changes nothing (notification cannot be switched off again).
  void EnableNotify(HWND window);

  // Stops what the voice is speaking (when it exists), and a SpeakToAudio
  // that is waiting for the voice lock now never starts.
  void Purge();
  // Speaks `text` to the default audio output and waits until it is heard
  // or purged: 0 or a voice code.
  LONG SpeakToAudio(std::u16string_view text);
  // Speaks `text` into the WAV file `path` in the voice's output format: 0
  // or a voice code; -10 without creating anything for format 0. The voice
  // gets its previous output back afterwards.
  LONG SpeakToFile(std::u16string_view text, std::u16string_view path);

  // Hold the voice lock across several calls of the calling thread (the
  // lock is recursive): meanwhile no other thread speaks or renders with
  // the voice.
  void LockSpeech() { m_lock.WaitMutex(); }
  void UnlockSpeech() { m_lock.ReleaseMutex(); }

  // Passed on to the SAPI voice (made first when needed); SAPI refuses a rate
  // outside -10..10 and a volume above 100.
  HRESULT Pause();
  HRESULT Resume();
  HRESULT SetRate(LONG rate);
  HRESULT SetVolume(USHORT volume);

  // The SAPI voice, for fetching its events and status; null before Create.
  kv::com::ComPtr<ISpVoice> Voice() const;

  // The text of a voice code with this voice's last failure and attribute
  // string; empty for other codes. ShowError shows it in an error box.
  std::u16string ErrorText(LONG code) const;
  void ShowError(LONG code) const;

 protected:
  // Makes the SAPI voice object (an SpVoice of the SAPI layer).
  virtual HRESULT MakeVoice(kv::com::ComPtr<ISpVoice>& voice);

 private:
  // Under the voice lock: purges, chooses the voice that meets the attribute
  // string, speaks and waits: 0, -3 or -4. Nothing is spoken, or the speech
  // is cut, when Purge was called after the purge count was `purges`.
  LONG SpeakCore(ISpVoice* voice, std::u16string_view text, DWORD flags, ULONG purges);
  LONG Fail(LONG code, HRESULT hr);

  CSyncBundle m_lock{CSyncBundle::kMutex};
  std::atomic<LONG> m_xmlFlag{1};
  const LONG m_language;
  std::atomic<HRESULT> m_lastHr{0};
  std::atomic<ULONG> m_purges{0};
  std::atomic<LONG> m_outputFormat;

  mutable std::mutex m_state;  // guards the two below
  kv::com::ComPtr<ISpVoice> m_voice;
  std::u16string m_attributes = kInitialAttributes;
};
