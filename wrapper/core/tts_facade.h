// CTtsFacade: the process-wide engine facade of the speech wrapper. Every
// call of every RVTTS object in the process reaches the one speech engine
// core through it. It makes the engine on first use (and again on the next
// use when it could not be made), keeps the switch for error message boxes
// and shows the texts of the result codes (ShowLastError).
//
// The facade lives as long as the library and is never taken from an
// object: releasing one object never leaves another without its engine.
// The engine lives while objects do: when the last object goes, its thread
// destroys the engine (its speech broken, its workers waited for), so no
// worker outlives the clients and the library can be unloaded; the next
// object starts a new engine with the settings of the registry.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "wrapper/core/tts_engine.h"

class CTtsFacade {
 public:
  CTtsFacade() = default;
  // An engine still alive here belongs to objects that were never released
  // (the process is ending): it is left alone, since the threads and
  // message queues its end would need may be gone already.
  ~CTtsFacade();
  CTtsFacade(const CTtsFacade&) = delete;
  CTtsFacade& operator=(const CTtsFacade&) = delete;

  // The process's facade.
  static CTtsFacade& Process();

  // The engine, made when missing; null when it cannot be made.
  CTtsEngine* Engine();
  // The engine when it exists; never makes it.
  CTtsEngine* ExistingEngine();

  // An object begins or ends its life; the end of the last one destroys
  // the engine.
  void AddObject();
  void RemoveObject();

  // Error boxes on when `flag` is 1, in the facade and the engine.
  void EnableErrMsg(LONG flag);
  LONG ErrorBoxes() const { return errorBoxes_.load(); }
  // Always shows a box: "All Done！" for 0, an engine text with an OK button,
  // else the text of the voice that spoke last in an error box (empty for a
  // code without a text).
  void ShowLastError(LONG code);

 private:
  std::atomic<LONG> errorBoxes_{0};
  std::mutex lock_;
  long objects_ = 0;
  std::unique_ptr<CTtsEngine> engine_;
};
