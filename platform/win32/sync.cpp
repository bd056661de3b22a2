/*
 * Implements the Win32 event, mutex, semaphore and critical-section calls on top of Waitable
 * objects and the process handle table. Each object keeps its state either in its own fields,
 * guarded by the kernel lock, when unnamed, or in the shared words of a NamedObject, read and
 * written under that hold's state lock, when named. Create calls register an unnamed object
 * directly, or pass a factory lambda to createNamed/openNamed that receives the hold and whether
 * it is fresh; only a fresh hold gets its shared words initialised. Waits call tryTake and
 * undoTake, while set and release calls change state under the kernel lock and then wake waiters.
 * A thread-local list of owned mutexes lets an ending thread mark them abandoned.
 */
#include "platform/win32/sync.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/named_object.h"
#include "platform/win32/thread.h"

namespace kv::win32 {
namespace {

// Events. A named event keeps its state in the shared words:
// [0] signalled, [1] manual reset.
class Event : public Waitable {
 public:
  // Only an unnamed event stores its initial state here. A named one keeps it in the shared words,
  // which initShared fills only for a fresh object, so an event attached to an existing name sees
  // whatever state is already shared.
  Event(bool manual, bool initial, std::shared_ptr<NamedObject> named) : named_(std::move(named)), manual_(manual) {
    if (!named_) signalled_ = initial;
  }
  // Sets the shared state of a fresh named event (before anyone sees it).
  void initShared(bool initial) {
    named_->words()[0] = initial ? 1 : 0;
    // Word [1] is how CreateEventW on an existing name and OpenEventW learn the reset mode, since
    // they cannot take it from their arguments.
    named_->words()[1] = manual_ ? 1 : 0;
  }

  // A successful take clears an auto-reset event so that one signal releases one waiter; a manual
  // event stays set. For a named event the test and the clear happen under the state lock, so two
  // processes cannot both take the same signal.
  Take tryTake(DWORD) override {
    if (!named_) {
      if (!signalled_) return Take::None;
      if (!manual_) signalled_ = false;
      return Take::Signalled;
    }
    auto shared = named_->lockState();
    std::uint32_t* w = named_->words();
    if (!w[0]) return Take::None;
    if (!manual_) w[0] = 0;
    return Take::Signalled;
  }
  // Gives an auto-reset event its signal back; a manual event was never cleared by the take, so
  // nothing needs restoring.
  void undoTake(DWORD, Take) override {
    if (!manual_) store(true);
  }
  // Named objects report that they must be polled, because a change made by another process does
  // not reach wakeWaiters in this one.
  bool polled() const override { return named_ != nullptr; }

  // The store and the wakeup happen under one kernel lock, so a woken waiter finds the new state.
  // reset wakes no one, since clearing cannot let a wait succeed.
  void set() {
    auto lock = lockKernel();
    store(true);
    wakeWaiters();
  }
  void reset() {
    auto lock = lockKernel();
    store(false);
  }

 private:
  // Unnamed events write the field; named ones write shared word [0] under the state lock.
  void store(bool value) {
    if (!named_) {
      signalled_ = value;
      return;
    }
    auto shared = named_->lockState();
    named_->words()[0] = value ? 1 : 0;
  }

  std::shared_ptr<NamedObject> named_;
  const bool manual_;
  bool signalled_ = false;  // unnamed only; guarded by the kernel lock
};

class Mutex;

// The mutexes a thread owns, so that they can be abandoned when it ends.
// Touched only by its own thread.
struct OwnedMutexes {
  std::vector<std::weak_ptr<Mutex>> list;
  ~OwnedMutexes();
};
// Being thread_local, its destructor runs at thread exit, which is how a thread not made by
// CreateThread still abandons what it owns.
thread_local OwnedMutexes ownedMutexes;

// Mutexes. A named mutex is owned by one process at a time through the
// ownership lock of its hold, and by one thread of that process here; the
// shared word [0] is 1 while an owner holds it, so a process that finds it
// still 1 when it takes the lock knows that the owner died holding it.
class Mutex : public Waitable, public std::enable_shared_from_this<Mutex> {
 public:
  explicit Mutex(std::shared_ptr<NamedObject> named) : named_(std::move(named)) {}

