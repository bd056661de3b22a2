// CUniBig5Converter: the engine behind one KVUniBig5 handle, a CTaskPool
// whose line conversion is the outside Unicode-to-Big5 component's (a line
// the component leaves empty, or every line when it is not installed, stays
// as it was) and whose lines are joined with nothing between them.
//
// Notices go to the window of the object that last started a conversion
// (the owner): progress (kProgressNotice: current and total lines) and
// completion (kFinishedNotice: the engine's serial number). They are posted
// in either mode, never sent: a worker never waits for the owner's thread, so
// a caller that stops, waits for or closes an engine never waits on an event
// handler, and a handler may call back into the engine (ConvGetResult) at any
// time. The owner's thread reports them when it handles its messages.
// A finished notice names the engine by serial number, never by address: the
// result it reports waits in the engine's queue of finished results, and a
// notice that arrives after the engine was closed finds no engine and
// reports nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "convlib/notify/notify_wnd.h"
#include "convlib/unibig5/task_pool.h"
#include "convlib/unibig5/uni_big5_client.h"

class CUniBig5Converter : public CTaskPool {
 public:
  static constexpr LONG kProgressNotice = WM_USER + 2;
  static constexpr LONG kFinishedNotice = WM_USER + 3;

  CUniBig5Converter();
  ~CUniBig5Converter() override;

  // The window that receives the notices from now on (null: none).
  void SetOwner(CNotifyWnd* window);
  void SetPath(std::u16string_view folder);
  // Starts a conversion on an idle engine: a running one is stopped and
  // waited for first. An empty text ends at once with an empty result and no
  // notice.
  void Start(std::u16string_view text, bool sync);
  // The last finished conversion's result (empty while one runs).
  std::u16string GetResult() const;
  uint32_t Serial() const { return serial_; }
  const CUniBig5Client& Client() const { return client_; }

  // The oldest finished result of the engine with that serial number not yet
  // reported; false when the engine is gone or has none waiting.
  static bool TakeFinished(uint32_t serial, std::u16string& text);

  std::u16string ConvertOne(std::u16string_view line, CTaskThread& worker) override;
  std::u16string Separator() const override { return {}; }
  void OnProgress(LONG current, LONG total) override;
  void OnResult(const std::u16string& text) override;

 private:
  // Posts a notice to the owner's window; false when there is no owner or no
  // window.
  bool Notify(LONG kind, WPARAM wParam, LPARAM lParam);

  const uint32_t serial_;
  std::mutex ownerLock_;
  CNotifyWnd* owner_ = nullptr;  // ownerLock_
  std::mutex componentLock_;     // one worker at a time calls the component
  CUniBig5Client client_;
  std::u16string result_;                     // the pool lock
  std::deque<std::u16string> finishedQueue_;  // the pool lock
};
