/*
 * Keeps the single engine for the process: Engine() creates it lazily under the lock, and
 * AddObject and RemoveObject count client objects. When the count drops to zero the engine is
 * moved out and destroyed outside the lock. The error-box switch is kept here too, so an engine
 * made later starts with it.
 */
#include "wrapper/core/tts_facade.h"

#include <exception>

#include "platform/base/diagnostics.h"
#include "platform/win32/message_box.h"

CTtsFacade::~CTtsFacade() {
  std::lock_guard g(lock_);
  if (engine_) {
    kv::diagnostic("talkcore", "speech objects were not released before the end; their engine is left as it is");
    (void)engine_.release();
  }
}

void CTtsFacade::AddObject() {
  std::lock_guard g(lock_);
  ++objects_;
}

void CTtsFacade::RemoveObject() {
  std::unique_ptr<CTtsEngine> engine;
  {
    std::lock_guard g(lock_);
    // The objects_ > 0 test keeps extra removals from making the count negative. The engine is
    // moved out only when the count reaches exactly zero.
    if (objects_ > 0 && --objects_ == 0) engine = std::move(engine_);
  }
  // Outside the lock: the engine's end waits for its workers and handles
  // the messages they send meanwhile.
  engine.reset();
}

CTtsFacade& CTtsFacade::Process() {
  static CTtsFacade facade;
  return facade;
}

CTtsEngine* CTtsFacade::Engine() {
  std::lock_guard g(lock_);
  if (!engine_) {
    try {
      engine_ = std::make_unique<CTtsEngine>();
      // A new engine is given the facade's switch, so EnableErrMsg calls made before it existed
      // still hold.
      engine_->EnableErrMsg(errorBoxes_.load());
    } catch (const std::exception& e) {
      kv::diagnostic("talkcore", std::string("the speech engine cannot be made: ") + e.what());
    } catch (...) {
      kv::diagnostic("talkcore", "the speech engine cannot be made");
    }
  }
  // When construction throws, engine_ stays null, so the next call tries again.
  return engine_.get();
}

CTtsEngine* CTtsFacade::ExistingEngine() {
  std::lock_guard g(lock_);
  return engine_.get();
}

void CTtsFacade::EnableErrMsg(LONG flag) {
  // The switch is stored before Engine() is called, so a failed engine creation still keeps it.
  // This call creates the engine when it is missing.
  errorBoxes_.store(flag == 1 ? 1 : 0);
  if (CTtsEngine* engine = Engine()) engine->EnableErrMsg(flag);
}

void CTtsFacade::ShowLastError(LONG code) {
  if (code == 0) {
    MessageBoxW(nullptr, u"All Done\uFF01", u"Talkcore", MB_OK);
    return;
  }
  if (CTtsEngine* engine = Engine()) {
    engine->ShowError(code);
    return;
  }
  MessageBoxW(nullptr, u"", u"Talkcore", MB_OK | MB_ICONERROR);
}