  // A repeated take by the owner only raises the recursion count; thread 7 taking twice needs two
  // releases. Otherwise a named mutex must also win the cross-process ownership lock, and a
  // nonzero word [0] at that moment means the previous owner never cleared it, so the take reports
  // Abandoned. An unnamed mutex carries the abandoned flag from letGo to the next take, which
  // clears it.
  Take tryTake(DWORD tid) override {
    if (owner_ == tid) {
      ++recursion_;
      return Take::Signalled;
    }
    if (owner_ != 0) return Take::None;
    bool wasAbandoned;
    if (named_) {
      if (!named_->tryOwn()) return Take::None;
      std::uint32_t* w = named_->words();
      wasAbandoned = w[0] != 0;
      w[0] = 1;
    } else {
      wasAbandoned = abandoned_;
      abandoned_ = false;
    }
    owner_ = tid;
    recursion_ = 1;
    // Recorded only on a first take, not on recursive ones, so each owned mutex appears once in
    // the owner thread's list.
    ownedMutexes.list.push_back(weak_from_this());
    return wasAbandoned ? Take::Abandoned : Take::Signalled;
  }

  // When the undone take was the first level, letGo passes the Abandoned result on: a named mutex
  // keeps word [0] set and an unnamed one keeps its flag, so the next taker still learns of the
  // abandonment.
  void undoTake(DWORD, Take how) override {
    if (--recursion_ == 0) letGo(how == Take::Abandoned);
  }
  bool polled() const override { return named_ != nullptr; }

  // Under the kernel lock.
  bool release(DWORD tid) {
    // Changes nothing and returns false unless the calling thread holds at least one level.
    if (owner_ != tid || recursion_ == 0) return false;
    if (--recursion_ == 0) letGo(false);
    return true;
  }

  // Under the kernel lock, by the ending owner thread.
  void abandon(DWORD tid) {
    // Drops every recursion level at once, whatever the count.
    if (owner_ != tid) return;
    recursion_ = 0;
    letGo(true);
  }

 private:
  // Word [0] is cleared only on a normal release, leaving it 1 after an abandon, which is how the
  // next process to take the lock detects it; disown then frees the cross-process lock. The scan
  // removes this mutex and any expired entries from the current thread's list.
  void letGo(bool abandoned) {
    owner_ = 0;
    if (named_) {
      if (!abandoned) named_->words()[0] = 0;
      named_->disown();
    } else {
      abandoned_ = abandoned;
    }
    auto& list = ownedMutexes.list;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [this](auto& w) {
                                auto m = w.lock();
                                return !m || m.get() == this;
                              }),
               list.end());
    wakeWaiters();
  }

  std::shared_ptr<NamedObject> named_;
  DWORD owner_ = 0;  // guarded by the kernel lock, as are the fields below
  DWORD recursion_ = 0;
  bool abandoned_ = false;  // unnamed only
};

// Skipped when the list is empty, so a thread that owns nothing never takes the kernel lock at
// exit.
OwnedMutexes::~OwnedMutexes() {
  if (!list.empty()) abandonMutexesOfCurrentThread();
}

// Semaphores. A named one keeps [0] count and [1] maximum in the shared words.
class Semaphore : public Waitable {
 public:
  // count_ and maximum_ are the live state only of an unnamed semaphore; for a fresh named one
  // they are the values copied into the shared words.
  Semaphore(LONG initial, LONG maximum, std::shared_ptr<NamedObject> named)
      : named_(std::move(named)), count_(initial), maximum_(maximum) {}
  void initShared() {
    named_->words()[0] = static_cast<std::uint32_t>(count_);
    named_->words()[1] = static_cast<std::uint32_t>(maximum_);
  }

  Take tryTake(DWORD) override {
    if (!named_) {
      if (count_ == 0) return Take::None;
      --count_;
      return Take::Signalled;
    }
    auto shared = named_->lockState();
    std::uint32_t* w = named_->words();
    if (w[0] == 0) return Take::None;
    --w[0];
    return Take::Signalled;
  }
  void undoTake(DWORD, Take) override {
    if (!named_) {
      ++count_;
      return;
    }
    auto shared = named_->lockState();
    ++named_->words()[0];
  }
  bool polled() const override { return named_ != nullptr; }

  // Under the kernel lock: the previous count, or -1 past the maximum.
  LONG release(LONG by) {
    LONG previous;
    if (!named_) {
      if (static_cast<long long>(count_) + by > maximum_) return -1;
      previous = count_;
      count_ += by;
    } else {
      auto shared = named_->lockState();
      std::uint32_t* w = named_->words();
      if (static_cast<long long>(w[0]) + by > static_cast<long long>(w[1])) return -1;
      previous = static_cast<LONG>(w[0]);
      w[0] += static_cast<std::uint32_t>(by);
    }
    // Reached only on success, so a refused release wakes no one.
    wakeWaiters();
    return previous;
  }

