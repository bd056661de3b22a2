/*
 * Creates the Win32 synchronisation objects picked by a bit mask and passes each wait or signal on
 * to its object. A call does nothing when its object was not requested or could not be created.
 */
#include "wrapper/core/sync_bundle.h"

#include "platform/win32/handle.h"

CSyncBundle::CSyncBundle(unsigned objects) {
  if (objects & kCriticalSection) {
    InitializeCriticalSection(&m_section);
    m_hasSection = true;
  }
  // Starts at 0 with a maximum of 1, so the first wait blocks until a release comes. A release
  // while the count is already 1 fails, and the count stays at 1.
  if (objects & kSemaphore) m_semaphore = CreateSemaphoreW(nullptr, 0, 1, nullptr);
  // Not owned at creation. A Win32 mutex can be taken again by the thread that owns it, and each
  // wait needs its own release.
  if (objects & kMutex) m_mutex = CreateMutexW(nullptr, FALSE, nullptr);
  // Auto-reset and unsignalled at first: each SetEvent lets one waiter through, and then the event
  // resets.
  if (objects & kEvent) m_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

CSyncBundle::~CSyncBundle() {
  if (m_semaphore) CloseHandle(m_semaphore);
  if (m_mutex) CloseHandle(m_mutex);
  if (m_event) CloseHandle(m_event);
  if (m_hasSection) DeleteCriticalSection(&m_section);
}

void CSyncBundle::Lock() {
  if (m_hasSection) EnterCriticalSection(&m_section);
}

void CSyncBundle::Unlock() {
  if (m_hasSection) LeaveCriticalSection(&m_section);
}

void CSyncBundle::WaitSemaphore() {
  if (m_semaphore) WaitForSingleObject(m_semaphore, INFINITE);
}

void CSyncBundle::ReleaseSemaphore() {
  if (m_semaphore) ::ReleaseSemaphore(m_semaphore, 1, nullptr);
}

void CSyncBundle::WaitMutex() {
  if (m_mutex) WaitForSingleObject(m_mutex, INFINITE);
}

void CSyncBundle::ReleaseMutex() {
  if (m_mutex) ::ReleaseMutex(m_mutex);
}

void CSyncBundle::WaitEvent() {
  if (m_event) WaitForSingleObject(m_event, INFINITE);
}

void CSyncBundle::SetEvent() {
  if (m_event) ::SetEvent(m_event);
}
