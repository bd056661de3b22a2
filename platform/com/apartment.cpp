/*
 * Keeps a per-thread nesting count and apartment kind for CoInitializeEx and CoUninitialize. It
 * also keeps a process-wide count of multithreaded threads, which lets comUsableOnThisThread allow
 * uninitialised threads.
 */
#include "platform/com/apartment.h"

#include <atomic>

namespace {

struct ThreadState {
  int count = 0;
  bool multithreaded = false;
};

thread_local ThreadState threadState;
// Threads of the process that are in the multithreaded apartment.
std::atomic<int> multithreadedThreads{0};

}  // namespace

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  // Any flags without COINIT_APARTMENTTHREADED count as multithreaded; for example,
  // COINIT_DISABLE_OLE1DDE alone joins the multithreaded apartment.
  const bool multithreaded = (coInit & COINIT_APARTMENTTHREADED) == 0;
  ThreadState& state = threadState;
  if (state.count > 0) {
    if (state.multithreaded != multithreaded) return RPC_E_CHANGED_MODE;
    ++state.count;
    return S_FALSE;
  }
  state.count = 1;
  state.multithreaded = multithreaded;
  if (multithreaded) multithreadedThreads.fetch_add(1);
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  ThreadState& state = threadState;
  if (state.count == 0) return;
  // The process count falls only when a multithreaded thread ends its last nested call. Extra
  // calls at count 0 are ignored.
  if (--state.count == 0 && state.multithreaded) multithreadedThreads.fetch_sub(1);
}

namespace kv::com {

bool comUsableOnThisThread() { return threadState.count > 0 || multithreadedThreads.load() > 0; }

}  // namespace kv::com