 private:
  std::shared_ptr<NamedObject> named_;
  LONG count_;  // unnamed only; guarded by the kernel lock
  LONG maximum_;
};

// Returns a handle to a new or existing named object, setting the last error
// as a create call does.
HANDLE createNamed(LPCWSTR name, NamedType type, const MakeNamed& make) {
  bool existed = false;
  auto object = findOrCreateNamed(name, type, 0, true, make, &existed);
  if (!object) return nullptr;
  HANDLE handle = registerHandle(std::move(object));
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

// An open passes create=false, so a name that does not exist yields no object and no handle.
HANDLE openNamed(LPCWSTR name, NamedType type, const MakeNamed& make) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto object = findOrCreateNamed(name, type, 0, false, make, nullptr);
  return object ? registerHandle(std::move(object)) : nullptr;
}

// Clears the last error, as a create of a new object does.
HANDLE registerNew(std::shared_ptr<KernelObject> object) {
  SetLastError(ERROR_SUCCESS);
  return registerHandle(std::move(object));
}

// An empty name counts as no name, so it makes a private object.
bool isNamed(LPCWSTR name) { return name && *name; }

std::u16string wideName(LPCSTR name) { return toWide(name); }

// Sets ERROR_INVALID_HANDLE whenever the typed lookup yields nothing.
template <class T>
std::shared_ptr<T> objectOf(HANDLE handle) {
  auto object = lookupHandleAs<T>(handle);
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

// The recursive_mutex is placement-constructed inside the byte storage; std::launder is needed to
// reach that object through the array's address.
std::recursive_mutex& lockOf(LPCRITICAL_SECTION section) {
  return *std::launder(reinterpret_cast<std::recursive_mutex*>(section->storage));
}

constexpr DWORD kSectionReady = 0x4B435331;  // "KCS1"

// Checks the marker that InitializeCriticalSection sets and DeleteCriticalSection clears; on
// failure it logs and the caller turns into a no-op or FALSE.
bool sectionReady(LPCRITICAL_SECTION section, const char* call) {
  if (section && section->initialized == kSectionReady) return true;
  kv::diagnosticf("kernel objects", "%s: critical section %p is not initialised", call, static_cast<void*>(section));
  return false;
}

}  // namespace

void abandonMutexesOfCurrentThread() {
  const DWORD tid = GetCurrentThreadId();
  // The kernel lock is held across the whole loop, so no waiter sees some of this thread's mutexes
  // released and others not.
  auto lock = lockKernel();
  // abandon() edits the list; work on a copy. Dropping the copies (possibly
  // the last references) runs no kernel-lock code.
  auto owned = ownedMutexes.list;
  for (auto& weak : owned) {
    if (auto mutex = weak.lock()) mutex->abandon(tid);
  }
  // abandon already removed each live mutex through letGo; the clear drops any expired entries
  // left over.
  ownedMutexes.list.clear();
}

}  // namespace kv::win32

using namespace kv::win32;

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  // For an unnamed event the initial state goes to the constructor; for a named one it goes
  // through initShared only when the name is fresh.
  if (!isNamed(name)) return registerNew(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE, nullptr));
  return createNamed(name, NamedType::Event, [&](std::shared_ptr<NamedObject> hold, bool fresh) {
    // An existing name keeps its recorded reset mode, ignoring the argument, and is built with
    // initial false because its state is already in the shared words.
    bool manual = fresh ? manualReset != FALSE : hold->words()[1] != 0;
    auto event = std::make_shared<Event>(manual, false, hold);
    if (fresh) event->initShared(initialState != FALSE);
    return event;
  });
}

// A null name stays null so the event is unnamed; the converted string lives until the full call
// returns.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState, LPCSTR name) {
  if (!name) return CreateEventW(security, manualReset, initialState, nullptr);
  return CreateEventW(security, manualReset, initialState, wideName(name).c_str());
}

// The access and inherit arguments are ignored.
HANDLE OpenEventW(DWORD, BOOL, LPCWSTR name) {
  return openNamed(name, NamedType::Event, [](std::shared_ptr<NamedObject> hold, bool) {
    return std::make_shared<Event>(hold->words()[1] != 0, false, hold);
  });
}

HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenEventW(access, inherit, name ? wideName(name).c_str() : nullptr);
}

BOOL SetEvent(HANDLE handle) {
  auto event = objectOf<Event>(handle);
  if (!event) return FALSE;
  event->set();
  return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
  auto event = objectOf<Event>(handle);
  if (!event) return FALSE;
  event->reset();
  return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  const DWORD tid = GetCurrentThreadId();
  if (!isNamed(name)) {
    auto mutex = std::make_shared<Mutex>(nullptr);
    if (initialOwner) {
      auto lock = lockKernel();
      // Taken under the kernel lock because tryTake writes guarded fields and the thread's owned
      // list; weak_from_this works because make_shared already owns the mutex.
      mutex->tryTake(tid);
    }
    return registerNew(std::move(mutex));
  }
  // Initial ownership is taken before the new object becomes visible, so no
  // other process can slip in; it is not granted for an existing mutex.
  return createNamed(name, NamedType::Mutex, [&](std::shared_ptr<NamedObject> hold, bool fresh) {
    auto mutex = std::make_shared<Mutex>(hold);
    if (fresh && initialOwner) mutex->tryTake(tid);
    return mutex;
  });
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name) {
  if (!name) return CreateMutexW(security, initialOwner, nullptr);
  return CreateMutexW(security, initialOwner, wideName(name).c_str());
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name) {
  return openNamed(name, NamedType::Mutex,
                   [](std::shared_ptr<NamedObject> hold, bool) { return std::make_shared<Mutex>(hold); });
}

HANDLE OpenMutexA(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenMutexW(access, inherit, name ? wideName(name).c_str() : nullptr);
}

// The handle lookup happens before the kernel lock; the ownership check and the release run under
// it.
BOOL ReleaseMutex(HANDLE handle) {
  auto mutex = objectOf<Mutex>(handle);
  if (!mutex) return FALSE;
  const DWORD tid = GetCurrentThreadId();
  auto lock = lockKernel();
  if (!mutex->release(tid)) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCWSTR name) {
  // Rejects a non-positive maximum and an initial count outside 0..maximum; for example initial 0
  // with maximum 0 fails.
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!isNamed(name)) return registerNew(std::make_shared<Semaphore>(initialCount, maximumCount, nullptr));
  return createNamed(name, NamedType::Semaphore, [&](std::shared_ptr<NamedObject> hold, bool fresh) {
    auto semaphore = std::make_shared<Semaphore>(initialCount, maximumCount, hold);
    if (fresh) semaphore->initShared();
    return semaphore;
  });
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (!name) return CreateSemaphoreW(security, initialCount, maximumCount, nullptr);
  return CreateSemaphoreW(security, initialCount, maximumCount, wideName(name).c_str());
}

HANDLE OpenSemaphoreW(DWORD, BOOL, LPCWSTR name) {
  return openNamed(name, NamedType::Semaphore, [](std::shared_ptr<NamedObject> hold, bool) {
    return std::make_shared<Semaphore>(0, 1, hold);  // the shared words hold the real state
  });
}

HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name) {
  return OpenSemaphoreW(access, inherit, name ? wideName(name).c_str() : nullptr);
}

// releaseCount is validated before taking the lock, and previousCount is written only when the
// release succeeds.
BOOL ReleaseSemaphore(HANDLE handle, LONG releaseCount, LONG* previousCount) {
  auto semaphore = objectOf<Semaphore>(handle);
  if (!semaphore) return FALSE;
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto lock = lockKernel();
  LONG previous = semaphore->release(releaseCount);
  if (previous < 0) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = previous;
  return TRUE;
}

// Placement-new builds the lock inside the structure; the marker is set only after construction,
// so the other calls never use a lock that does not exist yet.
void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  if (!section) return;
  new (section->storage) std::recursive_mutex;
  section->initialized = kSectionReady;
}

// The spin count is ignored and the call always reports success.
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  if (sectionReady(section, "EnterCriticalSection")) lockOf(section).lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!sectionReady(section, "TryEnterCriticalSection")) return FALSE;
  return lockOf(section).try_lock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  if (sectionReady(section, "LeaveCriticalSection")) lockOf(section).unlock();
}

// Destroys the lock and clears the marker, so later Enter, TryEnter or Leave calls are logged
// instead of touching a destroyed mutex; an unmarked section is left alone.
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  if (!section || section->initialized != kSectionReady) return;
  lockOf(section).~recursive_mutex();
  section->initialized = 0;
}
