// SpVoice: the client's voice object. As ISpVoice it serves C++ clients (the
// speech wrapper); as IDispatch with the connection point of
// DIID_ISpeechVoiceEvents it serves Automation clients (the reading
// application); see automation_ids.h. Requests are spoken on the voice's own
// audio thread (SpeakQueue); events reach the client on its own thread.
// Made by CoCreateInstance(CLSID_SpVoice) once the classes are registered
// (sapi_classes.h), or by createVoice.
#pragma once

#include <memory>
#include <mutex>
#include <span>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/sapi/audio_out.h"
#include "platform/sapi/automation_ids.h"
#include "platform/sapi/event_queue.h"
#include "platform/sapi/speak_queue.h"
#include "platform/sapi/thread_notifier.h"
#include "platform/sapi/voice_interfaces.h"

namespace kv::sapi {

class KV_COM_HIDDEN SpVoice final
    : public kv::com::ComObject<SpVoice, ISpVoice, kv::com::DispatchImpl<SpVoice, ISpeechVoice>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  SpVoice();
  HRESULT FinalConstruct();
  void FinalRelease();
  HRESULT queryOtherInterface(REFIID iid, void** object);
  static std::span<const kv::com::DispMember> dispatchMembers();

  // ISpNotifySource
  HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink* sink) override;
  HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK callback, WPARAM wParam, LPARAM lParam) override;
  // ISpEventSource
  HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG eventInterest, ULONGLONG queuedInterest) override;
  HRESULT STDMETHODCALLTYPE GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) override;
  // ISpVoice
  HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* output, BOOL allowFormatChanges) override;
  HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat** stream) override;
  HRESULT STDMETHODCALLTYPE Pause() override;
  HRESULT STDMETHODCALLTYPE Resume() override;
  HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken* token) override;
  HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken** token) override;
  HRESULT STDMETHODCALLTYPE Speak(LPCWSTR text, DWORD flags, ULONG* streamNumber) override;
  HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS* status, LPWSTR* bookmark) override;
  HRESULT STDMETHODCALLTYPE SetRate(LONG rate) override;
  HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) override;
  HRESULT STDMETHODCALLTYPE SetVolume(USHORT volume) override;
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) override;
  HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG timeoutMs) override;

  // Automation members (voice_automation.cpp). Object arguments come as
  // VARIANTs: an object, or Nothing (empty, null or a null object).
  HRESULT autoStatus(IDispatch** status);
  HRESULT autoGetVoice(IDispatch** token);
  HRESULT autoSetVoice(VARIANT token);
  HRESULT autoGetOutput(IDispatch** stream);
  HRESULT autoSetOutput(VARIANT stream);
  HRESULT autoGetRate(LONG* rate);
  HRESULT autoSetRate(LONG rate);
  HRESULT autoGetVolume(LONG* volume);
  HRESULT autoSetVolume(LONG volume);
  HRESULT autoGetAllowChanges(SHORT* allow);
  HRESULT autoSetAllowChanges(SHORT allow);
  HRESULT autoSpeak(BSTR text, LONG flags, LONG* streamNumber);
  HRESULT autoWaitUntilDone(LONG timeoutMs, SHORT* done);
  HRESULT autoGetVoices(BSTR required, BSTR optional, IDispatch** tokens);

 private:
  // Replaces the notifier (outside the lock: its end waits for its handler).
  void setNotifier(std::unique_ptr<ThreadNotifier> notifier);
  void runCallbacks();
  // Automation clients get their events on the thread that first speaks.
  void startAutomationEvents();
  void fireEvents(const std::atomic<bool>& alive);
  void fireEvent(const SPEVENT& event);
  HRESULT readTextFile(LPCWSTR name, std::u16string& text);

  kv::com::ConnectionPoint events_;
  EventQueue eventQueue_;
  std::unique_ptr<SpeakQueue> speakQueue_;

  std::mutex lock_;
  kv::com::ComPtr<ISpObjectToken> voice_;    // null: the default voice, looked up when needed
  kv::com::ComPtr<ISpStreamFormat> stream_;  // null: the audio device
  kv::com::ComPtr<AudioOut> audio_;
  WAVEFORMATEX audioFormat_;  // the device format taken when the output was set
  bool allowFormatChanges_ = true;
  bool automationAllow_ = true;
  LONG rate_ = 0;
  USHORT volume_ = 100;
  ULONG lastStream_ = 0;

  // Notification through a callback or sink, run on the client's thread.
  std::unique_ptr<ThreadNotifier> notifier_;
  kv::com::ComPtr<ISpNotifySink> sink_;
  SPNOTIFYCALLBACK callback_ = nullptr;
  WPARAM callbackWParam_ = 0;
  LPARAM callbackLParam_ = 0;
  bool automationEvents_ = false;
};

// A new voice for a client in this process (as CoCreateInstance would give).
HRESULT createVoice(kv::com::ComPtr<ISpVoice>& out);
// A new unbound stream (CLSID_SpStream).
HRESULT createStream(kv::com::ComPtr<ISpStream>& out);

}  // namespace kv::sapi
