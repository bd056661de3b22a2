// CTtsFacade: the process-wide engine facade of the speech wrapper. Every
// call of every RVTTS object in the process reaches the one speech engine
// core through it. It makes the engine on first use (and again on the next
// use when it could not be made), keeps the switch for error message boxes
// and shows the texts of the result codes (ShowLastError).
//
// The facade lives as long as the library: objects come and go, the facade
// and its engine stay, so releasing one object never leaves another without
// its engine.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "wrapper/core/tts_engine.h"

class CTtsFacade {
 public:
  CTtsFacade() = default;
  // Destroys the engine: its speech is broken and its workers waited for.
  ~CTtsFacade();
  CTtsFacade(const CTtsFacade&) = delete;
  CTtsFacade& operator=(const CTtsFacade&) = delete;

  // The process's facade.
  static CTtsFacade& Process();

  // The engine, made when missing; null when it cannot be made.
  CTtsEngine* Engine();
  // The engine when it exists; never makes it.
  CTtsEngine* ExistingEngine();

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
  std::unique_ptr<CTtsEngine> engine_;
};
