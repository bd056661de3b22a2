/*
 * Binds CTaskPool to CUniBig5Client. Each non-empty line goes whole to the component under
 * componentLock_, and a line that comes back empty is kept as it was. Progress and the final text
 * are posted to the owner window. OnResult also stores the text and queues a copy, which the
 * window's thread takes with TakeFinished by the engine's serial. A global registry maps serials
 * to live engines, so a notice that outlives its engine finds nothing.
 */
#include "convlib/unibig5/uni_big5_converter.h"

#include <atomic>
#include <unordered_map>

#include "convlib/helpers/reg_key_reader.h"

namespace {

// The live engines by serial number, so that a notice can name an engine
// without holding its address.
struct Registry {
  std::mutex lock;
  std::unordered_map<uint32_t, CUniBig5Converter*> engines;
  std::atomic<uint32_t> next{1};
};

Registry& registry() {
  static Registry r;
  return r;
}

// Skips 0 when the counter wraps, so no engine gets serial 0.
uint32_t newSerial() {
  uint32_t serial;
  do {
    serial = registry().next.fetch_add(1, std::memory_order_relaxed);
  } while (serial == 0);
  return serial;
}

}  // namespace

CUniBig5Converter::CUniBig5Converter() : serial_(newSerial()) {
  SetWorkerCount(CConvertorKey().GetMaxThreadNum());
  std::lock_guard guard(registry().lock);
  registry().engines[serial_] = this;
}

// Leaving the registry first makes TakeFinished fail for notices still queued. Clearing the owner
// stops further posts before the workers end.
CUniBig5Converter::~CUniBig5Converter() {
  {
    std::lock_guard guard(registry().lock);
    registry().engines.erase(serial_);
  }
  SetOwner(nullptr);
  // End the workers while this part of the engine still stands: their hooks
  // are this class's.
  StopAll(false);
  ReleaseWorkers();
}

void CUniBig5Converter::SetOwner(CNotifyWnd* window) {
  std::lock_guard guard(ownerLock_);
  owner_ = window;
}

void CUniBig5Converter::SetPath(std::u16string_view folder) {
  std::lock_guard guard(componentLock_);
  client_.SetPath(folder);
}

// A running conversion is stopped and waited for before result_ is cleared, so its OnResult cannot
// overwrite the new run's empty result.
void CUniBig5Converter::Start(std::u16string_view text, bool sync) {
  if (IsRunning()) {
    StopAll(false);
    WaitUntilDone();
  }
  {
    std::lock_guard guard(lock_);
    result_.clear();
  }
  SetSynchronous(sync);
  StartConversion(text);
}

std::u16string CUniBig5Converter::GetResult() const {
  std::lock_guard guard(lock_);
  return result_;
}

// The registry lock stays held while the pool lock is taken, so the engine cannot leave the
// registry and be destroyed in between. Each call takes one text, in posting order.
bool CUniBig5Converter::TakeFinished(uint32_t serial, std::u16string& text) {
  Registry& r = registry();
  std::lock_guard guard(r.lock);
  auto it = r.engines.find(serial);
  if (it == r.engines.end()) return false;
  CUniBig5Converter& engine = *it->second;
  std::lock_guard poolGuard(engine.lock_);
  if (engine.finishedQueue_.empty()) return false;
  text = std::move(engine.finishedQueue_.front());
  engine.finishedQueue_.pop_front();
  return true;
}

std::u16string CUniBig5Converter::ConvertOne(std::u16string_view line, CTaskThread& /*worker*/) {
  std::u16string converted;
  {
    std::lock_guard guard(componentLock_);
    converted = client_.Convert(line);
  }
  return converted.empty() ? std::u16string(line) : converted;
}

bool CUniBig5Converter::Notify(LONG kind, WPARAM wParam, LPARAM lParam) {
  CNotifyWnd* owner;
  {
    std::lock_guard guard(ownerLock_);
    owner = owner_;
  }
  if (!owner) return false;
  return owner->PostNotice(kind, wParam, lParam);
}

void CUniBig5Converter::OnProgress(LONG current, LONG total) {
  Notify(kProgressNotice, static_cast<WPARAM>(current), static_cast<LPARAM>(total));
}

void CUniBig5Converter::OnResult(const std::u16string& text) {
  {
    std::lock_guard guard(lock_);
    result_ = text;
    finishedQueue_.push_back(text);
  }
  // When the notice cannot be posted, the text just queued is taken back, so the queue holds one
  // text per pending notice.
  if (!Notify(kFinishedNotice, 0, static_cast<LPARAM>(serial_))) {
    // Nobody will ask for it.
    std::lock_guard guard(lock_);
    if (!finishedQueue_.empty()) finishedQueue_.pop_back();
  }
}
