// How the speech engine core's workers report to their client. Two roads:
//  - a notice (a kind) posted to the event window of the queue's owning
//    object, which fires the matching event on the object's own thread;
//  - a message sent to the process's client window (SetClientWindow), at
//    base B = WM_USER + the client's id: B + kind with the result code, and
//    B itself with a thread-end code when a worker thread ends.
// For one sound-card request of one segment the client window receives
// B + kProgress, then B (kSoundThreadEnd), then B + kSoundStatus (0).
#pragma once

#include <mutex>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win32/message.h"
#include "platform/win32/types.h"

namespace ttsnotice {

// Notice kinds, also the offsets of their client messages from B.
inline constexpr LONG kSoundStatus = 1;   // a sound-card request failed, or the queue finished
inline constexpr LONG kWavStatus = 17;    // the same for the WAV queue and synchronous renders
inline constexpr LONG kProgress = 0x402;  // one segment was spoken or rendered
// wParam of message B when a worker thread ends.
inline constexpr WPARAM kSoundThreadEnd = WM_USER + 2;
inline constexpr WPARAM kWavThreadEnd = WM_USER + 0x12;

}  // namespace ttsnotice

// The object whose notices a queue's workers deliver (the client's RVTTS
// object of the last enqueue). The engine and each queue hold a reference
// to it until another object takes over or the engine goes, so a notice
// never reaches a destroyed object. An object that must not be kept alive
// that way (released by its client while its speech goes on) hands the
// engine a small proxy that forgets it when it goes.
class INoticeOwner : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{3C7A9E52-1D84-4F6B-9A2E-6B0C5D8E41F7}");

  // Posts a notice to the owner's event window, when it still has one.
  // Called from worker threads.
  virtual void PostNotice(LONG kind) = 0;
  // The word base added to the positions of word events.
  virtual void AdvanceWordBase(LONG units) = 0;
  virtual void ResetWordBase() = 0;

 protected:
  ~INoticeOwner() = default;
};

// The client window of the process and its message base; the last setting
// from any object holds for all. No window (null) sends nothing.
void SetClientWindow(HWND window, LONG wmUserId);
HWND ClientWindow();
UINT ClientMessageBase();
// Sends B + offset (wParam, lParam) to the client window and waits until it
// is handled; 0 without a window.
LRESULT SendClientMessage(UINT offset, WPARAM wParam, LPARAM lParam);
